/*
 * Answers music source operations from JSON that a test prepared. The operation methods fold their
 * arguments into one text, pass it to answer() with the operation's name, and parse the JSON that
 * comes back into a model type. answer() is the shared path: it logs the call, waits while the
 * source is held, then throws a prepared failure or picks an answer. The plug-in variant's raw()
 * goes the same way but returns the JSON unparsed and also logs the full parameters.
 */
#include "support/fake_sources.h"

FakeSource::FakeSource(QString id, QSet<QString> ops) : id_(std::move(id)), ops_(std::move(ops)) {}

// Leaves out playlist edits, likes, comments and sign-in, among others. answer() does not consult
// the set, so those methods still answer when called directly.
QSet<QString> FakeSource::defaultOps()
{
    return {"home",     "browse", "search", "library", "album",   "artist",
            "playlist", "lyrics", "stream", "similar", "profile", "hotSearches"};
}

void FakeSource::hold()
{
    // A second hold() keeps the current gate, so one release() frees the calls from before and
    // after it.
    if (!gate_) gate_ = std::make_shared<cache::SharedDone>();
}

void FakeSource::release()
{
    // The gate is detached before it resolves, so code that runs as waiters resume finds no gate
    // and can call hold() for a fresh one.
    if (auto gate = std::exchange(gate_, nullptr)) gate->resolve({});
}

SourceInfo FakeSource::info() const
{
    return SourceInfo{id_, id_ + QStringLiteral(" music"), QStringLiteral("1.0"), {}, {}};
}

QCoro::Task<Json> FakeSource::answer(QString op, QString argument)
{
    // Logged before the wait, so a held call is already visible. An empty argument leaves a
    // trailing space: home() logs "home ".
    calls.append(op + u' ' + argument);
    // The local copy keeps the gate alive after release() clears gate_. Failures and answers are
    // looked up after the wait, so a test can still change them while the call is held.
    if (auto gate = gate_) co_await cache::awaitShared(gate);
    if (failing.contains(op)) throw SourceError(SourceErrorKind::failed, op + QStringLiteral(" failed"));
    if (failureMessages.contains(op)) throw SourceError(SourceErrorKind::failed, failureMessages.value(op));
    // Queued answers are used up before the standing one: with A and B queued and C in answers,
    // four calls get A, B, C, C. A failure thrown above uses up nothing.
    if (!nextAnswers.value(op).isEmpty()) co_return nextAnswers[op].takeFirst();
    co_return answers.value(op);
}

QCoro::Task<Browse> FakeSource::home() { co_return Browse::fromJson(co_await answer("home", {})); }
QCoro::Task<Browse> FakeSource::browse(QString page) { co_return Browse::fromJson(co_await answer("browse", page)); }
// The kind and offset are not logged, so searches that differ only in those look the same in
// calls.
QCoro::Task<SearchResult> FakeSource::search(QString query, SearchKind, qint64)
{
    co_return SearchResult::fromJson(co_await answer("search", query));
}
QCoro::Task<SearchResult> FakeSource::library(SearchKind kind, qint64 offset)
{
    co_return SearchResult::fromJson(co_await answer("library", searchKindName(kind) + u' ' + QString::number(offset)));
}
QCoro::Task<AlbumPage> FakeSource::album(QString id) { co_return AlbumPage::fromJson(co_await answer("album", id)); }
QCoro::Task<ArtistPage> FakeSource::artist(QString id)
{
    co_return ArtistPage::fromJson(co_await answer("artist", id));
}
QCoro::Task<Playlist> FakeSource::playlist(QString id)
{
    co_return Playlist::fromJson(co_await answer("playlist", id));
}
QCoro::Task<Lyrics> FakeSource::lyrics(QString id) { co_return Lyrics::fromJson(co_await answer("lyrics", id)); }
QCoro::Task<AudioStream> FakeSource::stream(QString id)
{
    co_return AudioStream::fromJson(co_await answer("stream", id));
}
QCoro::Task<QList<Track>> FakeSource::similar(QString id)
{
    co_return models::_list<Track>(co_await answer("similar", id));
}
QCoro::Task<Profile> FakeSource::profile() { co_return Profile::fromJson(co_await answer("profile", {})); }
QCoro::Task<QList<HotSearch>> FakeSource::hotSearches()
{
    co_return HotSearch::listFrom(co_await answer("hotSearches", {}));
}

