/*
 * Maps search kinds and error kinds to names and back, gives the operations a source may leave out
 * a failing default, and keeps the registry of sources. Such a default builds an "unsupported"
 * error and returns it inside a task, so the caller meets it on awaiting. The registry holds ids
 * and sources in two lists joined by index, which must change together. A track is played by way
 * of its source id: stream() asks of(), which turns a null from get() into an error, then hands
 * over to that source.
 */
#include "music/source.h"

#include <QDebug>
#include <type_traits>
#include <utility>

#include "l10n/l10n.h"

namespace {

// A task that completes with the error. The throw happens inside the
// coroutine, so the caller gets it from co_await, not from the call.
template <typename T>
QCoro::Task<T> failWith(SourceError error)
{
    throw error;
    // Never reached, but a co_return in the body is what makes this a coroutine; without one the
    // throw would leave the call itself. The two branches exist because a void task takes no
    // value.
    if constexpr (std::is_void_v<T>) {
        co_return;
    } else {
        co_return T{};
    }
}

// The index is the enum's numeric value in both directions, so the order here must follow
// SearchKind: "albums" is found at 1 and becomes the kind with value 1. The same holds for the
// error kinds below.
const char16_t* const searchKindNames[] = {u"tracks", u"albums", u"artists", u"playlists", u"shows"};
const char16_t* const sourceErrorKindNames[] = {u"unsupported", u"failed", u"setup", u"signIn", u"unavailable"};

}  // namespace

// The value indexes the table unchecked, so it must lie within 0 to 4.
QString searchKindName(SearchKind kind) { return QString::fromUtf16(searchKindNames[static_cast<int>(kind)]); }

QString searchKindText(SearchKind kind) { return QStringLiteral("SearchKind.") + searchKindName(kind); }

// The match is exact and case-sensitive: "shows" gives the kind with value 4, "Shows" or an empty
// name gives nullopt.
std::optional<SearchKind> searchKindFromName(const QString& name)
{
    for (int i = 0; i < int(std::size(searchKindNames)); ++i) {
        if (name == QStringView(searchKindNames[i])) return static_cast<SearchKind>(i);
    }
    return std::nullopt;
}

QString sourceErrorKindName(SourceErrorKind kind)
{
    return QString::fromUtf16(sourceErrorKindNames[static_cast<int>(kind)]);
}

QString sourceErrorKindText(SourceErrorKind kind)
{
    return QStringLiteral("SourceErrorKind.") + sourceErrorKindName(kind);
}

std::optional<SourceErrorKind> sourceErrorKindFromName(const QString& name)
{
    for (int i = 0; i < int(std::size(sourceErrorKindNames)); ++i) {
        if (name == QStringView(sourceErrorKindNames[i])) return static_cast<SourceErrorKind>(i);
    }
    return std::nullopt;
}

SourceError::SourceError(SourceErrorKind kind, QString message) : kind_(kind), message_(std::move(message)) {}

// With the kind name "failed" and the message "timeout" this gives "SourceError(failed): timeout";
// an empty message leaves "SourceError(failed)" without the colon.
QString SourceError::text() const
{
    const QString head = QStringLiteral("SourceError(") + sourceErrorKindName(kind_) + u')';
    return message_.isEmpty() ? head : head + QStringLiteral(": ") + message_;
}

// ---- Source: the defaults of the optional operations ----

SourceError Source::unsupported(const QString& op) const
{
    return SourceError(SourceErrorKind::unsupported, l10n::L().sourceErrUnsupported(info().name, op));
}

// The error is built during the call and moved into the coroutine, so the returned task refers to
// nothing in this Source.
QCoro::Task<std::optional<Account>> Source::signIn()
{
    return failWith<std::optional<Account>>(unsupported(QStringLiteral("signIn")));
}

QCoro::Task<void> Source::signOut() { return failWith<void>(unsupported(QStringLiteral("signOut"))); }

// A missing operation is told by the error, not by an empty optional, so callers must be ready to
// catch it.
QCoro::Task<std::optional<Account>> Source::account()
{
    return failWith<std::optional<Account>>(unsupported(QStringLiteral("account")));
}

QCoro::Task<Profile> Source::profile() { return failWith<Profile>(unsupported(QStringLiteral("profile"))); }

QCoro::Task<Browse> Source::browse(QString) { return failWith<Browse>(unsupported(QStringLiteral("browse"))); }

QCoro::Task<QList<HotSearch>> Source::hotSearches()
{
    return failWith<QList<HotSearch>>(unsupported(QStringLiteral("hotSearches")));
}

QCoro::Task<QList<Track>> Source::recent() { return failWith<QList<Track>>(unsupported(QStringLiteral("recent"))); }

QCoro::Task<TrackPage> Source::liked(qint64) { return failWith<TrackPage>(unsupported(QStringLiteral("liked"))); }

// The ids are not looked at: even an empty list gets the error rather than an empty map.
QCoro::Task<QMap<QString, bool>> Source::isLiked(QStringList)
{
    return failWith<QMap<QString, bool>>(unsupported(QStringLiteral("isLiked")));
}

QCoro::Task<void> Source::like(QString, bool) { return failWith<void>(unsupported(QStringLiteral("like"))); }

QCoro::Task<void> Source::saveAlbum(QString, bool) { return failWith<void>(unsupported(QStringLiteral("saveAlbum"))); }

