#pragma once

#include <QFlags>
#include <array>

// The areas of AppState a change can touch. Every operation signals the areas
// it changed, each on a signal of its own (AppState::queueChanged ...); a view
// names the areas it reads (StateBinding) and hears nothing of the others.
// The playback position is not an area: its ticks go to the position notifier
// alone.
enum class StateArea : unsigned {
    // The wanted play state, volume and mute, shuffle, repeat, scrubbing.
    playback = 1u << 0,
    // The queue, the current index, its origin and name, station top-ups.
    queue = 1u << 1,
    // The routes, the now-playing view and its panel.
    navigation = 1u << 2,
    // The local scan and its albums, stored albums, library snapshots, saved
    // albums, editable playlists, the library tab and the focused album.
    library = 1u << 3,
    // The source registry, the chosen source, the plug-ins, their errors,
    // switched-off manifests and updates.
    sources = 1u << 4,
    // Accounts, sign-ins in progress and the sign-in prompt.
    accounts = 1u << 5,
    // The accent swatch (the theme), the language, the mini player's lyric
    // line and minimize to tray.
    settings = 1u << 6,
    // Cached results of sources, as peekData answers them, and similar tracks.
    data = 1u << 7,
    // The remembered queries and search hits.
    searchHistory = 1u << 8,
    // The lyric lines of the current track.
    lyrics = 1u << 9,
    // The liked tracks.
    likes = 1u << 10,
    // The MCP settings and the server's state.
    mcp = 1u << 11,
};
Q_DECLARE_FLAGS(StateAreas, StateArea)
Q_DECLARE_OPERATORS_FOR_FLAGS(StateAreas)

inline constexpr std::array kStateAreas{
    StateArea::playback,      StateArea::queue,    StateArea::navigation, StateArea::library,
    StateArea::sources,       StateArea::accounts, StateArea::settings,   StateArea::data,
    StateArea::searchHistory, StateArea::lyrics,   StateArea::likes,      StateArea::mcp,
};

// Every area at once, for changes that touch the whole state.
inline constexpr StateAreas kAllStateAreas = StateAreas::fromInt((1u << kStateAreas.size()) - 1);
