#pragma once

// The texts of the cover-flow page's tab row: the tab names of its routes,
// the four tab labels, the four empty texts and the count shown in a pill.

#include <QString>
#include <QStringList>

namespace coverflow {

// The tabs in pill order.
enum Tab { songs = 0, albums = 1, playlists = 2, artists = 3 };
inline constexpr int kTabs = 4;

// "songs", "albums", "playlists", "artists".
const QStringList& tabNames();
// The tab of a route's tab name; songs for a name outside the list.
int tabOf(const QString& name);
// The library's kind of each tab: "tracks", "albums", "playlists", "artists".
QString kindOf(int tab);

// The four tab labels and the four empty texts, in tab order.
QStringList _labels();
QStringList _empty();
// Below 1000 the number; from 1000 on the thousands, "," and the rest in
// three digits (1234 -> "1,234", 1234567 -> "1234,567").
QString _count(qint64 number);

}  // namespace coverflow
