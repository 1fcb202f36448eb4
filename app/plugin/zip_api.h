#pragma once

#include <zip.h>

namespace plugin {

// The libzip functions the package unpacker uses, looked up by name when the
// first package is unpacked: the program does not link libzip, which with
// the cryptography library it brings would be loaded and relocated at every
// start for an install the user may never make.
struct ZipApi {
    decltype(&::zip_error_init) errorInit = nullptr;
    decltype(&::zip_error_fini) errorFini = nullptr;
    decltype(&::zip_source_buffer_create) sourceBufferCreate = nullptr;
    decltype(&::zip_source_free) sourceFree = nullptr;
    decltype(&::zip_open_from_source) openFromSource = nullptr;
    decltype(&::zip_discard) discard = nullptr;
    decltype(&::zip_get_num_entries) numEntries = nullptr;
    decltype(&::zip_get_name) name = nullptr;
    decltype(&::zip_fopen_index) openIndex = nullptr;
    decltype(&::zip_fread) read = nullptr;
    decltype(&::zip_fclose) close = nullptr;
};

// The libzip this program was built against, opened on the first call (from
// any thread) and kept; null when it cannot be, which is logged once.
const ZipApi* zipApi();

}  // namespace plugin
