/*
 * Offers tracks similar to a given one, for display and for playing. similarTo answers at once
 * from the cache or starts loadSimilar in the background, whose closing notification makes views
 * ask again. similarViews_, similarLoading_ and similarFailed_ are keyed by track and keep
 * repeated calls from converting or loading the same thing twice. playSimilar is separate: it
 * awaits the answer itself and reports a failure as a toast.
 */
#include "core/async.h"
#include "core/lifetime.h"
#include "core/toast.h"
#include "l10n/l10n.h"
#include "state/app_state.h"

// Similar tracks of a track: shown from the data cache, loaded once per track
// (a failure is remembered for the run), and played after the track.

namespace {

const QString kSimilar = QStringLiteral("similar");

QList<data::Track> viewTracks(const QString& sourceId, const QList<Track>& answer)
{
    QList<data::Track> tracks;
    for (const Track& t : answer) {
        // Unavailable tracks are skipped, so a non-empty answer can still give an empty list.
        if (!t.unavailable) tracks << data::Track::of(t.withSource(sourceId));
    }
    return tracks;
}

}  // namespace

QString AppState::_why(const std::exception_ptr& error, const QString& fallback)
{
    // An exception_ptr can be examined only by throwing it again. A SourceError without a message
    // falls through to the fallback, like errors of other types.
    try {
        std::rethrow_exception(error);
    } catch (const SourceError& e) {
        if (!e.message().isEmpty()) return e.message();
    } catch (...) {}
    return fallback;
}

bool AppState::canSimilar() const
{
    const data::Track t = track();
    return t.track && sourceCan(t.track->source, kSimilar);
}

// Null means a load is under way; an empty list means there is nothing to show, because the source
// cannot do it, the load failed or the answer held no playable track. Callers have to tell the two
// apart.
SimilarTracks AppState::similarTo(const data::Track& t)
{
    static const SimilarTracks none = std::make_shared<const QList<data::Track>>();
    if (!t.track || !sourceCan(t.track->source, kSimilar)) return none;
    const QString key = t.key();
    const DataReq<QList<Track>> request = DataReq<>::similar(t.track->source, t.track->id);
    if (const std::optional<QList<Track>> answer = peekData(request)) {
        const auto known = similarViews_.constFind(key);
        // While the cached answer stays equal, the same list object is returned, so the conversion
        // is not repeated on each call. A different answer replaces the view.
        if (known != similarViews_.constEnd() && known->answer == *answer) return known->tracks;
        SimilarView view{*answer, std::make_shared<const QList<data::Track>>(viewTracks(t.track->source, *answer))};
        similarViews_.insert(key, view);
        return view.tracks;
    }
    // Looked at after the cache, so an answer that is there wins over a remembered failure.
    if (similarFailed_.contains(key)) return none;
    if (!similarLoading_.contains(key)) {
        // Marked before the start, so calls made while the load runs do not start another.
        similarLoading_.insert(key);
        async::start(loadSimilar(request, key), QStringLiteral("similar: "));
    }
    return nullptr;
}

QCoro::Task<void> AppState::loadSimilar(DataReq<QList<Track>> request, QString key)
{
    const lifetime::Guard alive(this, &AppState::disposed);
    bool failed = false;
    try {
        QCoro::Task<QList<Track>> load = loadData(std::move(request));
        // The result is not used here; similarTo picks it up through peekData.
        co_await std::move(load);
    } catch (const std::exception&) {
        failed = true;
    }
    // The state may have been disposed during the load, so the guard comes before the members
    // below.
    co_await alive;
    // Recorded before the notification: a view that asks again would otherwise find neither an
    // answer nor a failure and start the same load over and over.
    if (failed) similarFailed_.insert(key);
    similarLoading_.remove(key);
    notifyListeners(StateArea::data);
}

QCoro::Task<void> AppState::playSimilar(data::Track t)
{
    if (!t.track || !sources_.get(t.track->source)) co_return;
    const lifetime::Guard alive(this, &AppState::disposed);
    try {
        QCoro::Task<QList<Track>> load = getData(DataReq<>::similar(t.track->source, t.track->id));
        const QList<Track> answer = co_await std::move(load);
        co_await alive;
        const QList<data::Track> tracks = viewTracks(t.track->source, answer);
        if (tracks.isEmpty()) {
            misc::showToast(l10n::L().toastNoSimilarFound());
            co_return;
        }
        // The track itself leads: for t with similar tracks a and b the list is t, a, b.
        playList(QList<data::Track>{t} + tracks, QString(), l10n::L().toastSimilarQueueName(t.name));
    } catch (...) {
        if (alive) misc::showToast(_why(std::current_exception(), l10n::L().toastFindSimilarFailed()));
    }
}