QCoro::Task<void> Source::followArtist(QString, bool)
{
    return failWith<void>(unsupported(QStringLiteral("followArtist")));
}

QCoro::Task<QList<Album>> Source::savedAlbums(qint64)
{
    return failWith<QList<Album>>(unsupported(QStringLiteral("savedAlbums")));
}

QCoro::Task<QList<Playlist>> Source::playlists()
{
    return failWith<QList<Playlist>>(unsupported(QStringLiteral("playlists")));
}

QCoro::Task<Playlist> Source::playlist(QString) { return failWith<Playlist>(unsupported(QStringLiteral("playlist"))); }

QCoro::Task<Playlist> Source::createPlaylist(QString)
{
    return failWith<Playlist>(unsupported(QStringLiteral("createPlaylist")));
}

QCoro::Task<void> Source::deletePlaylist(QString)
{
    return failWith<void>(unsupported(QStringLiteral("deletePlaylist")));
}

QCoro::Task<void> Source::addToPlaylist(QString, QStringList)
{
    return failWith<void>(unsupported(QStringLiteral("addToPlaylist")));
}

QCoro::Task<void> Source::removeFromPlaylist(QString, QStringList)
{
    return failWith<void>(unsupported(QStringLiteral("removeFromPlaylist")));
}

QCoro::Task<QList<Track>> Source::similar(QString)
{
    return failWith<QList<Track>>(unsupported(QStringLiteral("similar")));
}

QCoro::Task<TrackPage> Source::station(QString, QString)
{
    return failWith<TrackPage>(unsupported(QStringLiteral("station")));
}

QCoro::Task<void> Source::dislike(QString, QString) { return failWith<void>(unsupported(QStringLiteral("dislike"))); }

QCoro::Task<TrackMenu> Source::trackMenu(Track, QString)
{
    return failWith<TrackMenu>(unsupported(QStringLiteral("trackMenu")));
}

QCoro::Task<MenuResult> Source::menuAction(QString, Track, QString)
{
    return failWith<MenuResult>(unsupported(QStringLiteral("menuAction")));
}

QCoro::Task<CommentPage> Source::comments(QString, qint64, QString)
{
    return failWith<CommentPage>(unsupported(QStringLiteral("comments")));
}

QCoro::Task<std::optional<Comment>> Source::postComment(QString, QString, QString)
{
    return failWith<std::optional<Comment>>(unsupported(QStringLiteral("postComment")));
}

QCoro::Task<void> Source::likeComment(QString, QString, bool)
{
    return failWith<void>(unsupported(QStringLiteral("likeComment")));
}

// Unlike the other defaults this one succeeds, so remove() and closeAll() can await it on a source
// that has nothing to close.
QCoro::Task<void> Source::close() { co_return; }

// ---- Sources ----

void Sources::add(std::shared_ptr<Source> source)
{
    const QString id = source->id();
    // Checked before either list changes, so a refused source leaves the registry as it was. Ids
    // must be unique because get() and remove() act on the first match.
    if (ids_.contains(id)) {
        throw StateError(QStringLiteral("已有 id 为 ") + id + QStringLiteral(" 的源"));
    }
    ids_ << id;
    sources_ << std::move(source);
}

std::shared_ptr<Source> Sources::get(const QString& id) const
{
    const qsizetype index = ids_.indexOf(id);
    return index < 0 ? nullptr : sources_[index];
}

// An unknown id completes without an error. The id is taken by value, as a coroutine may outlive
// its caller's argument.
QCoro::Task<void> Sources::remove(QString id)
{
    const qsizetype index = ids_.indexOf(id);
    if (index < 0) co_return;
    // Both entries go before the wait, so the lists stay in step and a lookup during a slow close
    // no longer finds the source. The local pointer keeps it alive until then; if closing fails,
    // the awaiter gets the error and the source stays removed.
    std::shared_ptr<Source> source = sources_.takeAt(index);
    ids_.removeAt(index);
    co_await source->close();
}

std::shared_ptr<Source> Sources::of(const Track& track) const
{
    // For callers that cannot go on without the source: unlike get(), an unknown id throws here,
    // straight from the call. In stream() the throw falls inside the coroutine and so reaches the
    // awaiter.
    if (auto source = get(track.source)) return source;
    throw SourceError(SourceErrorKind::failed, l10n::L().sourceErrNotFound(track.source));
}

QCoro::Task<AudioStream> Sources::stream(Track track) const
{
    // Holding the source keeps it alive should it be removed meanwhile.
    std::shared_ptr<Source> source = of(track);
    co_return co_await source->stream(track.id);
}

QCoro::Task<void> Sources::closeAll()
{
    // The registry is emptied before the first wait: it may be gone by the
    // time a slow close completes, so nothing below touches it again.
    const QList<std::shared_ptr<Source>> closing = std::exchange(sources_, {});
    // Cleared along with the sources, or an id would point to an index that no longer exists.
    ids_.clear();
    for (const std::shared_ptr<Source>& source : closing) {
        // Caught for each source, so one that fails to close is logged and the rest are still
        // closed. They close one after another, in the order they were added.
        try {
            co_await source->close();
        } catch (const std::exception& error) {
            qWarning().noquote() << QStringLiteral("sources: close ") + source->id() + QStringLiteral(": ") +
                                        errorText(error);
        }
    }
}