QCoro::Task<TrackPage> FakeSource::liked(qint64 offset)
{
    co_return TrackPage::fromJson(co_await answer("liked", QString::number(offset)));
}
QCoro::Task<QList<Album>> FakeSource::savedAlbums(qint64 offset)
{
    co_return models::_list<Album>(co_await answer("savedAlbums", QString::number(offset)));
}
QCoro::Task<QList<Track>> FakeSource::recent() { co_return models::_list<Track>(co_await answer("recent", {})); }
QCoro::Task<QList<Playlist>> FakeSource::playlists()
{
    co_return models::_list<Playlist>(co_await answer("playlists", {}));
}
QCoro::Task<Playlist> FakeSource::createPlaylist(QString name)
{
    co_return Playlist::fromJson(co_await answer("createPlaylist", name));
}
// The answer is dropped, but going through answer() lets a test hold the operation or make it
// fail.
QCoro::Task<void> FakeSource::deletePlaylist(QString id) { co_await answer("deletePlaylist", id); }
QCoro::Task<void> FakeSource::addToPlaylist(QString id, QStringList trackIds)
{
    co_await answer("addToPlaylist", id + u' ' + trackIds.join(u','));
}
QCoro::Task<void> FakeSource::removeFromPlaylist(QString id, QStringList trackIds)
{
    co_await answer("removeFromPlaylist", id + u' ' + trackIds.join(u','));
}

QCoro::Task<TrackPage> FakeSource::station(QString id, QString seed)
{
    co_return TrackPage::fromJson(co_await answer("station", id + u' ' + seed));
}
QCoro::Task<QMap<QString, bool>> FakeSource::isLiked(QStringList ids)
{
    const Json raw = co_await answer("isLiked", ids.join(u','));
    QMap<QString, bool> liked;
    if (raw.is_object()) {
        // Only a JSON true counts as liked; 1 or "true" gives false. An id the answer lacks stays
        // out of the map instead of being false.
        for (auto it = raw.begin(); it != raw.end(); ++it) liked.insert(json::toQString(it.key()), it.value() == true);
    }
    co_return liked;
}
QCoro::Task<void> FakeSource::like(QString id, bool on)
{
    co_await answer("like", id + (on ? QStringLiteral(" on") : QStringLiteral(" off")));
}
QCoro::Task<void> FakeSource::dislike(QString id, QString station) { co_await answer("dislike", id + u' ' + station); }

QCoro::Task<CommentPage> FakeSource::comments(QString id, qint64 offset, QString sort)
{
    co_return CommentPage::fromJson(
        co_await answer("comments", QStringLiteral("%1 %2 %3").arg(id).arg(offset).arg(sort)));
}
QCoro::Task<std::optional<Comment>> FakeSource::postComment(QString id, QString text, QString replyTo)
{
    const Json raw = co_await answer("postComment", id + u' ' + text + u' ' + replyTo);
    if (!raw.is_object()) co_return std::nullopt;
    co_return Comment::fromJson(raw);
}
QCoro::Task<void> FakeSource::likeComment(QString id, QString commentId, bool on)
{
    co_await answer("likeComment", id + u' ' + commentId + (on ? QStringLiteral(" on") : QStringLiteral(" off")));
}
QCoro::Task<MenuResult> FakeSource::menuAction(QString id, Track track, QString playlist)
{
    co_return MenuResult::fromJson(co_await answer("menuAction", id + u' ' + track.id + u' ' + playlist));
}

QCoro::Task<void> FakeSource::saveAlbum(QString id, bool on)
{
    co_await answer("saveAlbum", id + (on ? QStringLiteral(" on") : QStringLiteral(" off")));
}

namespace {

// An answer that is not an object, such as null, means no account.
std::optional<Account> accountOf(const Json& raw)
{
    if (!raw.is_object()) return std::nullopt;
    return Account::fromJson(raw);
}

}  // namespace

QCoro::Task<std::optional<Account>> FakeSource::signIn() { co_return accountOf(co_await answer("signIn", {})); }
QCoro::Task<std::optional<Account>> FakeSource::account() { co_return accountOf(co_await answer("account", {})); }
QCoro::Task<void> FakeSource::signOut() { co_await answer("signOut", {}); }

QCoro::Task<Json> FakePluginSource::raw(QString op, Json params, bool tag)
{
    rawCalls.append({op, params, tag});
    const QString id = models::_s(models::field(params, "id"));
    const QString page = models::_s(models::field(params, "page"));
    // The short log keeps the id, or the page when the id is empty: a "browse" with only page "p2"
    // logs "browse p2".
    co_return co_await answer(op, id.isEmpty() ? page : id);
}
