#pragma once

#include <QUrl>
#include <chrono>

#include "plugin/package_unpack.h"

namespace plugin {

// Where the code host lives and how long and large the installer's downloads
// may be. Tests point the two addresses at servers of their own.
struct InstallerSettings {
    QUrl webBase{QStringLiteral("https://github.com")};      // its host is also taken with "www."
    QUrl apiBase{QStringLiteral("https://api.github.com")};  // requests here ask for the API's JSON
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds headTimeout{30000};   // the response's status and headers
    std::chrono::milliseconds chunkTimeout{60000};  // a pause inside a response body
    qint64 maxDownloadBytes = qint64(50) * 1024 * 1024;
    UnpackLimits unpack;
};

}  // namespace plugin
