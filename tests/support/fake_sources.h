#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <memory>

#include "core/json.h"
#include "core/shared_result.h"
#include "music/raw_call_source.h"
#include "music/source.h"

// A source that answers from a table of raw JSON per operation, decoded into
// the typed results. It records its calls, can fail chosen operations and can
// hold every call at a gate until the test opens it. Standing for the local
// source, it is asked through the typed operations.
class FakeSource : public Source {
public:
    explicit FakeSource(QString id, QSet<QString> ops = defaultOps());
    static QSet<QString> defaultOps();

    // The raw answer of each operation; a missing one answers null.
    QMap<QString, Json> answers;
    // Answers used one per call, before those of `answers`.
    QMap<QString, QList<Json>> nextAnswers;
    // Operations that fail with SourceError(failed, "<op> failed").
    QSet<QString> failing;
    // Operations that fail with SourceError(failed, <the text given>), an empty text too.
    QMap<QString, QString> failureMessages;
    // "album 42", "browse " ... in call order (the op and its first argument).
    QStringList calls;

    // Calls from now on wait until release().
    void hold();
    void release();

    SourceInfo info() const override;
    QSet<QString> ops() const override { return ops_; }

    QCoro::Task<Browse> home() override;
    QCoro::Task<Browse> browse(QString page) override;
    QCoro::Task<SearchResult> search(QString query, SearchKind kind, qint64 offset = 0) override;
    QCoro::Task<SearchResult> library(SearchKind kind, qint64 offset) override;
    QCoro::Task<AlbumPage> album(QString id) override;
    QCoro::Task<ArtistPage> artist(QString id) override;
    QCoro::Task<Playlist> playlist(QString id) override;
    QCoro::Task<Lyrics> lyrics(QString id) override;
    QCoro::Task<AudioStream> stream(QString id) override;
    QCoro::Task<QList<Track>> similar(QString id) override;
    QCoro::Task<Profile> profile() override;
    QCoro::Task<QList<HotSearch>> hotSearches() override;
    // "liked" and "savedAlbums" record their offset, "library" its kind and
    // offset; "savedAlbums", "playlists" and "recent" answer a list.
    QCoro::Task<TrackPage> liked(qint64 offset) override;
    QCoro::Task<QList<Album>> savedAlbums(qint64 offset) override;
    QCoro::Task<QList<Track>> recent() override;
    QCoro::Task<QList<Playlist>> playlists() override;
    QCoro::Task<Playlist> createPlaylist(QString name) override;
    QCoro::Task<void> deletePlaylist(QString id) override;
    // Record "<playlist id> <track ids joined with ,>".
    QCoro::Task<void> addToPlaylist(QString id, QStringList trackIds) override;
    QCoro::Task<void> removeFromPlaylist(QString id, QStringList trackIds) override;
    // "isLiked" answers an object of id -> bool; "like" and "dislike" answer nothing.
    QCoro::Task<TrackPage> station(QString id, QString seed) override;
    QCoro::Task<QMap<QString, bool>> isLiked(QStringList ids) override;
    QCoro::Task<void> like(QString id, bool on) override;
    QCoro::Task<void> dislike(QString id, QString station) override;
    // "comments" records "<id> <offset> <sort>"; "postComment" answers a
    // comment or null; "menuAction" answers a menu result.
    QCoro::Task<CommentPage> comments(QString id, qint64 offset, QString sort) override;
    QCoro::Task<std::optional<Comment>> postComment(QString id, QString text, QString replyTo) override;
    QCoro::Task<void> likeComment(QString id, QString commentId, bool on) override;
    QCoro::Task<MenuResult> menuAction(QString id, Track track, QString playlist) override;
    // "saveAlbum" records "<id> on|off".
    QCoro::Task<void> saveAlbum(QString id, bool on) override;
    // "signIn" and "account" answer an account object or anything else for none.
    QCoro::Task<std::optional<Account>> signIn() override;
    QCoro::Task<std::optional<Account>> account() override;
    QCoro::Task<void> signOut() override;

protected:
    // Records the call, waits at the gate, then fails or answers. A
    // subclass may answer from elsewhere after calling this one.
    virtual QCoro::Task<Json> answer(QString op, QString argument);

private:
    QString id_;
    QSet<QString> ops_;
    std::shared_ptr<cache::SharedDone> gate_;
};

// A plug-in stand-in: the same table, asked through the raw call.
class FakePluginSource : public FakeSource, public RawCallSource {
public:
    using FakeSource::FakeSource;

    struct RawCall {
        QString op;
        Json params;
        bool tag = false;
    };
    QList<RawCall> rawCalls;

    QCoro::Task<Json> raw(QString op, Json params, bool tag = false) override;
};
