#pragma once

#include <QString>
#include <QUrl>

namespace platform {

// Hands web addresses and folders to the desktop (browser, file manager).
// Callers check what they pass: sys::openExternal and sys::openExternalFolder
// are the only users.
class ExternalOpener {
public:
    virtual ~ExternalOpener() = default;
    // An http or https address.
    virtual bool openWebAddress(const QUrl& address) = 0;
    // An existing folder, given as an absolute path.
    virtual bool openFolder(const QString& absolutePath) = 0;
};

// The opener in use. The desktop's (platform/desktop_opener.h) needs the
// graphical stack that core does without, so the program installs it at
// start; until one is installed nothing is opened.
ExternalOpener* externalOpener();
void setExternalOpener(ExternalOpener* opener);

}  // namespace platform
