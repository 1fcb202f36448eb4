/*
 * Turns a track's artists and album into link segments and joins groups of them with separators
 * that are plain segments of their own.
 */
#include "ui/links.h"

#include "state/app_state.h"

namespace links {

QList<LinkSegment> artistLinks(const AppState& state, const data::Track& track)
{
    // The joined artist text stands in when the record is absent or lists no artists, and it
    // carries no route.
    if (!track.track || track.track->artists.isEmpty()) {
        // No names at all is an empty group, which joins without a separator.
        if (track.artists.isEmpty()) return {};
        return {LinkSegment{std::nullopt, track.artists}};
    }
    QList<LinkSegment> segments;
    for (const Artist& artist : track.track->artists)
        segments << LinkSegment{state.artistRouteFor(track.track->source, artist.id), artist.name};
    return segments;
}

QList<LinkSegment> albumLinks(const AppState& state, const data::Track& track)
{
    if (track.album.isEmpty()) return {};
    return {LinkSegment{state.albumRouteOf(track), track.album}};
}

QList<LinkSegment> joinLinks(const QList<QList<LinkSegment>>& groups)
{
    QList<LinkSegment> line;
    for (const QList<LinkSegment>& group : groups) {
        // Skipping empty groups avoids stray separators: artists A and B, an empty group and an
        // album give five segments, two of them separators.
        if (group.isEmpty()) continue;
        if (!line.isEmpty()) line << LinkSegment{std::nullopt, QStringLiteral("\uFF0C")};
        for (int i = 0; i < group.size(); ++i) {
            if (i > 0) line << LinkSegment{std::nullopt, QStringLiteral(", ")};
            line << group[i];
        }
    }
    return line;
}

QList<LinkSegment> artistLine(const AppState& state, const data::Track& track)
{
    return joinLinks({artistLinks(state, track)});
}

}  // namespace links
