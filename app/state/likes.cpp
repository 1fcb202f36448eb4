#include "core/async.h"
#include "core/lifetime.h"
#include "core/toast.h"
#include "l10n/l10n.h"
#include "state/app_state.h"

// The hearts of tracks: asked once per track from sources that can tell, and
// flipped at once by the user, with the source's answer keeping or undoing it.

void AppState::checkLiked(const QList<data::Track>& tracks)
{
    QStringList sourceIds;
    QHash<QString, QMap<QString, QString>> keysById;  // per source: track id -> key
    for (const data::Track& t : tracks) {
        if (!t.track || t.track->id.isEmpty()) continue;
        const QString key = t.key();
        if (likeChecked_.contains(key)) continue;
        likeChecked_.insert(key);
        const QString& sourceId = t.track->source;
        if (!keysById.contains(sourceId)) sourceIds << sourceId;
        keysById[sourceId].insert(t.track->id, key);
    }
    if (sourceIds.isEmpty()) return;
    async::start(askLiked(sourceIds, keysById), QStringLiteral("likes: "));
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
