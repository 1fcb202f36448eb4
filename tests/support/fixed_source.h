#pragma once

#include <QMap>
#include <QStringList>

#include "music/source.h"
#include "support/gate.h"

// A music source with a fixed set of tracks: stream() answers from a table
// of streams and records each request; lyrics() records its requests and
// answers empty lyrics; the other operations are empty.
class FixedSource : public Source {
public:
    explicit FixedSource(QString id, QString name = QStringLiteral("Fixed"));

    // The model track `id` of this source, `seconds` long.
    Track track(const QString& id, const QString& name, qint64 seconds = 200) const;

    // The stream of a track id; ids without one fail.
    QMap<QString, AudioStream> streams;
    // A track id here fails with a SourceError (failed) of this message.
    QMap<QString, QString> failures;
    // Track ids that stream() and lyrics() were asked for, in order.
    QStringList streamRequests;
    QStringList lyricsRequests;
    // What ops() offers.
    QSet<QString> operations{QStringLiteral("stream")};
    // Closed: stream() waits until the test releases it.
    Gate streamGate;

    SourceInfo info() const override { return SourceInfo{id_, name_, QStringLiteral("1.0"), {}, {}}; }
    QSet<QString> ops() const override { return operations; }

    QCoro::Task<Browse> home() override;
    QCoro::Task<SearchResult> search(QString query, SearchKind kind, qint64 offset) override;
    QCoro::Task<SearchResult> library(SearchKind kind, qint64 offset) override;
    QCoro::Task<AlbumPage> album(QString id) override;
    QCoro::Task<ArtistPage> artist(QString id) override;
    QCoro::Task<Lyrics> lyrics(QString id) override;
    QCoro::Task<AudioStream> stream(QString id) override;

private:
    QString id_;
    QString name_;
};
