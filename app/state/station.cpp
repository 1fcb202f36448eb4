/*
 * Plays endless station queues and handles dislikes. startStation fetches a first batch and stores
 * the station in the queue's origin text, from which station() reads it back. _topUpStation then
 * appends further batches one at a time, and topUpStation drops a batch whose queue has been
 * replaced meanwhile. advanceAfterTopUp_ marks that playback waits for the next batch, so the end
 * of a top-up decides whether it moves on or stops. dislikeTrack edits the queue first and tells
 * the source afterwards.
 */
#include <QCoroFuture>

#include "core/async.h"
#include "core/lifetime.h"
#include "core/toast.h"
#include "l10n/l10n.h"
#include "plugin/off_loop.h"
#include "state/player.h"

// Station queues, which fetch one more batch whenever playback comes within
// the last two items, and dislikes, which take a track out of the queue.

namespace {
const QString kStationPrefix = QStringLiteral("station:");
}  // namespace

// Reads the origin as prefix, source id, slash, station id. "station:abc/mix/7" gives source "abc"
// and station "mix/7", since the first slash divides them.
std::optional<QueueStation> Player::station() const
{
    if (!from_.startsWith(kStationPrefix)) return std::nullopt;
    const QString rest = from_.mid(kStationPrefix.size());
    const qsizetype slash = rest.indexOf(u'/');
    // Rejects both a missing slash (-1) and an empty source id (0). An empty station id is let
    // through.
    if (slash < 1) return std::nullopt;
    return QueueStation{rest.left(slash), rest.mid(slash + 1)};
}

QCoro::Task<QList<data::Track>> Player::stationBatch(QString sourceId, QString stationId, QString seed)
{
    const std::shared_ptr<Source> source = sources_.get(sourceId);
    // An unknown or unable source gives an empty batch, not an error, so callers treat it like a
    // station with nothing to play.
    if (!source || !source->can(QStringLiteral("station"))) co_return {};
    QCoro::Task<TrackPage> call = source->station(stationId, seed);
    TrackPage page = co_await std::move(call);
    // Off the main loop: a station may send a hundred thousand tracks.
    QFuture<plugin::WorkOutcome<QList<data::Track>>> converting =
        plugin::offMainLoop([tracks = std::move(page.tracks), sourceId] {
            // Works on its own copies of the tracks and the id, and touches no member of the
            // player from the other thread.
            QList<data::Track> entries;
            for (const Track& t : tracks) {
                if (!t.unavailable) entries << data::Track::of(t.withSource(sourceId));
            }
            return entries;
        });
    // The hearts are checked where the batch enters the queue.
    co_return (co_await converting).take();
}

QCoro::Task<void> Player::playStation(QString sourceId, QString stationId, QString name,
                                      std::optional<QList<data::Track>> first, std::optional<QString> seed)
{
    // The returned error is dropped; startStation itself reports source errors and empty stations
    // to the user.
    QCoro::Task<std::optional<SourceError>> start =
        startStation(std::move(sourceId), std::move(stationId), std::move(name), std::move(first), std::move(seed));
    co_await std::move(start);
}

QCoro::Task<std::optional<SourceError>> Player::startStation(QString sourceId, QString stationId, QString name,
                                                             std::optional<QList<data::Track>> first,
                                                             std::optional<QString> seed)
{
    const lifetime::Guard alive(this, &Player::disposed);
    try {
        QList<data::Track> tracks;
        if (first) {
            tracks = *first;
        } else {
            QString start = seed.value_or(QString());
            // A seed that was passed counts even when it is empty. Without one the current track
            // is used, but only if it comes from the same source, since its id is handed to that
            // source.
            if (!seed) {
                const data::Track current = track();
                if (current.track && current.track->source == sourceId) start = current.track->id;
            }
            QCoro::Task<QList<data::Track>> batch = stationBatch(sourceId, stationId, start);
            tracks = co_await std::move(batch);
            // The player was disposed during the fetch, so its queue is left alone and no toast is
            // shown.
            if (!alive) co_return SourceError(SourceErrorKind::failed);
        }
        if (tracks.isEmpty()) {
            misc::showToast(l10n::L().toastStationEmpty(name));
            co_return SourceError(SourceErrorKind::unavailable);
        }
        // A wait left over from the former queue would make the first top-up of the new one skip a
        // track.
        advanceAfterTopUp_ = false;
        playList(std::move(tracks), kStationPrefix + sourceId + u'/' + stationId, name);
        co_return std::nullopt;
    } catch (const SourceError& error) {
        misc::showToast(error.message().isEmpty() ? l10n::L().toastStationOpenFailed(name) : error.message());
        co_return error;
    }
}

void Player::_topUpStation()
{
    const std::optional<QueueStation> current = station();
    // With 10 tracks a fetch starts at index 8 or 9. With a single one the limit is -1, so it
    // starts at index 0.
    if (!current || stationLoading_ || index_ < queue_.size() - 2) return;
    // Blocks a second fetch until topUpStation has finished with this one.
    stationLoading_ = true;
    // The last track of the queue is the seed, not the current one, so the batch follows on from
    // the end.
    const QString seed = !queue_.isEmpty() && queue_.last().track ? queue_.last().track->id : QString();
    async::start(topUpStation(from_, *current, seed), QStringLiteral("station: "));
}

