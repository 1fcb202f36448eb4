#pragma once

#include <QList>

#include "music/local/local_entry.h"

namespace local {

// Makes the entries' fresh texts and artist lists anew, those nothing else
// holds yet, and keeps one copy of each distinct album, artist and cover text.
// The scan's reading threads made them among the short-lived buffers of the
// tag reading, and a library keeps them for as long as the files stay
// unchanged: there they would keep the pages of those buffers resident long
// after they were freed. Their characters are first set aside in one buffer
// and the texts dropped, so the copies are made in one run, in the room the
// readers left, rather than between the texts still held. Texts shared with
// the library before (files unchanged since) stay shared.
void keepEntryTexts(QList<LocalEntry>& entries);

}  // namespace local
