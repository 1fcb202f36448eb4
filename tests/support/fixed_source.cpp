/*
 * Serves preset streams by track id and answers the other operations here with empty values.
 * stream() reads its tables only after the gate, so entries set while a call waits there still
 * count.
 */
#include "support/fixed_source.h"

FixedSource::FixedSource(QString id, QString name) : id_(std::move(id)), name_(std::move(name)) {}

Track FixedSource::track(const QString& id, const QString& name, qint64 seconds) const
{
    Track t;
    t.id = id;
    t.name = name;
    t.source = id_;
    // Milliseconds: the default 200 seconds become 200000.
    t.duration = seconds * 1000;
    return t;
}

QCoro::Task<Browse> FixedSource::home() { co_return Browse{}; }

QCoro::Task<SearchResult> FixedSource::search(QString, SearchKind, qint64) { co_return SearchResult{}; }

QCoro::Task<SearchResult> FixedSource::library(SearchKind, qint64) { co_return SearchResult{}; }

QCoro::Task<AlbumPage> FixedSource::album(QString) { co_return AlbumPage{}; }

QCoro::Task<ArtistPage> FixedSource::artist(QString) { co_return ArtistPage{}; }

QCoro::Task<Lyrics> FixedSource::lyrics(QString id)
{
    lyricsRequests << id;
    co_return Lyrics{};
}

QCoro::Task<AudioStream> FixedSource::stream(QString id)
{
    // Recorded before the gate, so a waiting request is already visible.
    streamRequests << id;
    co_await streamGate.pass();
    // Checked before streams, so an id in both tables fails.
    if (failures.contains(id)) throw SourceError(SourceErrorKind::failed, failures.value(id));
    if (!streams.contains(id)) throw SourceError(SourceErrorKind::failed, QStringLiteral("no stream for ") + id);
    co_return streams.value(id);
}
