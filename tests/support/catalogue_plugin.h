#pragma once

#include <QMap>
#include <QSet>
#include <QString>

#include "support/fake_sources.h"

// A plug-in stand-in whose library is a catalogue served page by page, the way
// a music server answers: "library" (by kind) and "liked" answer an object of
// the items and "more", "savedAlbums" answers a bare list and "playlists" the
// whole list. Its album pages give the release texts of `releases` after a
// turn of the event loop, counting how many are asked at once.
class CataloguePlugin : public FakePluginSource {
public:
    using FakePluginSource::FakePluginSource;

    // Whole lists by "library:tracks", "library:albums", "library:artists",
    // "liked", "savedAlbums" and "playlists".
    QMap<QString, Json> catalogue;
    qsizetype pageSize = 2;
    // Release texts of album pages by album id; a missing id answers "".
    QMap<QString, QString> releases;
    // Album ids whose page fails.
    QSet<QString> failingAlbums;
    int albumsInFlight = 0;
    int mostAlbumsInFlight = 0;

    // The offsets the raw calls of one listing asked for, in call order.
    QList<qint64> offsetsOf(const QString& listing) const;

    // Records, waits at the gate and fails like FakeSource; an operation with
    // an entry in `answers` answers it as it stands.
    QCoro::Task<Json> raw(QString op, Json params, bool tag = false) override;
    QCoro::Task<AlbumPage> album(QString id) override;
};

// A library list of `count` objects with ids <prefix>1, <prefix>2 ...
Json catalogueItems(const QString& prefix, int count);
