#include "core/prefs.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include "core/files.h"

namespace prefs {

namespace {

enum class Content { Missing, Unreadable, Invalid, Object };

Content load(const QString& path, Json* out)
{
    if (!QFileInfo::exists(path)) return Content::Missing;
    QByteArray bytes;
    try {
        bytes = files::readAll(path);
    } catch (const files::FileError&) {
        return Content::Unreadable;
    }
    try {
        // A hand-edited file may hold bytes of another encoding (a Latin-1
        // folder name): those become U+FFFD and the rest is read.
        Json value = json::parse(QString::fromUtf8(bytes).toUtf8());
        if (!value.is_object()) return Content::Invalid;
        *out = std::move(value);
        return Content::Object;
    } catch (const std::exception&) {
        return Content::Invalid;
    }
}

// A free name for an unparsable file: <path>.bad, else one with the time,
// so an earlier kept-aside file is never replaced.
QString asidePath(const QString& path)
{
    const QString plain = path + QStringLiteral(".bad");
    if (!QFileInfo::exists(plain)) return plain;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    for (int n = 0; n < 100; ++n) {
        const QString suffix = n == 0 ? QString() : QStringLiteral("-%1").arg(n);
        const QString candidate = QStringLiteral("%1.%2%3.bad").arg(path, stamp, suffix);
        if (!QFileInfo::exists(candidate)) return candidate;
    }
    return {};
}

}  // namespace

Json read(const QString& path)
{
    Json value = Json::object();
    load(path, &value);
    return value;
}

void save(const QString& path, const Json& changes)
{
    Json merged = Json::object();
    switch (load(path, &merged)) {
        case Content::Unreadable:
            qWarning().noquote() << QStringLiteral("prefs: cannot read %1; settings not written").arg(path);
            return;
        case Content::Invalid: {
            const QString aside = asidePath(path);
            if (aside.isEmpty() || !QFile::rename(path, aside)) {
                qWarning().noquote()
                    << QStringLiteral("prefs: cannot keep the unreadable %1 aside; settings not written").arg(path);
                return;
            }
            qWarning().noquote() << QStringLiteral("prefs: %1 was not a settings object; kept as %2").arg(path, aside);
            break;
        }
        case Content::Missing:
        case Content::Object: break;
    }
    for (auto it = changes.begin(); it != changes.end(); ++it) merged[it.key()] = it.value();

    const QByteArray bytes = QByteArray::fromStdString(json::dump(merged));
    try {
        files::writeWhole(path, bytes, {.ownerOnly = true});
    } catch (const files::FileError& error) {
        qWarning().noquote() << QStringLiteral("prefs: ") + error.text();
    }
}

}  // namespace prefs
