#pragma once

#include <QString>
#include <mpv/client.h>

// The part of libmpv's client API the player uses, looked up by name in the
// library when the first player is made: the program does not link libmpv,
// which with its own dependencies would add about two hundred libraries to
// every start.
struct MpvClientApi {
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_terminate_destroy) terminateDestroy = nullptr;
    decltype(&::mpv_error_string) errorString = nullptr;
    decltype(&::mpv_free) free = nullptr;
    decltype(&::mpv_set_option_string) setOptionString = nullptr;
    decltype(&::mpv_request_log_messages) requestLogMessages = nullptr;
    decltype(&::mpv_observe_property) observeProperty = nullptr;
    decltype(&::mpv_unobserve_property) unobserveProperty = nullptr;
    decltype(&::mpv_hook_add) hookAdd = nullptr;
    decltype(&::mpv_hook_continue) hookContinue = nullptr;
    decltype(&::mpv_set_wakeup_callback) setWakeupCallback = nullptr;
    decltype(&::mpv_wait_event) waitEvent = nullptr;
    decltype(&::mpv_set_property) setProperty = nullptr;
    decltype(&::mpv_set_property_string) setPropertyString = nullptr;
    decltype(&::mpv_set_property_async) setPropertyAsync = nullptr;
    decltype(&::mpv_command_async) commandAsync = nullptr;
    decltype(&::mpv_get_property_string) getPropertyString = nullptr;
    decltype(&::mpv_get_property_async) getPropertyAsync = nullptr;
};

// Opens the libmpv named `fileName` and looks up the table. Throws
// PlayerError saying why when the library cannot be opened or lacks a function.
MpvClientApi loadMpvClientApi(const QString& fileName);

// The libmpv this program was built against, opened on the first call (from
// any thread) and kept; every later call answers the same table or the same
// failure (PlayerError).
const MpvClientApi& mpvClientApi();
