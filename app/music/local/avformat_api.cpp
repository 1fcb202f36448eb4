/*
 * Looks up six library functions by name at run time and shares them as one read-only table. The
 * first caller triggers the load, and its outcome, success or failure, is kept, so a failed load
 * is not tried again.
 */
#include "music/local/avformat_api.h"

#include <QDebug>

#include "core/runtime_library.h"

namespace local {

std::optional<AvformatApi> loadAvformatApi(const QString& fileName, QString& error)
{
    RuntimeLibrary library(fileName);
    AvformatApi api;
    library.resolve(api.findInputFormat, "av_find_input_format");
    library.resolve(api.openInput, "avformat_open_input");
    library.resolve(api.closeInput, "avformat_close_input");
    library.resolve(api.dictSet, "av_dict_set");
    library.resolve(api.dictGet, "av_dict_get");
    library.resolve(api.dictFree, "av_dict_free");
    error = library.error();
    // Any error text discards the whole table, so callers get no partly filled one.
    if (!error.isEmpty()) return std::nullopt;
    return api;
}

const AvformatApi* avformatApi()
{
    static const std::optional<AvformatApi> loaded = [] {
        QString error;
        std::optional<AvformatApi> api = loadAvformatApi(QStringLiteral(MELVANTO_LIBAVFORMAT), error);
        if (!api) qWarning().noquote() << "local library: Matroska files are read without tags:" << error;
        return api;
    }();
    return loaded ? &*loaded : nullptr;
}

}  // namespace local
