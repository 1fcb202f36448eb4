/*
 * Derives the program's base folders from environment variables, and checks web addresses and
 * folders before handing them to the platform's opener.
 */
#include "core/system.h"

#include <QFileInfo>
#include <QUrl>

#include "core/errors.h"
#include "core/external_opener.h"

namespace sys {

namespace {

// An empty base leaves the name relative, so without APPDATA and a home supportDir() is just
// "Melvanto". "/home/u" gives "/home/u/Melvanto", and "/" gives "/Melvanto" with no doubled slash.
QString joinPath(const QString& base, const QString& name)
{
    if (base.isEmpty()) return name;
    return base.endsWith(u'/') ? base + name : base + u'/' + name;
}

}  // namespace

QString homeDir()
{
    for (const char* name : {"HOME", "USERPROFILE"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty()) return value;
    }
    return {};
}

QString supportDir()
{
    const QString appData = qEnvironmentVariable("APPDATA");
    return joinPath(appData.isEmpty() ? homeDir() : appData, QStringLiteral("Melvanto"));
}

bool openExternal(const QString& webAddress)
{
    const QUrl address(webAddress.trimmed(), QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty()) return false;
    if (address.scheme() != u"http" && address.scheme() != u"https") return false;
    platform::ExternalOpener* opener = platform::externalOpener();
    return opener && opener->openWebAddress(address);
}

bool openExternalFolder(const QString& folder)
{
    if (folder.isEmpty()) return false;
    const QFileInfo info(folder);
    if (!info.isDir()) return false;
    platform::ExternalOpener* opener = platform::externalOpener();
    return opener && opener->openFolder(info.absoluteFilePath());
}

QCoro::Task<Json> webSignIn(Json options)
{
    // The co_return after it is never reached but makes this a coroutine, so the error surfaces
    // when the task is awaited, not at the call.
    throw StateError(QStringLiteral("webSignIn is only available on macOS for now"));
    co_return Json();
}

}  // namespace sys
