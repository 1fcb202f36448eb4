#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "core/async.h"
#include "core/background_release.h"
#include "core/lifetime.h"
#include "state/player.h"

// The play queue, the transport and the playback position.
//
// Every queue entry has an identity of its own (data::Track::entry): where an
// operation has to find "the same entry" again (shuffle off, removal from the
// remembered order) it matches identities, so a track queued twice is two
// entries.

namespace {

constexpr double kRestartThreshold = 3.0;  // seconds into a track after which prev() restarts it

qint64 clampIndex(qint64 i, qint64 length) { return std::clamp<qint64>(i, 0, std::max<qint64>(length - 1, 0)); }

// Not-a-number counts as the start.
double unitShare(double f) { return std::isnan(f) ? 0.0 : std::clamp(f, 0.0, 1.0); }

// Uniform Fisher-Yates shuffle of list[from..].
void shuffleFrom(QList<data::Track>& list, qsizetype from)
{
    QRandomGenerator* random = QRandomGenerator::global();
    for (qsizetype i = list.size() - 1; i > from; --i) {
        const qsizetype j = from + qsizetype(random->bounded(quint64(i - from + 1)));
        list.swapItemsAt(i, j);
    }
}

}  // namespace

data::Track Player::newQueueEntry(data::Track t)
{
    t.entry = ++lastQueueEntry_;
    return t;
}

void Player::identifyQueueEntries()
{
    for (data::Track& item : queue_) {
        if (item.entry == 0) item.entry = ++lastQueueEntry_;
    }
}

qsizetype Player::indexOfEntry(const QList<data::Track>& list, quint64 entry) const
{
    const auto found =
        std::find_if(list.cbegin(), list.cend(), [entry](const data::Track& item) { return item.entry == entry; });
    return found == list.cend() ? -1 : found - list.cbegin();
}

data::Track Player::track() const
{
    if (queue_.isEmpty()) return {};
    return queue_.at(clampIndex(index_, queue_.size()));
}

bool Player::hasQueue() const
{
    return std::any_of(queue_.cbegin(), queue_.cend(), [](const data::Track& t) { return t.track.has_value(); });
}

QList<data::Track> Player::upNext() const
{
    if (!hasQueue()) return {};
    return queue_.mid(clampIndex(index_, queue_.size()) + 1);
}

double Player::progress() const
{
    const qint64 duration = track().seconds;
    if (duration == 0) return 0.0;
    return unitShare(position() / double(duration));
}

void Player::startSync() { async::start(_sync(), QStringLiteral("play: ")); }

void Player::playTrack(const data::Track& t)
{
    host_.checkLiked({t});
    const QString key = t.key();
    const auto queued =
        std::find_if(queue_.cbegin(), queue_.cend(), [&key](const data::Track& item) { return item.key() == key; });
    if (queued != queue_.cend()) {
        index_ = queued - queue_.cbegin();
    } else if (queue_.isEmpty()) {
        queue_ = {newQueueEntry(t)};
        index_ = 0;
    } else {
        index_ = clampIndex(index_, queue_.size()) + 1;
        queue_.insert(index_, newQueueEntry(t));
    }
    setPosition(0);
    playing_ = true;
    notify(StateArea::queue | StateArea::playback);
    startSync();
}

void Player::playList(QList<data::Track> tracks, const QString& origin, const QString& title,
                      std::optional<bool> shuffled, qint64 start)
{
    if (tracks.isEmpty()) return;
    from_ = origin;
    name_ = title;
    // Entries of their own. A list handed over whole (a station's batch) is
    // numbered in place; a shared one (the queue itself, a page's tracks) is
    // copied first.
    for (data::Track& t : tracks) t.entry = ++lastQueueEntry_;
    // The queue before may be the last share of a long list.
    async::releaseInBackground(std::exchange(queue_, std::move(tracks)));
    host_.checkLiked(queue_);
    index_ = clampIndex(start, queue_.size());
    unshuffledOrder_.reset();
    if (shuffled) shuffle_ = *shuffled;
    if (shuffled == true) {
        unshuffledOrder_ = queue_;
        const qsizetype first = qsizetype(QRandomGenerator::global()->bounded(quint64(queue_.size())));
        queue_.move(first, 0);
        shuffleFrom(queue_, 1);
        index_ = 0;
    } else if (!shuffled && shuffle_) {
        _shuffleRest();
    }
    setPosition(0);
    playing_ = true;
    notify(StateArea::queue | StateArea::playback);
    startSync();
}

void Player::playQueueAt(qint64 i)
{
    if (queue_.isEmpty()) return;
    index_ = clampIndex(i, queue_.size());
    setPosition(0);
    playing_ = true;
    notify(StateArea::queue | StateArea::playback);
    startSync();
}

void Player::addToQueue(const data::Track& t)
{
    queue_.append(newQueueEntry(t));
    notify(StateArea::queue);
    if (playing_) _schedulePreloadNext();
}

void Player::addNext(const data::Track& t)
{
    if (queue_.isEmpty()) {
        queue_ = {newQueueEntry(t)};
        index_ = 0;
    } else {
        queue_.insert(clampIndex(index_, queue_.size()) + 1, newQueueEntry(t));
    }
    notify(StateArea::queue);
    if (playing_) _schedulePreloadNext();
}

