#pragma once

// What the search page remembers for the life of the process, never saved:
// the raw text of the field at the last search (shared by every source) and
// the results tab last chosen.

#include <QString>

namespace search {

// The field's raw text at the last search; "" at start.
QString& _query();

// The results tab: 0 overview, 1 songs, 2 albums, 3 artists, 4 playlists.
int rememberedTab();
void setRememberedTab(int tab);

// The last request for the search field's focus a page has answered (the
// state's counter), so that a page made for the request still answers it.
qint64& answeredFocus();

}  // namespace search
