#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "core/async.h"
#include "core/lifetime.h"
#include "l10n/l10n.h"
#include "state/app_state.h"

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

data::Track AppState::newQueueEntry(data::Track t)
{
    t.entry = ++lastQueueEntry_;
    return t;
}

void AppState::identifyQueueEntries()
{
    for (data::Track& item : queue) {
        if (item.entry == 0) item.entry = ++lastQueueEntry_;
    }
}

qsizetype AppState::indexOfEntry(const QList<data::Track>& list, quint64 entry) const
{
    const auto found =
        std::find_if(list.cbegin(), list.cend(), [entry](const data::Track& item) { return item.entry == entry; });
    return found == list.cend() ? -1 : found - list.cbegin();
}

data::Track AppState::track() const
{
    if (queue.isEmpty()) return {};
    return queue.at(clampIndex(index, queue.size()));
}

bool AppState::hasQueue() const
{
    return std::any_of(queue.cbegin(), queue.cend(), [](const data::Track& t) { return t.track.has_value(); });
}

QList<data::Track> AppState::upNext() const
{
    if (!hasQueue()) return {};
    return queue.mid(clampIndex(index, queue.size()) + 1);
}

double AppState::progress() const
{
    const qint64 duration = track().seconds;
    if (duration == 0) return 0.0;
    return unitShare(position() / double(duration));
}

QString AppState::queueName() const { return from == QLatin1String("library") ? l10n::L().navLibrary() : name; }

std::optional<QString> AppState::queueFromRoute() const
{
    static const QString album = QStringLiteral("album:");
    static const QString playlist = QStringLiteral("playlist:");
    if (from.startsWith(album) && from.size() > album.size()) return albumRoute(from.mid(album.size()));
    if (from.startsWith(playlist)) {
        const QString rest = from.mid(playlist.size());
        const qsizetype slash = rest.indexOf(u'/');
        if (slash >= 1) return remoteRoute(QStringLiteral("playlist"), rest.left(slash), rest.mid(slash + 1));
    }
    return std::nullopt;
}

void AppState::startSync() { async::start(_sync(), QStringLiteral("play: ")); }

void AppState::playTrack(const data::Track& t)
{
    checkLiked({t});
    const QString key = t.key();
    const auto queued =
        std::find_if(queue.cbegin(), queue.cend(), [&key](const data::Track& item) { return item.key() == key; });
    if (queued != queue.cend()) {
        index = queued - queue.cbegin();
    } else if (queue.isEmpty()) {
        queue = {newQueueEntry(t)};
        index = 0;
    } else {
        index = clampIndex(index, queue.size()) + 1;
        queue.insert(index, newQueueEntry(t));
    }
    setPosition(0);
    playing = true;
    notifyListeners();
    startSync();
}

void AppState::playList(const QList<data::Track>& tracks, const QString& origin, const QString& title,
                        std::optional<bool> shuffled, qint64 start)
{
    if (tracks.isEmpty()) return;
    from = origin;
    name = title;
    // Built apart first: `tracks` may be the queue itself.
    QList<data::Track> entries;
    entries.reserve(tracks.size());
    for (const data::Track& t : tracks) entries.append(newQueueEntry(t));
    queue = std::move(entries);
    checkLiked(queue);
    index = clampIndex(start, queue.size());
    unshuffledOrder.reset();
    if (shuffled) shuffle = *shuffled;
    if (shuffled == true) {
        unshuffledOrder = queue;
        const qsizetype first = qsizetype(QRandomGenerator::global()->bounded(quint64(queue.size())));
        queue.move(first, 0);
        shuffleFrom(queue, 1);
        index = 0;
    } else if (!shuffled && shuffle) {
        _shuffleRest();
    }
    setPosition(0);
    playing = true;
    notifyListeners();
    startSync();
}

void AppState::playQueueAt(qint64 i)
{
    if (queue.isEmpty()) return;
    index = clampIndex(i, queue.size());
    setPosition(0);
    playing = true;
    notifyListeners();
    startSync();
}

void AppState::addToQueue(const data::Track& t)
{
    queue.append(newQueueEntry(t));
    notifyListeners();
    if (playing) _schedulePreloadNext();
}

void AppState::addNext(const data::Track& t)
{
    if (queue.isEmpty()) {
        queue = {newQueueEntry(t)};
        index = 0;
    } else {
        queue.insert(clampIndex(index, queue.size()) + 1, newQueueEntry(t));
    }
    notifyListeners();
    if (playing) _schedulePreloadNext();
}

