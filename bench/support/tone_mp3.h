// An MP3 as people play them: 44.1 kHz stereo at 192 kbit/s, encoded at run
// time from a soft chord with a little noise, so the decoder does the work of
// music rather than of silence.
#pragma once

#include <QString>

namespace bench {

// Writes `seconds` of the chord to `path`; false when it cannot be encoded
// or written.
bool writeToneMp3(const QString& path, int seconds);

}  // namespace bench
