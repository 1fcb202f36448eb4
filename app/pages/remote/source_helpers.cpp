/*
 * Small helpers the remote pages share: the notice for a missing plug-in, the source lookup, and
 * the conversion of a source's tracks for the queue.
 */
#include "pages/remote/source_helpers.h"

#include "l10n/l10n.h"
#include "pages/remote/notice.h"
#include "state/app_state.h"

namespace remote {

Notice* _missing(const QString& sourceId, QWidget* parent)
{
    return new Notice(l10n::L().remotePluginMissing(sourceId), std::nullopt, {}, parent);
}

std::shared_ptr<Source> _src(const AppState& state, const QString& sourceId) { return state.sources().get(sourceId); }

QList<data::Track> _tracks(const QList<Track>& tracks, const QString& sourceId)
{
    QList<data::Track> result;
    result.reserve(tracks.size());
    // A track that names its own source keeps it; only one with an empty source takes sourceId.
    for (const Track& track : tracks)
        result << data::Track::of(track.source.isEmpty() ? track.withSource(sourceId) : track);
    return result;
}

}  // namespace remote
