#pragma once

// The artist page's data from a source's artist record: the discography
// sorted newest first and split into albums and singles/EPs, the release
// cards with their texts and play action, the similar artists' routes and
// the follow action when the source can follow artists.

#include <QString>
#include <memory>

#include "music/models.h"
#include "pages/artist/artist_data.h"

class AppLocalizations;
class Source;

namespace remote {

artist::ArtistData _artistData(const AppLocalizations& l10n, const std::shared_ptr<Source>& source,
                               const ArtistPage& page);
// The same with the artist's tracks already converted for the queue.
artist::ArtistData _artistData(const AppLocalizations& l10n, const std::shared_ptr<Source>& source,
                               const ArtistPage& page, QList<data::Track> hotTracks);
// The release card of an album of the source.
artist::ArtistDisc _discCard(const AppLocalizations& l10n, const std::shared_ptr<Source>& source, const Album& album);
// "Single", "EP", "Compilation", else "Album" (the kind text is matched exactly).
QString _discKind(const AppLocalizations& l10n, const QString& kind);
// "2021-3-4" for a full date, the year alone for a year or a year and month,
// "" when there is no leading year.
QString _localDate(const AppLocalizations& l10n, const QString& released);

}  // namespace remote
