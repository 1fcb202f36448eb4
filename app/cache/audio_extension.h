#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// How a downloaded stream is judged and named by the audio disk cache.
namespace audio_cache {

// The media type of a Content-Type value: lower case, parameters dropped.
QString mimeTypeOf(const QByteArray& contentType);

// Error pages, text and JSON answers and HLS/DASH playlists: never stored.
bool isUnsupportedMime(const QString& mime);

// The audio file's extension: the stream's type when it looks like one, else
// the extension of the URL's path, else one derived from the MIME type
// ("audio" when the type is not a known audio type).
QString extensionFor(const QString& streamType, const QUrl& url, const QString& mime);

}  // namespace audio_cache
