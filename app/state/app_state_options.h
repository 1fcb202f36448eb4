#pragma once

#include <QCoroTask>
#include <chrono>
#include <functional>
#include <memory>

#include "cache/audio_cache.h"
#include "cache/swr.h"
#include "music/audio_backend.h"
#include "plugin/installer_settings.h"
#include "state/mcp_service.h"

// Delays and limits the tests shorten; the defaults are the program's own.
struct AppStateOptions {
    static constexpr std::chrono::milliseconds kTrimDelay = std::chrono::seconds(20);
    std::chrono::milliseconds trimDelay = kTrimDelay;
    // ---- Data and navigation ----
    // The timed refresh of the current source's home and discover pages repeats this often.
    static constexpr std::chrono::milliseconds kRefreshInterval = std::chrono::seconds(300);
    std::chrono::milliseconds refreshInterval = kRefreshInterval;
    SwrLimits storeLimits;
    AudioCacheLimits audioCacheLimits;

    // ---- Playback ----
    static constexpr std::chrono::milliseconds kVolumeSaveDelay{500};
    static constexpr std::chrono::milliseconds kPlayerSaveDelay{2000};
    // A track asks its source for a stream only after the user stayed on it this long.
    static constexpr std::chrono::milliseconds kStreamDelay{300};
    // The next track's stream is fetched this long after playback settles.
    static constexpr std::chrono::milliseconds kPreloadDelay{1200};
    // Stream addresses of sources expire; a preloaded one older than this is not used.
    static constexpr std::chrono::milliseconds kPreloadMaxAge = std::chrono::minutes(10);
    std::chrono::milliseconds volumeSaveDelay = kVolumeSaveDelay;
    std::chrono::milliseconds playerSaveDelay = kPlayerSaveDelay;
    std::chrono::milliseconds streamDelay = kStreamDelay;
    std::chrono::milliseconds preloadDelay = kPreloadDelay;
    std::chrono::milliseconds preloadMaxAge = kPreloadMaxAge;
    // Waits out the stream delay; empty: a timer of streamDelay.
    std::function<QCoro::Task<void>()> streamDelayWait;
    // The time the result store and the preload stamp and age their entries with.
    cache::Clock clock = cache::systemNow;
    // Builds the audio output; empty: an AudioEngine with the system proxy.
    std::function<std::unique_ptr<AudioBackend>()> makeEngine;
    // Builds the MCP endpoint at first use; empty: one that never listens.
    McpServiceFactory makeMcp;

    // ---- Plug-ins ----
    // A plug-in that stops again within this long of its last automatic
    // restart is dropped instead.
    static constexpr std::chrono::milliseconds kPluginRestartWindow = std::chrono::seconds(60);
    // Where the plug-in installer and the update check fetch from.
    plugin::InstallerSettings installer;
};
