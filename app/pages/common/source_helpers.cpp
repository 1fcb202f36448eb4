/*
 * Small helpers for pages of one source: a notice widget, a lookup forwarded to the state's
 * sources, and a conversion of result tracks into view tracks.
 */
#include "pages/common/source_helpers.h"

#include "l10n/l10n.h"
#include "pages/common/notice.h"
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
    // One view track comes out per input track, so the final size is known and appending needs no
    // regrowth.
    result.reserve(tracks.size());
    // Not through a conditional: its two kinds of operand would copy every track.
    for (const Track& track : tracks) {
        if (track.source.isEmpty())
            result << data::Track::of(track.withSource(sourceId));
        else
            result << data::Track::of(track);
    }
    return result;
}

}  // namespace remote