// Appends one batch to the queue it was fetched for. Origin is compared after the wait, because
// the user may have started something else by then. stationLoading_ is released even for a dropped
// batch, or no station could top up again.
QCoro::Task<void> Player::topUpStation(QString origin, QueueStation current, QString seed)
{
    const lifetime::Guard alive(this, &Player::disposed);
    QList<data::Track> batch;
    bool failed = false;
    try {
        QCoro::Task<QList<data::Track>> fetch = stationBatch(current.sourceId, current.stationId, seed);
        batch = co_await std::move(fetch);
    } catch (const std::exception&) {
        failed = true;  // nothing is shown
    }
    co_await alive;
    // A batch for a queue the user has left is of no use, nor is its failure.
    if (from_ == origin && failed) {
        // Playback was waiting for this batch and has nothing to go on to, so it stops. Otherwise
        // the failure passes silently.
        if (advanceAfterTopUp_) {
            advanceAfterTopUp_ = false;
            playing_ = false;
            notify(StateArea::playback);
        }
    } else if (from_ == origin) {
        // Filters tracks already queued as well as repeats within the batch: a queue of a, b and a
        // batch of b, c, c adds just c.
        QSet<QString> keys;
        for (const data::Track& item : std::as_const(queue_)) keys.insert(item.key());
        QList<data::Track> added;
        for (const data::Track& t : std::as_const(batch)) {
            const QString key = t.key();
            if (keys.contains(key)) continue;
            keys.insert(key);
            added << t;
        }
        queue_ += added;
        host_.checkLiked(added);
        if (advanceAfterTopUp_) {
            advanceAfterTopUp_ = false;
            // New tracks let the wait end with a step to the next entry, from its beginning. A
            // batch of nothing but duplicates ends playback instead.
            if (!added.isEmpty()) {
                ++index_;
                setPosition(0);
                playing_ = true;
            } else {
                playing_ = false;
            }
            startSync();
        } else if (playing_ && !added.isEmpty()) {
            // Playback did not wait, but the track after the current one may have come only with
            // this batch.
            _schedulePreloadNext();
        }
        notify(StateArea::queue | StateArea::playback);
    }
    // Only now, so the synchronisation started above does not top up again.
    stationLoading_ = false;
}

bool Player::sourceCan(const QString& sourceId, const QString& op) const
{
    const std::shared_ptr<Source> source = sources_.get(sourceId);
    return source && source->can(op);
}

bool Player::canDislike(const data::Track& t) const
{
    return t.track && sourceCan(t.track->source, QStringLiteral("dislike"));
}

QCoro::Task<void> Player::dislike(data::Track t)
{
    QCoro::Task<std::optional<SourceError>> call = dislikeTrack(std::move(t));
    co_await std::move(call);
}

QCoro::Task<std::optional<SourceError>> Player::dislikeTrack(data::Track t)
{
    if (!canDislike(t)) co_return SourceError(SourceErrorKind::unsupported);
    const lifetime::Guard alive(this);
    const std::optional<QueueStation> playingStation = station();
    // Tracks are matched by key, so t need not be the queue's own entry. The first match is taken
    // out; a track that is not queued is still reported to the source.
    const QString key = t.key();
    const auto found =
        std::find_if(queue_.cbegin(), queue_.cend(), [&key](const data::Track& item) { return item.key() == key; });
    if (found != queue_.cend()) {
        const qint64 b = found - queue_.cbegin();
        if (b == index_) {
            // Playback leaves the track before it is removed. In a, b, c with b playing, next()
            // moves to index 2, the removal leaves a, c, and the index goes back to 1, which is c.
            next();
            // If next() did not step to the following entry, for example at the end of the queue,
            // the track stays where it is.
            if (index_ == b + 1) {
                const data::Track removed = queue_.takeAt(b);
                // Also taken out of the stored unshuffled order, so it does not come back when
                // shuffle is switched off.
                if (unshuffledOrder_) unshuffledOrder_->removeOne(removed);
                --index_;
            }
        } else {
            const data::Track removed = queue_.takeAt(b);
            if (unshuffledOrder_) unshuffledOrder_->removeOne(removed);
            // An entry before the current one moves the rest down by one; without this the index
            // would point at the next track.
            if (b < index_) --index_;
        }
        // Signalled before the source is asked, so the queue changes without waiting for the
        // answer. A failed call does not put the track back.
        notify(StateArea::queue);
    }

    const std::shared_ptr<Source> source = sources_.get(t.track->source);
    // The station is named only when it belongs to the track's own source; another source could
    // not make sense of its id.
    const QString stationId =
        playingStation && playingStation->sourceId == t.track->source ? playingStation->stationId : QString();
    try {
        QCoro::Task<void> call = source->dislike(t.track->id, stationId);
        co_await std::move(call);
        // The player may be gone after the wait; the result is then returned without a toast.
        if (alive) misc::showToast(l10n::L().toastDisliked());
        co_return std::nullopt;
    } catch (const SourceError& error) {
        if (alive)
            misc::showToast(error.message().isEmpty() ? l10n::L().toastDislikeFailed(source->info().name)
                                                      : error.message());
        co_return error;
    }
}
