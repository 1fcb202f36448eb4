#include "ui/fonts.h"

#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPixmapCache>
#include <QResource>
#include <QWidget>
#include <future>

#include "core/log.h"
#include "ui/font_coverage.h"
#include "ui/theme.h"

namespace theme {

namespace {

bool registered()
{
    const QStringList families = QFontDatabase::families();
    for (F role : {F::body, F::semi, F::wide})
        if (!families.contains(familyOf(role))) return false;
    return true;
}

// The font file as it lies in the library: the fonts are stored
// uncompressed, so the font database reads them in place instead of holding
// a copy of each on the heap.
QByteArray resourceBytes(const QString& path)
{
    const QResource resource(path);
    if (resource.compressionAlgorithm() != QResource::NoCompression) return resource.uncompressedData();
    return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size()));
}

void registerFonts()
{
    if (registered()) return;
    const QDir dir(QStringLiteral(":/melvanto/fonts"));
    for (const QString& name : dir.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name)) {
        if (QFontDatabase::addApplicationFontFromData(resourceBytes(dir.filePath(name))) < 0)
            AppLog::write(AppLog::Level::Warning, QStringLiteral("fonts: could not load ") + name);
    }
}

// The registration startLoadingFonts began, until loadFonts takes it.
std::future<void>& pendingRegistration()
{
    static std::future<void> pending;
    return pending;
}

}  // namespace

void startLoadingFonts()
{
    std::future<void>& pending = pendingRegistration();
    if (!pending.valid()) pending = std::async(std::launch::async, registerFonts);
}

void waitForFonts()
{
    std::future<void>& pending = pendingRegistration();
    if (!pending.valid()) return;
    pending.get();
    // A registration drops the font choices cached by the thread that makes
    // it; this thread's own may still name the stand-ins it was given before.
    QFont::cleanup();
}

QStringList loadFonts()
{
    waitForFonts();
    registerFonts();
    QStringList result;
    const QStringList families = QFontDatabase::families();
    for (F role : {F::body, F::semi, F::wide})
        if (families.contains(familyOf(role))) result << familyOf(role);
    return result;
}

void reloadFonts()
{
    // Let fontconfig see what was installed or removed, then have Qt read its
    // database again (removing the application fonts does that).
    FcInitBringUptoDate();
    QFontDatabase::removeAllApplicationFonts();
    loadFonts();
    forgetFontCoverage();
    QPixmapCache::clear();
    for (QWidget* widget : QApplication::allWidgets()) widget->update();
}

}  // namespace theme
