// melvanto_gallery [page]                 shows a page (the first one without a name)
// melvanto_gallery --list                 prints the page names
// melvanto_gallery --shot <page> <file>   writes a PNG of the page and exits
// melvanto_gallery route:<route>          shows the whole shell on a route (also with --shot)
// melvanto_gallery --fit <messages> <pictures> <page>...
//                                         checks that each page fits the smallest window
// melvanto_gallery --help                 prints this and the pages
#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTextStream>
#include <QThreadPool>
#include <QTimer>
#include <chrono>
#include <clocale>

#include "core/shutdown_work.h"
#include "fit_check.h"
#include "gallery.h"
#include "l10n/app_language.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "plugin/plugin_source.h"
#include "ui/fonts.h"
#include "ui/theme.h"

namespace gallery {

std::map<QString, Page>& pages()
{
    static std::map<QString, Page> all;
    return all;
}

bool addPage(const QString& name, const QString& description, PageFactory factory)
{
    pages()[name] = Page{description, std::move(factory)};
    return true;
}

namespace {

const char* const kShotAfter = "gallery_shot_after";

}  // namespace

QString language() { return qEnvironmentVariable("MELVANTO_GALLERY_LANG", QStringLiteral("en")); }

void delayShot(QWidget* page, int ms)
{
    page->window()->setProperty(kShotAfter, QVariant::fromValue(QDeadlineTimer(ms).deadline()));
}

// What is left of a hold set by delayShot, in ms.
qint64 shotHold(const QWidget* window)
{
    const QVariant after = window->property(kShotAfter);
    if (!after.isValid()) return 0;
    QDeadlineTimer deadline;
    deadline.setDeadline(after.toLongLong());
    return std::max<qint64>(0, deadline.remainingTime());
}

}  // namespace gallery

