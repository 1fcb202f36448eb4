// melvanto_gallery [page]                 shows a page (the first one without a name)
// melvanto_gallery --list                 prints the page names
// melvanto_gallery --shot <page> <file>   writes a PNG of the page and exits
#include <QApplication>
#include <QTextStream>
#include <QTimer>
#include <clocale>

#include "gallery.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/fonts.h"
#include "ui/theme.h"

namespace gallery {

std::map<QString, PageFactory>& pages()
{
    static std::map<QString, PageFactory> all;
    return all;
}

bool addPage(const QString& name, PageFactory factory)
{
    pages()[name] = std::move(factory);
    return true;
}

}  // namespace gallery

namespace {

// Time for the fonts to settle and the entry animations to finish.
constexpr int kShotDelayMs = 700;

int fail(const QString& message)
{
    QTextStream(stderr) << message << '\n';
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    theme::loadFonts();
    QApplication::setFont(theme::ts(14).font);
    l10n::syncGlobalL10n(l10n::resolveAppLocale(QList<l10n::Locale>{l10n::Locale(QStringLiteral("en"))}));

    const QStringList args = application.arguments().mid(1);
    auto& pages = gallery::pages();
    if (pages.empty()) return fail(QStringLiteral("no pages"));
    if (args.value(0) == QLatin1String("--list")) {
        for (const auto& [name, factory] : pages) QTextStream(stdout) << name << '\n';
        return 0;
    }
    const bool shot = args.value(0) == QLatin1String("--shot");
    if (shot && args.size() != 3) return fail(QStringLiteral("usage: melvanto_gallery --shot <page> <file.png>"));
    const QString name = shot ? args.value(1) : args.value(0, pages.begin()->first);
    const auto page = pages.find(name);
    if (page == pages.end()) return fail(QStringLiteral("no page named ") + name);

    QWidget* view = page->second();
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setWindowTitle(QStringLiteral("Melvanto gallery: ") + name);
    view->resize(gallery::kWidth, gallery::kHeight);
    view->show();
    if (!shot) return application.exec();

    const QString file = args.value(2);
    int result = 1;
    QTimer::singleShot(kShotDelayMs, view, [&] {
        result = view->grab().save(file, "PNG") ? 0 : 1;
        if (result != 0) QTextStream(stderr) << "could not write " << file << '\n';
        view->close();
        application.quit();
    });
    application.exec();
    return result;
}
