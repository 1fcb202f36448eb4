#pragma once

// The texts of the album page that follow from the album and its tracks:
// the kind line, the title's type size, the duration summary and the footer.

#include <QList>
#include <QString>

#include "state/data.h"

class AppLocalizations;

namespace album {

// The title's type size: large for a title of fewer than ten UTF-16 units.
double titleSize(const QString& title);
// The smaller of the two title sizes, taken where the column is too short.
double smallTitleSize();

// "Album", with " · " and the year when the year is known.
QString kindLine(const AppLocalizations& l10n, qint64 year);

// The tracks' total length in minutes, halves rounded up.
qint64 totalMinutes(const QList<data::Track>& tracks);

// The release line and the copyright, each only when there is one, one per line.
QString _footer(const AppLocalizations& l10n, const data::Album& album);

}  // namespace album
