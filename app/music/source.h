#pragma once

// The interface of every music source (the local one and each plug-in), the
// registry of the running sources and the one error type that travels from a
// source to the views and the MCP tools.

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/errors.h"
#include "music/models.h"

// The id of the source that plays the music folders of this computer.
inline const QString kLocalSourceId = QStringLiteral("local");

enum class SearchKind { tracks, albums, artists, playlists, shows };

// "albums": the text plug-ins receive as "kind".
QString searchKindName(SearchKind kind);
// "SearchKind.albums".
QString searchKindText(SearchKind kind);
// The kind of a name such as "albums"; none for any other text.
std::optional<SearchKind> searchKindFromName(const QString& name);

enum class SourceErrorKind { unsupported, failed, setup, signIn, unavailable };

// "signIn".
QString sourceErrorKindName(SourceErrorKind kind);
// "SourceErrorKind.signIn".
QString sourceErrorKindText(SourceErrorKind kind);
// The kind of a name such as "setup"; none for any other text.
std::optional<SourceErrorKind> sourceErrorKindFromName(const QString& name);

// A failure of a source operation. A non-empty message is shown to the user
// as it is: the program's own messages are localized, a plug-in's are passed on.
class SourceError : public AppError {
public:
    explicit SourceError(SourceErrorKind kind, QString message = {});

    SourceErrorKind kind() const { return kind_; }
    const QString& message() const { return message_; }
    // "SourceError(signIn): message", or "SourceError(signIn)" without one.
    QString text() const override;

private:
    SourceErrorKind kind_;
    QString message_;
};

// A music source. It names the operations it offers in ops(); callers test
// can(op) first. The seven required operations (home, search, library, album,
// artist, lyrics, stream) have no default; every other operation, unless the
// source overrides it, completes with a SourceError of kind unsupported and
// the localized "<name> does not support <op>" text. Failures always arrive
// through the returned task, never as a throw at call time.
//
// Operations are coroutines and take their arguments by value (docs/coroutines.md).
class Source {
public:
    virtual ~Source() = default;

    virtual SourceInfo info() const = 0;
    virtual QSet<QString> ops() const = 0;

    QString id() const { return info().id; }
    virtual bool can(const QString& op) const { return ops().contains(op); }

    // Account.
    virtual QCoro::Task<std::optional<Account>> signIn();  // none: signed in, account not known yet
    virtual QCoro::Task<void> signOut();
    virtual QCoro::Task<std::optional<Account>> account();  // none: not signed in
    virtual QCoro::Task<Profile> profile();

    // Pages and search.
    virtual QCoro::Task<Browse> home() = 0;
    virtual QCoro::Task<Browse> browse(QString page);
    virtual QCoro::Task<SearchResult> search(QString query, SearchKind kind, qint64 offset = 0) = 0;
    virtual QCoro::Task<QList<HotSearch>> hotSearches();

    // Library.
    virtual QCoro::Task<SearchResult> library(SearchKind kind, qint64 offset) = 0;
    virtual QCoro::Task<QList<Track>> recent();
    virtual QCoro::Task<TrackPage> liked(qint64 offset);
    virtual QCoro::Task<QMap<QString, bool>> isLiked(QStringList ids);
    virtual QCoro::Task<void> like(QString id, bool on);
    virtual QCoro::Task<AlbumPage> album(QString id) = 0;
    virtual QCoro::Task<ArtistPage> artist(QString id) = 0;
    virtual QCoro::Task<void> saveAlbum(QString id, bool on);
    virtual QCoro::Task<void> followArtist(QString id, bool on);
    virtual QCoro::Task<QList<Album>> savedAlbums(qint64 offset);

    // Playlists.
    virtual QCoro::Task<QList<Playlist>> playlists();
    virtual QCoro::Task<Playlist> playlist(QString id);
    virtual QCoro::Task<Playlist> createPlaylist(QString name);
    virtual QCoro::Task<void> deletePlaylist(QString id);
    virtual QCoro::Task<void> addToPlaylist(QString id, QStringList trackIds);
    virtual QCoro::Task<void> removeFromPlaylist(QString id, QStringList trackIds);

    // Playback.
    virtual QCoro::Task<Lyrics> lyrics(QString id) = 0;
    virtual QCoro::Task<AudioStream> stream(QString id) = 0;
    virtual QCoro::Task<QList<Track>> similar(QString id);
    // seed: a track id of this source, or empty.
    virtual QCoro::Task<TrackPage> station(QString id, QString seed);
    // station: the id of the station the queue plays when it belongs to this source, else empty.
    virtual QCoro::Task<void> dislike(QString id, QString station);

    // Track menu; playlist: the id of the playlist the menu is opened from, or empty.
    virtual QCoro::Task<TrackMenu> trackMenu(Track track, QString playlist);
    virtual QCoro::Task<MenuResult> menuAction(QString id, Track track, QString playlist);

    // Comments; sort is "hot" or "new", replyTo the id of the comment answered or empty.
    virtual QCoro::Task<CommentPage> comments(QString id, qint64 offset, QString sort);
    virtual QCoro::Task<std::optional<Comment>> postComment(QString id, QString text, QString replyTo);
    virtual QCoro::Task<void> likeComment(QString id, QString commentId, bool on);

    // Releases what the source holds. The default does nothing.
    virtual QCoro::Task<void> close();

protected:
    // The unsupported error of an operation of this source.
    SourceError unsupported(const QString& op) const;
};

// The running sources by id, in registration order. Lives on the main loop.
class Sources {
public:
    // Registers the source under its id. A taken id throws StateError and
    // keeps the source registered first.
    void add(std::shared_ptr<Source> source);

    // The source with this id, or nullptr.
    std::shared_ptr<Source> get(const QString& id) const;
    std::shared_ptr<Source> operator[](const QString& id) const { return get(id); }

    // Removes the source and waits for its close(); an unknown id completes at once.
    QCoro::Task<void> remove(QString id);

    // The source of the track; throws SourceError (failed) when it is not registered.
    std::shared_ptr<Source> of(const Track& track) const;

    // The track's stream from its source; errors of of() arrive through the task.
    QCoro::Task<AudioStream> stream(Track track) const;

    // The registered sources in registration order (a live view).
    const QList<std::shared_ptr<Source>>& all() const { return sources_; }

    // Empties the registry, then closes its sources in registration order,
    // one after another. A source whose close fails is logged and the others
    // are still closed. The registry may be destroyed while this runs.
    QCoro::Task<void> closeAll();

private:
    // Parallel lists: the id each source was registered under, and the source.
    QList<QString> ids_;
    QList<std::shared_ptr<Source>> sources_;
};
