#include <QDesktopServices>

#include "platform/desktop_opener.h"

namespace platform {

namespace {

// The desktop's own handlers (xdg-open and friends) start detached; no
// command line is ever built from the text.
class DesktopServicesOpener : public ExternalOpener {
public:
    bool openWebAddress(const QUrl& address) override { return QDesktopServices::openUrl(address); }
    bool openFolder(const QString& absolutePath) override
    {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(absolutePath));
    }
};

}  // namespace

ExternalOpener& desktopOpener()
{
    static DesktopServicesOpener opener;
    return opener;
}

}  // namespace platform