void Player::removeQueueAt(qint64 i)
{
    if (i < 0 || i >= queue_.size()) return;
    if (queue_.size() == 1) {
        clearQueue();
        return;
    }
    identifyQueueEntries();
    const bool wasCurrent = i == index_;
    const data::Track removed = queue_.takeAt(i);
    if (unshuffledOrder_) {
        const qsizetype remembered = indexOfEntry(*unshuffledOrder_, removed.entry);
        if (remembered >= 0) unshuffledOrder_->removeAt(remembered);
    }
    if (i < index_)
        --index_;
    else if (index_ >= queue_.size())
        index_ = queue_.size() - 1;
    if (wasCurrent) {
        setPosition(0);
        notify(StateArea::queue);
        startSync();
    } else {
        notify(StateArea::queue);
        if (playing_) _schedulePreloadNext();
    }
}

void Player::clearQueue()
{
    queue_.clear();
    index_ = 0;
    setPosition(0);
    playing_ = false;
    from_.clear();
    name_.clear();
    unshuffledOrder_.reset();
    _stopEngine();
    playerSaveTimer_.stop();
    ++playerSaveSerial_;
    lastPlayerJson_.clear();
    playerWrites_->remove(playerSaveSerial_, playerPath());
    notify(StateArea::queue | StateArea::playback);
}

void Player::togglePlay()
{
    playing_ = !playing_;
    notify(StateArea::playback);
    startSync();
}

void Player::play()
{
    playing_ = true;
    notify(StateArea::playback);
    startSync();
}

void Player::pause()
{
    if (!playing_) return;
    playing_ = false;
    notify(StateArea::playback);
    startSync();
}

void Player::next()
{
    if (queue_.isEmpty()) return;
    const bool last = index_ >= queue_.size() - 1;
    if (last && station() && !repeat_) {
        // The station's next batch decides where to go.
        advanceAfterTopUp_ = true;
        _topUpStation();
        return;
    }
    if (!last) {
        ++index_;
        playing_ = true;
    } else if (repeat_) {
        index_ = 0;
        playing_ = true;
    } else {
        playing_ = false;
    }
    setPosition(0);
    // A one-item queue on repeat (or a track queued twice in a row) starts
    // over by opening the track again, not by a rewind, which would drop
    // what the output still holds of its end.
    if (playing_ && syncKey_ == track().key()) reopenCurrent();
    notify(StateArea::queue | StateArea::playback);
    startSync();
}

void Player::reopenCurrent()
{
    if (heldStream_ && heldStream_->trackKey == syncKey_) preloaded_ = heldStream_;
    syncKey_.reset();
}

void Player::prev()
{
    if (queue_.isEmpty()) return;
    if (position() > kRestartThreshold || index_ <= 0) {
        seek(0);
    } else {
        index_ = clampIndex(index_ - 1, queue_.size());
        setPosition(0);
    }
    notify(StateArea::queue | StateArea::playback);
    startSync();
}

void Player::toggleRepeat()
{
    repeat_ = !repeat_;
    notify(StateArea::playback);
    if (playing_) _schedulePreloadNext();
}

void Player::_shuffleRest()
{
    if (queue_.isEmpty()) return;
    if (!unshuffledOrder_) unshuffledOrder_ = queue_;
    shuffleFrom(queue_, clampIndex(index_, queue_.size()) + 1);
}

void Player::toggleShuffle()
{
    shuffle_ = !shuffle_;
    identifyQueueEntries();
    if (shuffle_) {
        unshuffledOrder_ = queue_;
        _shuffleRest();
    } else if (unshuffledOrder_) {
        const quint64 current = queue_.isEmpty() ? 0 : track().entry;
        QList<data::Track> restored = *std::exchange(unshuffledOrder_, std::nullopt);
        // What the old order does not hold was added while shuffled.
        QSet<quint64> remembered;
        for (const data::Track& item : std::as_const(restored)) remembered.insert(item.entry);
        for (const data::Track& item : std::as_const(queue_)) {
            if (!remembered.contains(item.entry)) restored.append(item);
        }
        queue_ = restored;
        index_ = std::max<qsizetype>(indexOfEntry(queue_, current), 0);
    }
    notify(StateArea::queue | StateArea::playback);
    if (playing_) _schedulePreloadNext();
}

void Player::seek(double f)
{
    scrubbing_ = false;
    const double seconds = unitShare(f) * double(track().seconds);
    setPosition(seconds);
    if (_engineOnTrack()) {
        seekEngineTo(engineTime(seconds));
    } else if (openingRun_ == syncRun_ && syncKey_ == track().key()) {
        // The open took its start before this seek; the seek follows once
        // the track has loaded.
        seekOnLoad_ = engineTime(seconds);
    } else if (_real()) {
        // Before the open, the start takes the position.
        identifyQueueEntries();
        startAskedOn_ = track().entry;
    }
}

void Player::seekEngineTo(AudioBackend::Duration position)
{
    ++seeksInFlight_;
    async::start(seekEngine(position), QStringLiteral("player: "));
}

QCoro::Task<void> Player::seekEngine(AudioBackend::Duration position)
{
    const lifetime::Guard alive(this);
    try {
        QCoro::Task<void> seeking = engine_->seek(position);
        co_await std::move(seeking);
    } catch (const std::exception&) {
        // A failed seek leaves the track where it was; the next tick shows that.
    }
    co_await alive;
    --seeksInFlight_;
}

void Player::scrub(double f)
{
    scrubbing_ = true;
    setPosition(unitShare(f) * double(track().seconds));
}

void Player::seekBy(double seconds)
{
    const qint64 duration = track().seconds;
    if (duration <= 0) return;
    seek((position() + seconds) / double(duration));
}
