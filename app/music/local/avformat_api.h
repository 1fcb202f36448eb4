#pragma once

#include <QString>
#include <optional>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace local {

// The few libavformat functions the Matroska tag reader uses, looked up by
// name when the scan meets its first Matroska file: the program does not link
// libavformat, which with its own dependencies would add well over a hundred
// libraries to every start.
struct AvformatApi {
    decltype(&::av_find_input_format) findInputFormat = nullptr;
    decltype(&::avformat_open_input) openInput = nullptr;
    decltype(&::avformat_close_input) closeInput = nullptr;
    decltype(&::av_dict_set) dictSet = nullptr;
    decltype(&::av_dict_get) dictGet = nullptr;
    decltype(&::av_dict_free) dictFree = nullptr;
};

// Opens the libavformat named `fileName` (its libavutil comes with it) and
// looks up the table; none, with `error` saying why, when it cannot.
std::optional<AvformatApi> loadAvformatApi(const QString& fileName, QString& error);

// The libavformat this program was built against, opened on the first call
// (from any thread) and kept; null when it cannot be, which is logged once.
const AvformatApi* avformatApi();

}  // namespace local
