/*
 * Forwards each call to a wrapped Source and keeps no state except the shared pointer to it. The
 * asynchronous methods are plain functions, not coroutines: they return the very task the inner
 * source made, so no extra suspension comes in between and a task that has already finished is
 * handed back finished. Arguments arrive by value and are moved on, so no copy is made on the way.
 * A virtual of Source that is not overridden here would run Source's own version and bypass the
 * wrapped one, so new operations need a line here too.
 */
#pragma once

#include <memory>

#include "music/source.h"

// Stands for a source that is not a plug-in in front of one that is: it hands
// every operation on to the source it wraps, but the data layer serves it as
// it serves the local source, through the typed operations and from memory.
// So a load ends without waiting whenever the wrapped source answers at once,
// which is how the local source answers; a plug-in's results always wait a
// turn in the result store.
class MemoryServedSource : public Source {
public:
    // `inner` must not be null, since every method dereferences it without a check.
    explicit MemoryServedSource(std::shared_ptr<Source> inner) : inner_(std::move(inner)) {}

    // The reference points into this object; copy the pointer to keep the source beyond the
    // wrapper's life.
    const std::shared_ptr<Source>& inner() const { return inner_; }

    // The identity is the wrapped source's own, so anything that tells sources apart by their info
    // cannot tell the wrapper from it.
    SourceInfo info() const override { return inner_->info(); }
    QSet<QString> ops() const override { return inner_->ops(); }
    // Asked of the wrapped source rather than worked out from ops(), so a source that answers
    // can() in its own way keeps that answer.
    bool can(const QString& op) const override { return inner_->can(op); }

    QCoro::Task<std::optional<Account>> signIn() override { return inner_->signIn(); }
    QCoro::Task<void> signOut() override { return inner_->signOut(); }
    QCoro::Task<std::optional<Account>> account() override { return inner_->account(); }
    QCoro::Task<Profile> profile() override { return inner_->profile(); }

    QCoro::Task<Browse> home() override { return inner_->home(); }
    QCoro::Task<Browse> browse(QString page) override { return inner_->browse(std::move(page)); }
    // The default offset counts only for calls made through this type; a call through a Source
    // reference uses whatever default Source declares, because C++ picks default arguments by the
    // static type.
    QCoro::Task<SearchResult> search(QString query, SearchKind kind, qint64 offset = 0) override
    {
        return inner_->search(std::move(query), kind, offset);
    }
    QCoro::Task<QList<HotSearch>> hotSearches() override { return inner_->hotSearches(); }

    QCoro::Task<SearchResult> library(SearchKind kind, qint64 offset) override { return inner_->library(kind, offset); }
    QCoro::Task<QList<Track>> recent() override { return inner_->recent(); }
    QCoro::Task<TrackPage> liked(qint64 offset) override { return inner_->liked(offset); }
    QCoro::Task<QMap<QString, bool>> isLiked(QStringList ids) override { return inner_->isLiked(std::move(ids)); }
    QCoro::Task<void> like(QString id, bool on) override { return inner_->like(std::move(id), on); }
    QCoro::Task<AlbumPage> album(QString id) override { return inner_->album(std::move(id)); }
    QCoro::Task<ArtistPage> artist(QString id) override { return inner_->artist(std::move(id)); }
    QCoro::Task<void> saveAlbum(QString id, bool on) override { return inner_->saveAlbum(std::move(id), on); }
    QCoro::Task<void> followArtist(QString id, bool on) override { return inner_->followArtist(std::move(id), on); }
    QCoro::Task<QList<Album>> savedAlbums(qint64 offset) override { return inner_->savedAlbums(offset); }

    QCoro::Task<QList<Playlist>> playlists() override { return inner_->playlists(); }
    QCoro::Task<Playlist> playlist(QString id) override { return inner_->playlist(std::move(id)); }
    QCoro::Task<Playlist> createPlaylist(QString name) override { return inner_->createPlaylist(std::move(name)); }
    QCoro::Task<void> deletePlaylist(QString id) override { return inner_->deletePlaylist(std::move(id)); }
    QCoro::Task<void> addToPlaylist(QString id, QStringList trackIds) override
    {
        return inner_->addToPlaylist(std::move(id), std::move(trackIds));
    }
    QCoro::Task<void> removeFromPlaylist(QString id, QStringList trackIds) override
    {
        return inner_->removeFromPlaylist(std::move(id), std::move(trackIds));
    }

    QCoro::Task<Lyrics> lyrics(QString id) override { return inner_->lyrics(std::move(id)); }
    QCoro::Task<AudioStream> stream(QString id) override { return inner_->stream(std::move(id)); }
    QCoro::Task<QList<Track>> similar(QString id) override { return inner_->similar(std::move(id)); }
    QCoro::Task<TrackPage> station(QString id, QString seed) override
    {
        return inner_->station(std::move(id), std::move(seed));
    }
    QCoro::Task<void> dislike(QString id, QString station) override
    {
        return inner_->dislike(std::move(id), std::move(station));
    }

    QCoro::Task<TrackMenu> trackMenu(Track track, QString playlist) override
    {
        return inner_->trackMenu(std::move(track), std::move(playlist));
    }
    QCoro::Task<MenuResult> menuAction(QString id, Track track, QString playlist) override
    {
        return inner_->menuAction(std::move(id), std::move(track), std::move(playlist));
    }

    QCoro::Task<CommentPage> comments(QString id, qint64 offset, QString sort) override
    {
        return inner_->comments(std::move(id), offset, std::move(sort));
    }
    QCoro::Task<std::optional<Comment>> postComment(QString id, QString text, QString replyTo) override
    {
        return inner_->postComment(std::move(id), std::move(text), std::move(replyTo));
    }
    QCoro::Task<void> likeComment(QString id, QString commentId, bool on) override
    {
        return inner_->likeComment(std::move(id), std::move(commentId), on);
    }

    // Closes the wrapped source itself, so others that hold the same pointer are left with a
    // closed source.
    QCoro::Task<void> close() override { return inner_->close(); }

private:
    // Shared with the caller. A pending task belongs to the inner source and uses nothing of the
    // wrapper, so it is the inner source that must stay alive until the task ends.
    std::shared_ptr<Source> inner_;
};