void AppState::removeQueueAt(qint64 i)
{
    if (i < 0 || i >= queue.size()) return;
    if (queue.size() == 1) {
        clearQueue();
        return;
    }
    identifyQueueEntries();
    const bool wasCurrent = i == index;
    const data::Track removed = queue.takeAt(i);
    if (unshuffledOrder) {
        const qsizetype remembered = indexOfEntry(*unshuffledOrder, removed.entry);
        if (remembered >= 0) unshuffledOrder->removeAt(remembered);
    }
    if (i < index)
        --index;
    else if (index >= queue.size())
        index = queue.size() - 1;
    if (wasCurrent) {
        setPosition(0);
        notifyListeners();
        startSync();
    } else {
        notifyListeners();
        if (playing) _schedulePreloadNext();
    }
}

void AppState::clearQueue()
{
    queue.clear();
    index = 0;
    setPosition(0);
    playing = false;
    from.clear();
    name.clear();
    unshuffledOrder.reset();
    _stopEngine();
    playerSaveTimer.stop();
    lastPlayerJson.clear();
    QFile::remove(_playerPath());
    notifyListeners();
}

void AppState::togglePlay()
{
    playing = !playing;
    notifyListeners();
    startSync();
}

void AppState::play()
{
    playing = true;
    notifyListeners();
    startSync();
}

void AppState::pause()
{
    if (!playing) return;
    playing = false;
    notifyListeners();
    startSync();
}

void AppState::next()
{
    if (queue.isEmpty()) return;
    const bool last = index >= queue.size() - 1;
    if (last && station() && !repeat) {
        // The station's next batch decides where to go.
        advanceAfterTopUp = true;
        _topUpStation();
        return;
    }
    if (!last) {
        ++index;
        playing = true;
    } else if (repeat) {
        index = 0;
        playing = true;
    } else {
        playing = false;
    }
    setPosition(0);
    notifyListeners();
    startSync();
}

void AppState::prev()
{
    if (queue.isEmpty()) return;
    if (position() > kRestartThreshold || index <= 0) {
        seek(0);
    } else {
        index = clampIndex(index - 1, queue.size());
        setPosition(0);
    }
    notifyListeners();
    startSync();
}

void AppState::toggleRepeat()
{
    repeat = !repeat;
    notifyListeners();
    if (playing) _schedulePreloadNext();
}

void AppState::_shuffleRest()
{
    if (queue.isEmpty()) return;
    if (!unshuffledOrder) unshuffledOrder = queue;
    shuffleFrom(queue, clampIndex(index, queue.size()) + 1);
}

void AppState::toggleShuffle()
{
    shuffle = !shuffle;
    identifyQueueEntries();
    if (shuffle) {
        unshuffledOrder = queue;
        _shuffleRest();
    } else if (unshuffledOrder) {
        const quint64 current = queue.isEmpty() ? 0 : track().entry;
        QList<data::Track> restored = *std::exchange(unshuffledOrder, std::nullopt);
        // What the old order does not hold was added while shuffled.
        QSet<quint64> remembered;
        for (const data::Track& item : std::as_const(restored)) remembered.insert(item.entry);
        for (const data::Track& item : std::as_const(queue)) {
            if (!remembered.contains(item.entry)) restored.append(item);
        }
        queue = restored;
        index = std::max<qsizetype>(indexOfEntry(queue, current), 0);
    }
    notifyListeners();
    if (playing) _schedulePreloadNext();
}

void AppState::seek(double f)
{
    scrubbing = false;
    const double seconds = unitShare(f) * double(track().seconds);
    setPosition(seconds);
    if (!_engineOnTrack()) return;
    ++seeksInFlight;
    async::start(seekEngine(engineTime(seconds)), QStringLiteral("player: "));
}

QCoro::Task<void> AppState::seekEngine(AudioBackend::Duration position)
{
    const lifetime::Guard alive(this);
    try {
        co_await engine->seek(position);
    } catch (const std::exception&) {
        // A failed seek leaves the track where it was; the next tick shows that.
    }
    co_await alive;
    --seeksInFlight;
}

void AppState::scrub(double f)
{
    scrubbing = true;
    setPosition(unitShare(f) * double(track().seconds));
}

void AppState::seekBy(double seconds)
{
    const qint64 duration = track().seconds;
    if (duration <= 0) return;
    seek((position() + seconds) / double(duration));
}

void AppState::update(const std::function<void()>& change)
{
    change();
    notifyListeners();
}
