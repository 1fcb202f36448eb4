/*
 * Fills one table of libzip function pointers by name and hands out its address, or null if any
 * error text stands after the last lookup.
 */
#include "plugin/zip_api.h"

#include <QDebug>
#include <optional>

#include "core/runtime_library.h"

namespace plugin {

const ZipApi* zipApi()
{
    // A local static runs its initialiser once, with racing threads waiting for it. A failure is
    // kept as an empty optional, so later calls return null without trying again.
    static const std::optional<ZipApi> loaded = []() -> std::optional<ZipApi> {
        RuntimeLibrary library(QStringLiteral(MELVANTO_LIBZIP));
        ZipApi api;
        library.resolve(api.errorInit, "zip_error_init");
        library.resolve(api.errorFini, "zip_error_fini");
        library.resolve(api.sourceBufferCreate, "zip_source_buffer_create");
        library.resolve(api.sourceFree, "zip_source_free");
        library.resolve(api.openFromSource, "zip_open_from_source");
        library.resolve(api.discard, "zip_discard");
        library.resolve(api.numEntries, "zip_get_num_entries");
        library.resolve(api.name, "zip_get_name");
        library.resolve(api.openIndex, "zip_fopen_index");
        library.resolve(api.read, "zip_fread");
        library.resolve(api.close, "zip_fclose");
        if (const QString error = library.error(); !error.isEmpty()) {
            qWarning().noquote() << "plugins: packages cannot be unpacked:" << error;
            return std::nullopt;
        }
        return api;
    }();
    // The pointer leads into the static itself, so callers share it and must not delete it.
    return loaded ? &*loaded : nullptr;
}

}  // namespace plugin
