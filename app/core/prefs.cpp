#include "core/prefs.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include "core/files.h"
#include "core/settings_limits.h"
#include "core/settings_text.h"
#include "core/step_probe.h"

namespace prefs {

namespace {

// What reading the file found: no file, one that cannot be read, its text.
enum class Content { Missing, Unreadable, Text };

// The file's bytes, as UTF-8: a hand-edited file may hold bytes of another
// encoding (a Latin-1 folder name), which become U+FFFD.
Content readText(const QString& path, QByteArray* out)
{
    probe::step("prefs: read");
    if (!QFileInfo::exists(path)) return Content::Missing;
    try {
        *out = files::readAll(path, files::kSettingsReadLimit);
    } catch (const files::FileError&) {
        return Content::Unreadable;
    }
    if (!QByteArrayView(*out).isValidUtf8()) *out = QString::fromUtf8(*out).toUtf8();
    return Content::Text;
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

Json read(const QString& path) { return readFile(path).values; }

Read readFile(const QString& path)
{
    QByteArray text;
    switch (readText(path, &text)) {
        case Content::Missing: return {};
        case Content::Unreadable: return {.unreadable = true};
        case Content::Text: break;
    }
    return {settings_text::keptOfText(text).value_or(Json::object())};
}

void save(const QString& path, const Json& changes) { write(path, changes); }

Written write(const QString& path, const Json& changes)
{
    probe::step("prefs: write");
    QByteArray text;
    switch (readText(path, &text)) {
        case Content::Unreadable:
            qWarning().noquote() << QStringLiteral("prefs: cannot read %1; settings not written").arg(path);
            return {};
        case Content::Missing: text = "{}"; break;
        case Content::Text: break;
    }
    // Merged as text: what the program does not keep is carried on without
    // being built.
    std::optional<QByteArray> merged = settings_text::merged(text, changes);
    if (!merged) {
        const QString aside = asidePath(path);
        if (aside.isEmpty() || !QFile::rename(path, aside)) {
            qWarning().noquote()
                << QStringLiteral("prefs: cannot keep the unreadable %1 aside; settings not written").arg(path);
            return {};
        }
        qWarning().noquote() << QStringLiteral("prefs: %1 was not a settings object; kept as %2").arg(path, aside);
        merged = settings_text::merged("{}", changes);
    }
    try {
        files::writeWhole(path, *merged, {.ownerOnly = true});
    } catch (const files::FileError& error) {
        qWarning().noquote() << QStringLiteral("prefs: ") + error.text();
        return {};
    }
    return {true, settings_text::keptOfText(*merged).value_or(Json::object())};
}

}  // namespace prefs
