#pragma once

#include <QString>

// A small local music library for the local library views. The local source
// is built only by a scan, so this writes real files for it to find.
namespace view_fixture {

// Writes tagged silent WAV files (about a second each) of three albums into
// folders of their own below `folder`: "Harbour Lights (Home Demos)" by Mira
// Holm (4 tracks) and "夏の終わり・ライブ" by 星野みなと (3 tracks), each with
// a drawn cover.png beside its files, and a very long-named album without
// any cover (2 tracks). A state reads them with addMusicFolder(folder).
// False when a file cannot be written.
bool writeLocalMusic(const QString& folder);

inline constexpr int kLocalAlbums = 3;
inline constexpr int kLocalTracks = 9;

}  // namespace view_fixture
