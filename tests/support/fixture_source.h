#pragma once

#include "support/fake_sources.h"
#include "support/fixture_catalogue.h"

// The view fixture's source: a plug-in stand-in that answers every operation
// of the source interface from the fixture's catalogue, through the typed
// operations and the raw call alike. It keeps FakeSource's table: an
// operation with an entry in `answers` or `nextAnswers` answers that instead,
// `failing` and `failureMessages` fail it, hold() holds every call, and
// `calls` records them ("search" as "search <kind> <offset> <query>").
//
// Lists come in pages: search results (tracks 20, albums 12, artists 8,
// playlists 8 per page; totals are given for tracks and artists only, so
// views meet both kinds of count), library parts and liked tracks 20,
// comments 20. A search matches items whose name, artists' or album's name
// contain the query, ignoring case; the query "*" matches everything. An
// album, artist or playlist id the catalogue does not hold fails the call,
// and so does the stream of a track without a tone.
class FixtureSource : public FakePluginSource {
public:
    static constexpr int kTrackPage = 20;
    static constexpr int kAlbumPage = 12;
    static constexpr int kArtistPage = 8;
    static constexpr int kPlaylistPage = 8;
    static constexpr int kLibraryPage = 20;

    FixtureSource(view_fixture::Catalogue catalogue, QString name = QStringLiteral("Fixture Music"));
    static QSet<QString> allOps();

    const view_fixture::Catalogue& catalogue() const { return catalogue_; }

    SourceInfo info() const override;

    QCoro::Task<SearchResult> search(QString query, SearchKind kind, qint64 offset = 0) override;
    QCoro::Task<void> followArtist(QString id, bool on) override;
    QCoro::Task<TrackMenu> trackMenu(Track track, QString playlist) override;
    QCoro::Task<Json> raw(QString op, Json params, bool tag = false) override;

    // The raw answer of an operation and its argument, as the calls record it.
    Json respond(const QString& op, const QString& argument) const;

protected:
    QCoro::Task<Json> answer(QString op, QString argument) override;

private:
    Json searchPage(const QString& kind, qint64 offset, const QString& query) const;
    Json libraryPage(const QString& kind, qint64 offset) const;

    view_fixture::Catalogue catalogue_;
    QString name_;
};
