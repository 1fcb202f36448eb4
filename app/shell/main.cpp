#include "shell/main.h"

#include <QDir>
#include <QSysInfo>

#include "core/log.h"
#include "core/system.h"
#include "core/version.h"
#include "music/mpv_player.h"
#include "net/http_client.h"
#include "net/proxy.h"
#include "platform/desktop_opener.h"
#include "shell/melvanto.h"
#include "shell/ui_engine.h"

namespace app {

namespace {

// "linux" and the distribution and kernel, the way the first log line names
// the operating system.
QString operatingSystemText()
{
    return QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::prettyProductName() + QLatin1Char(' ') +
           QSysInfo::kernelVersion();
}

}  // namespace

void main(const QList<QByteArray>& args)
{
    Q_UNUSED(args);

    AppLog::init(QDir(sys::supportDir()).filePath(QStringLiteral("logs")));
    AppLog::captureErrors();
    AppLog::write(AppLog::Level::Info, QStringLiteral("Melvanto ") + version::appVersion() + QStringLiteral(" 启动（") +
                                           operatingSystemText() + QStringLiteral("）"));

    net::installHttpOverrides(net::systemProxy());
    platform::setExternalOpener(&platform::desktopOpener());

    MpvPlayer::prepareProcess();

    // Date formatting needs no loading: Qt carries every locale's data.

    runApp(new Melvanto);
}

}  // namespace app
