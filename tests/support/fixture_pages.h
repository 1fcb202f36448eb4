#pragma once

#include <QString>
#include <QStringList>

#include "core/json.h"
#include "support/fixture_catalogue.h"

// The browse pages, the account and profile, the hot searches, the stations
// and the track menu of the view fixture's source, as raw answers.
namespace view_fixture {

// The home page: one section of every style the home views draw ("modes",
// "shelf" twice, "songs", "charts", "grid" with and without a title), one
// of a style they do not know ("list") and one empty section.
Json homePage(const Catalogue& c);
// The layout entries the home page's sections give, in page order.
QStringList homeLayout();

// The discover pages: every page has the same tabs (one of them, "focus",
// opens a page without sections) and filter rows (one empty row, one choice
// with groups). The tab or choice whose page is `page` is selected; "" is
// the first tab's page.
Json browsePage(const Catalogue& c, const QString& page);

Json account(const Catalogue& c);
Json profile(const Catalogue& c);
Json hotSearches();
Json trackMenu();

// Station ids of the home page's modes.
inline const QString kDailyStation = QStringLiteral("st-daily");
inline const QString kStarStation = QStringLiteral("st-hoshi");
// A station's next tracks ("tracks" and "more"); an unknown station has none.
Json stationPage(const Catalogue& c, const QString& stationId);

// The liked tracks, the recently played ones and a track's similar tracks.
QStringList likedIds(const Catalogue& c);
QStringList recentIds(const Catalogue& c);
QStringList similarIds(const Catalogue& c, const QString& trackId);

}  // namespace view_fixture
