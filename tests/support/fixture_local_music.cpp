/*
 * Writes a small tree of tagged WAV files from a fixed table, with a cover picture for the albums
 * marked so. Each album gets its own directory, and its files are numbered in the order of its
 * titles. The first step that fails ends the run with false, and what was written before stays on
 * disk.
 */
#include "support/fixture_local_music.h"

#include <QDir>

#include "support/fixture_covers.h"
#include "support/tagged_audio.h"

namespace view_fixture {

namespace {

struct LocalAlbum {
    const char* folder;
    const char* artist;
    const char* album;
    const char* date;
    bool cover;
    const char* titles;  // joined with "|"
};

const LocalAlbum kLocal[] = {
    {"Mira Holm/Harbour Lights (Home Demos)", "Mira Holm", "Harbour Lights (Home Demos)", "2022", true,
     "Harbour Lights (Demo)|Morning Ferry (Demo)|Tidal Clock (Demo)|Northern Pier (Voice Memo)"},
    {"星野みなと/夏の終わり・ライブ", "星野みなと", "夏の終わり・ライブ", "2023-09-01", true,
     "夏の終わりのプラネタリウム (Live)|青い自転車 (Live)|またね (Live)"},
    {"Northern Coastal/Complete Sessions",
     "The Extraordinarily Long-Named Philharmonic Orchestra and Choir of the Northern Coastal Provinces",
     "The Complete Northern Sessions, Volume Two: Rehearsals, Alternate Takes and Conversations in the Hall", "2019",
     false, "Rehearsal of the First Movement with Conversations Between Takes|Alternate Take"},
};

}  // namespace

bool writeLocalMusic(const QString& folder)
{
    // Raised only for albums with a cover, so the two that have one get 100 and 101.
    int seed = 100;
    for (const LocalAlbum& album : kLocal) {
        const QString dir = folder + u'/' + QString::fromUtf8(album.folder);
        // mkpath() also creates the parent folders and succeeds when the directory is already
        // there.
        if (!QDir().mkpath(dir)) return false;
        const QStringList titles = QString::fromUtf8(album.titles).split(u'|');
        for (int i = 0; i < titles.size(); ++i) {
            fixture::Tags tags;
            tags.title = titles.at(i);
            tags.artists = {QString::fromUtf8(album.artist)};
            tags.album = QString::fromUtf8(album.album);
            tags.albumArtist = QString::fromUtf8(album.artist);
            tags.date = QString::fromUtf8(album.date);
            tags.track = i + 1;
            // Padded to two digits, so the first title becomes 01.wav, in step with its track tag
            // of 1.
            if (!fixture::writeAudio(dir + QStringLiteral("/%1.wav").arg(i + 1, 2, 10, QLatin1Char('0')), tags))
                return false;
        }
        if (album.cover && !writeCover(dir + QStringLiteral("/cover.png"), QString::fromUtf8(album.album), seed++, 300))
            return false;
    }
    return true;
}

}  // namespace view_fixture
