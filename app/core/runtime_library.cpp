/*
 * Opens a shared library at construction and reports afterwards either the load failure or the
 * names that could not be resolved.
 */
#include "core/runtime_library.h"

RuntimeLibrary::RuntimeLibrary(const QString& fileName) : library_(fileName)
{
    loaded_ = library_.load();
    if (!loaded_) loadError_ = library_.errorString();
}

QString RuntimeLibrary::error() const
{
    if (!loaded_) return loadError_;
    if (!missing_.isEmpty())
        return QStringLiteral("%1 lacks %2").arg(library_.fileName(), missing_.join(QStringLiteral(", ")));
    return {};
}
