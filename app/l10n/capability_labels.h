#pragma once

// The labels under which a plug-in's exported operations are listed as its
// capabilities.

#include <QSet>
#include <QString>
#include <QStringList>

#include "l10n/app_localizations.h"

namespace l10n {

// The label of the capability group that a plug-in operation belongs to
// ("like" -> Favorites, "stream" -> Play); empty for an operation that no
// group lists.
QString capabilityLabel(const QString& operation, const AppLocalizations& table);

// One label per capability group of which at least one operation is in
// `operations`, in the groups' fixed order: sign-in, home, explore, library,
// search, suggestions, play, lyrics, playlists, playlist editing, favorites,
// albums, artists, radio, similar, history, comments, profile, dislike and
// track menu.
QStringList capabilityLabels(const QSet<QString>& operations, const AppLocalizations& table);

}  // namespace l10n
