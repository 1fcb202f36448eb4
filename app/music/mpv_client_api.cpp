/*
 * Turns libmpv's exported function names into a table of typed pointers at run time. One function
 * builds a new table per call and throws if the lookups report an error; the other runs it once
 * and keeps the outcome for the whole process, be it table or failure.
 */
#include "music/mpv_client_api.h"

#include <optional>

#include "core/runtime_library.h"
#include "music/player_error.h"

MpvClientApi loadMpvClientApi(const QString& fileName)
{
    RuntimeLibrary library(fileName);
    MpvClientApi api;
    library.resolve(api.create, "mpv_create");
    library.resolve(api.initialize, "mpv_initialize");
    library.resolve(api.terminateDestroy, "mpv_terminate_destroy");
    library.resolve(api.errorString, "mpv_error_string");
    library.resolve(api.free, "mpv_free");
    library.resolve(api.setOptionString, "mpv_set_option_string");
    library.resolve(api.requestLogMessages, "mpv_request_log_messages");
    library.resolve(api.observeProperty, "mpv_observe_property");
    library.resolve(api.unobserveProperty, "mpv_unobserve_property");
    library.resolve(api.hookAdd, "mpv_hook_add");
    library.resolve(api.hookContinue, "mpv_hook_continue");
    library.resolve(api.setWakeupCallback, "mpv_set_wakeup_callback");
    library.resolve(api.waitEvent, "mpv_wait_event");
    library.resolve(api.setProperty, "mpv_set_property");
    library.resolve(api.setPropertyString, "mpv_set_property_string");
    library.resolve(api.setPropertyAsync, "mpv_set_property_async");
    library.resolve(api.commandAsync, "mpv_command_async");
    library.resolve(api.getPropertyString, "mpv_get_property_string");
    library.resolve(api.getPropertyAsync, "mpv_get_property_async");
    // Checked once after the whole run of lookups, so a partly filled table is not returned when
    // an error was recorded.
    if (const QString error = library.error(); !error.isEmpty())
        throw PlayerError(QStringLiteral("libmpv is not available: ") + error);
    return api;
}

const MpvClientApi& mpvClientApi()
{
    struct Loaded {
        MpvClientApi api;
        std::optional<PlayerError> failure;
    };
    // A static whose initializer throws is initialized again on the next call, so the PlayerError
    // is caught and stored as a value instead of leaving the lambda.
    static const Loaded loaded = [] {
        try {
            return Loaded{loadMpvClientApi(QStringLiteral(MELVANTO_LIBMPV)), std::nullopt};
        } catch (const PlayerError& error) {
            return Loaded{{}, error};
        }
    }();
    // Throws a copy, so the stored failure stays intact for later callers; the all-null table
    // beside it is never handed out.
    if (loaded.failure) throw *loaded.failure;
    return loaded.api;
}
