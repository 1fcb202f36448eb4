#include <QCoroFuture>

#include "core/async.h"
#include "core/lifetime.h"
#include "core/step_probe.h"
#include "core/toast.h"
#include "l10n/l10n.h"
#include "plugin/off_loop.h"
#include "state/app_state.h"

// The hearts of tracks: asked once per track from sources that can tell, and
// flipped at once by the user, with the source's answer keeping or undoing it.

namespace {

// Lists longer than this are looked over on a worker thread: the keys of a
// hundred thousand tracks take the main loop longer than a frame.
constexpr qsizetype kLikeChecksOnTheSpot = 2000;
constexpr qsizetype kLikeMarksPerTurn = 5000;

// The tracks to ask about, per source: track id -> key.
struct LikeAsk {
    QStringList sourceIds;
    QHash<QString, QMap<QString, QString>> keysById;
};

// Every track of the list that has a source id, once each.
LikeAsk likeAskOf(const QList<data::Track>& tracks)
{
    LikeAsk ask;
    for (const data::Track& t : tracks) {
        if (!t.track || t.track->id.isEmpty()) continue;
        const QString& sourceId = t.track->source;
        if (!ask.keysById.contains(sourceId)) ask.sourceIds << sourceId;
        ask.keysById[sourceId].insert(t.track->id, t.key());
    }
    return ask;
}

}  // namespace

void AppState::checkLiked(const QList<data::Track>& tracks)
{
    async::start(askUnchecked(tracks), QStringLiteral("likes: "));
}

QCoro::Task<void> AppState::askUnchecked(QList<data::Track> tracks)
{
    const lifetime::Guard alive(this, &AppState::disposed);
    LikeAsk ask;
    if (tracks.size() > kLikeChecksOnTheSpot) {
        QFuture<plugin::WorkOutcome<LikeAsk>> making = plugin::offMainLoop([tracks = std::move(tracks)] {
            probe::step("likes: keys");
            return likeAskOf(tracks);
        });
        ask = (co_await making).take();
        co_await alive;
    } else {
        ask = likeAskOf(tracks);
    }
    // Only the marks are made here, on the main loop, so that a key is asked
    // once however many lists bring it at the same time; a few thousand a
    // turn, so that the window keeps answering.
    QStringList sourceIds;
    qsizetype marked = 0;
    for (const QString& sourceId : std::as_const(ask.sourceIds)) {
        QMap<QString, QString>& keys = ask.keysById[sourceId];
        QMap<QString, QString> unchecked;
        for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
            if (++marked % kLikeMarksPerTurn == 0) {
                co_await likeTurns_.sleepFor(std::chrono::milliseconds(0));
                co_await alive;
            }
            if (likeChecked_.contains(*it)) continue;
            likeChecked_.insert(*it);
            unchecked.insert(unchecked.cend(), it.key(), *it);
        }
        if (!unchecked.isEmpty()) sourceIds << sourceId;
        keys = std::move(unchecked);
    }
    if (sourceIds.isEmpty()) co_return;
    QCoro::Task<void> asking = askLiked(std::move(sourceIds), std::move(ask.keysById));
    co_await std::move(asking);
}

QCoro::Task<void> AppState::askLiked(QStringList sourceIds, QHash<QString, QMap<QString, QString>> keysById)
{
    const lifetime::Guard alive(this, &AppState::disposed);
    for (const QString& sourceId : std::as_const(sourceIds)) {
        co_await alive;
        // Keys of a source that cannot tell stay checked.
        const std::shared_ptr<Source> source = sources_.get(sourceId);
        if (!source || !source->can(QStringLiteral("isLiked"))) continue;
        const QMap<QString, QString>& keys = keysById[sourceId];
        try {
            QCoro::Task<QMap<QString, bool>> ask = source->isLiked(keys.keys());
            const QMap<QString, bool> answer = co_await std::move(ask);
            co_await alive;
            for (auto it = answer.cbegin(); it != answer.cend(); ++it) {
                const auto key = keys.constFind(it.key());
                if (key == keys.cend()) continue;
                if (it.value())
                    liked_.insert(*key);
                else
                    liked_.remove(*key);
            }
            notifyListeners(StateArea::likes);
        } catch (const std::exception&) {
            // Asked again the next time one of them is met.
            if (!alive) co_return;
            for (const QString& key : keys) likeChecked_.remove(key);
        }
    }
}

void AppState::toggleLike(std::optional<data::Track> t)
{
    const data::Track target = t ? *t : track();
    const QString key = target.key();
    if (likeInFlight_.contains(key)) return;
    const bool on = !liked_.contains(key);
    if (on)
        liked_.insert(key);
    else
        liked_.remove(key);
    notifyListeners(StateArea::likes);
    // Without a source that keeps likes the heart lasts for this run only.
    if (!target.track) return;
    const std::shared_ptr<Source> source = sources_.get(target.track->source);
    if (!source || !source->can(QStringLiteral("like"))) return;
    likeInFlight_.insert(key);
    async::start(like(source, target, on), QStringLiteral("likes: "));
}

void AppState::setLiked(const QString& key, bool on)
{
    if (on)
        liked_.insert(key);
    else
        liked_.remove(key);
    notifyListeners(StateArea::likes);
}

QCoro::Task<void> AppState::like(std::shared_ptr<Source> source, data::Track t, bool on)
{
    const lifetime::Guard alive(this, &AppState::disposed);
    const QString key = t.key();
    std::exception_ptr error;
    try {
        QCoro::Task<void> call = source->like(t.track->id, on);
        co_await std::move(call);
    } catch (...) {
        error = std::current_exception();
    }
    co_await alive;
    likeInFlight_.remove(key);
    if (!error) {
        likeChecked_.insert(key);
        _libraryTrack(source, t, on);
        co_return;
    }
    if (on)
        liked_.remove(key);
    else
        liked_.insert(key);
    notifyListeners(StateArea::likes);
    const auto& l = l10n::L();
    misc::showToast(_why(error, on ? l.toastLikeFailed() : l.toastUnlikeFailed()));
}
