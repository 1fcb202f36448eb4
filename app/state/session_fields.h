#pragma once

#include <QString>

#include "state/state_area.h"

// The plain fields of AppState that views set themselves, through
// AppState::update and nothing else. They live for the run only: every start
// begins with these values.
struct SessionFields {
    // The accent swatch, 0..5.
    int accentIndex = 0;
    // The mini player shows the current lyric line.
    bool miniLyric = true;
    bool minimizeToTray = false;
    // The album the albums tab is centred on.
    QString focusedAlbum;
    int libraryTab = 1;
    // The albums tab's order: 0 by title, any other by release date (the
    // order every run starts with).
    int albumSort = 1;

    bool operator==(const SessionFields&) const = default;

    // The areas whose fields differ between the two.
    static StateAreas changedAreas(const SessionFields& before, const SessionFields& after)
    {
        StateAreas areas;
        if (before.accentIndex != after.accentIndex || before.miniLyric != after.miniLyric ||
            before.minimizeToTray != after.minimizeToTray)
            areas |= StateArea::settings;
        if (before.focusedAlbum != after.focusedAlbum || before.libraryTab != after.libraryTab ||
            before.albumSort != after.albumSort)
            areas |= StateArea::library;
        return areas;
    }
};