namespace {

// Time for the fonts to settle and the entry animations to finish.
constexpr int kShotDelayMs = 700;
// The longest wait for pictures still being decoded, and how often to look.
constexpr int kDecodeWaitMs = 10000;
constexpr int kDecodePollMs = 50;
// How often a held shot looks whether its page still holds it.
constexpr int kHoldPollMs = 100;

// Beyond the plug-in workers' own close bound: time for the ended ones to be reaped.
constexpr std::chrono::milliseconds kDrainMargin{1000};

// A page's state closes its sources and plug-in workers when the page goes:
// the page goes before the event loop does, and the closes run to their end
// (bounded) like at the program's own shut-down.
int closePage(const QPointer<QWidget>& view, int result)
{
    delete view.data();
    shutdown_work::drain(plugin::PluginSource::closeBound + kDrainMargin);
    return result;
}

int fail(const QString& message)
{
    QTextStream(stderr) << message << '\n';
    return 2;
}

void printHelp()
{
    QTextStream out(stdout);
    out << "melvanto_gallery: the controls of the interface, one page per area.\n\n"
           "Usage:\n"
           "  melvanto_gallery [page]                show a page (the first one without a name)\n"
           "  melvanto_gallery --shot <page> <file>  write a PNG of the page at "
        << gallery::kWidth << "x" << gallery::kHeight
        << " and exit\n"
           "  melvanto_gallery route:<route>         show the whole shell on a route of the view fixture's\n"
           "                                         source, e.g. route:/library/albums (also with --shot);\n"
           "                                         route:/settings#<tab> opens the settings on a tab\n"
           "                                         (general, shortcuts, plugins, mcp, about)\n"
           "  melvanto_gallery --fit <messages folder> <pictures folder> <page>...\n"
           "                                         show each page in turn at "
        << gallery::kFitWidth << "x" << gallery::kFitHeight
        << ", print every\n"
           "                                         text of the interface's own that is cut, every control\n"
           "                                         under the mini player and every widget its layout\n"
           "                                         squeezes, or \"<page> [<language>] fits\"; a page with a\n"
           "                                         fault leaves its picture in the pictures folder (exit 1\n"
           "                                         when there is one); the messages folder holds the\n"
           "                                         message tables (app/l10n/messages)\n"
           "  melvanto_gallery --list                print the page names\n"
           "  melvanto_gallery --help                print this\n\n"
           "MELVANTO_GALLERY_LANG=<code> shows the interface in a language of the\n"
           "language menu (zh, zh_Hant, en, ja, ko, fr, de, es, ru; default en).\n\n"
           "Without a display, run it under Xvfb, e.g.\n"
           "  xvfb-run -a -s \"-screen 0 1920x1080x24\" melvanto_gallery --shot theme /tmp/theme.png\n\n"
           "Pages:\n";
    int width = 0;
    for (const auto& [name, page] : gallery::pages()) width = std::max(width, int(name.size()));
    for (const auto& [name, page] : gallery::pages())
        out << "  " << name.leftJustified(width + 2) << page.description << '\n';
}

// Runs the event loop until the page has settled: its hold over (delayShot)
// and the pictures it decodes on the worker pool done (a busy machine may
// still be decoding when the pages have settled), however long a hold lasts.
void settle(QWidget* view)
{
    // MELVANTO_GALLERY_SETTLE_MS gives a busy machine longer to settle.
    bool settleGiven = false;
    const int settleMs = qEnvironmentVariableIntValue("MELVANTO_GALLERY_SETTLE_MS", &settleGiven);
    QEventLoop loop;
    QDeadlineTimer decodeDeadline(kDecodeWaitMs);
    std::function<void()> look = [&] {
        if (const qint64 hold = gallery::shotHold(view); hold > 0) {
            // Looked at again soon: a page may end its hold early (its work done).
            QTimer::singleShot(int(std::min<qint64>(hold, kHoldPollMs)), &loop, look);
            return;
        }
        if (QThreadPool::globalInstance()->activeThreadCount() > 0 && !decodeDeadline.hasExpired()) {
            QTimer::singleShot(kDecodePollMs, &loop, look);
            return;
        }
        loop.quit();
    };
    QTimer::singleShot(settleGiven && settleMs > 0 ? settleMs : kShotDelayMs, &loop, look);
    loop.exec();
}

QWidget* makeView(const QString& name)
{
    if (name.startsWith(QLatin1String(gallery::kRoutePrefix)))
        return gallery::makeRoutePage(name.mid(int(qstrlen(gallery::kRoutePrefix))));
    return gallery::pages().at(name).make();
}

QWidget* showView(const QString& name, QSize size)
{
    QWidget* view = makeView(name);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setWindowTitle(QStringLiteral("Melvanto gallery: ") + name);
    view->resize(size);
    view->show();
    return view;
}

// A file name for the picture of a page ("route:/album/@a/b" -> "route__album__a_b").
QString pictureName(const QString& name)
{
    QString file = name;
    for (QChar& c : file)
        if (!c.isLetterOrNumber() && c != u'-' && c != u'_') c = u'_';
    return file + QStringLiteral(".png");
}

// The fit check of several pages in one run: each is made, shown and checked
// in turn, then closed before the next, so one start serves them all.
int checkFit(const QString& messagesFolder, const QString& picturesFolder, const QStringList& names)
{
    // The message table of the language shown ("zh_Hant" is in "zh-Hant.json").
    const QString table = messagesFolder + QStringLiteral("/") + QString(gallery::language()).replace(u'_', u'-') +
                          QStringLiteral(".json");
    int result = 0;
    for (const QString& name : names) {
        const QPointer<QWidget> view = showView(name, QSize(gallery::kFitWidth, gallery::kFitHeight));
        settle(view);
        const QStringList faults = gallery::fitFaults(view, table);
        QTextStream out(stdout);
        for (const QString& fault : faults) out << name << " [" << gallery::language() << "] " << fault << '\n';
        if (faults.isEmpty()) {
            out << name << " [" << gallery::language() << "] fits\n";
        } else {
            result = 1;
            view->grab().save(picturesFolder + QStringLiteral("/") + pictureName(name), "PNG");
        }
        out.flush();
        closePage(view, 0);
    }
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    // Help and the list need no display.
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    auto& pages = gallery::pages();
    if (pages.empty()) return fail(QStringLiteral("no pages"));
    const QString first = args.value(0);
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        printHelp();
        return 0;
    }
    if (first == QLatin1String("--list")) {
        for (const auto& [name, page] : pages) QTextStream(stdout) << name << '\n';
        return 0;
    }
    if (first.startsWith(QLatin1Char('-')) && first != QLatin1String("--shot") && first != QLatin1String("--fit"))
        return fail(QStringLiteral("unknown option ") + first + QStringLiteral(" (see --help)"));
    const bool fit = first == QLatin1String("--fit");
    const bool shot = first == QLatin1String("--shot");
    if (fit && args.size() < 4)
        return fail(QStringLiteral("usage: melvanto_gallery --fit <messages folder> <pictures folder> <page>..."));
    if (shot && args.size() != 3) return fail(QStringLiteral("usage: melvanto_gallery --shot <page> <file.png>"));
    const QStringList names =
        fit ? args.mid(3) : QStringList{shot ? args.value(1) : args.value(0, pages.begin()->first)};
    for (const QString& name : names) {
        if (!name.startsWith(QLatin1String(gallery::kRoutePrefix)) && !pages.contains(name))
            return fail(QStringLiteral("no page named ") + name + QStringLiteral(" (see --list)"));
    }

    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    theme::loadFonts();
    QApplication::setFont(theme::ts(14).font);
    const std::optional<l10n::Locale>& chosen = AppLanguage::byCode(gallery::language()).locale;
    l10n::syncGlobalL10n(
        l10n::resolveAppLocale(QList<l10n::Locale>{chosen.value_or(l10n::Locale(QStringLiteral("en")))}));

    if (fit) return checkFit(args.value(1), args.value(2), names);
    const QPointer<QWidget> view = showView(names.first(), QSize(gallery::kWidth, gallery::kHeight));
    if (!shot) return closePage(view, application.exec());
    settle(view);
    const QString file = args.value(2);
    const bool saved = view->grab().save(file, "PNG");
    if (!saved) QTextStream(stderr) << "could not write " << file << '\n';
    return closePage(view, saved ? 0 : 1);
}
