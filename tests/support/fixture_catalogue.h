#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "core/json.h"

// The items of the view fixture's source (artists, albums with their tracks,
// playlists) as the JSON records a plug-in answers with, and the pictures and
// tones the fixture writes for them. Every text and order is fixed: two
// catalogues of one folder are equal.
namespace view_fixture {

// A picture the fixture draws into its folder.
struct Picture {
    QString file;  // name within the folder
    QString title;
    int seed = 0;
    int size = 0;
};

// A tone the fixture writes as a WAV file for a playable track.
struct Tone {
    QString file;
    int seconds = 0;
    double frequency = 0;
};

struct Catalogue {
    QString sourceId;
    QString folder;

    // In catalogue order. Tracks carry "source", their artists and their album;
    // playlists carry their "tracks" (playlistSummary() leaves them out).
    QList<Json> artists;
    QList<Json> albums;
    QList<Json> tracks;
    QList<Json> playlists;
    QMap<QString, Json> artistById;
    QMap<QString, Json> albumById;
    QMap<QString, Json> trackById;
    QMap<QString, Json> playlistById;
    // Album id -> the ids of its tracks in order.
    QMap<QString, QStringList> albumTracks;
    // The artist id -> the ids of the albums it has a part in, in catalogue order.
    QMap<QString, QStringList> artistAlbums;
    // Playable track id -> the file:// address of its tone.
    QMap<QString, QString> streams;
    // Pictures that are not the cover of an item ("avatar", "mode", "user0" ...) -> address.
    QMap<QString, QString> images;

    QList<Picture> pictures;
    QList<Tone> tones;

    // The file:// address of a file of the folder.
    QString address(const QString& file) const;
    // The JSON list of the tracks of these ids, in the given order.
    Json trackList(const QStringList& ids) const;
    Json albumList(const QStringList& ids) const;
    Json artistList(const QStringList& ids) const;
    // Playlists as lists show them: without their tracks.
    Json playlistSummary(const QString& id) const;
    Json playlistList(const QStringList& ids) const;
    // Ids of every item of a kind, in catalogue order.
    QStringList trackIds() const;
    QStringList albumIds() const;
    QStringList artistIds() const;
    QStringList playlistIds() const;
    // `count` track ids taken from the whole list: the start-th, then every step-th after it, wrapping around.
    QStringList pick(int start, int step, int count) const;
};

Catalogue makeCatalogue(const QString& sourceId, const QString& folder);

}  // namespace view_fixture
