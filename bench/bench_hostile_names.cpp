// Names just under the length a view keeps, in the scripts and sequences that
// cost the most to shape (tests/support/hostile_names.h), on a plug-in's home
// page through its worker: 30
// sections of 40 albums, playlists and artists each (the page builds what it
// can take in of them), every title, subtitle and section title 1,023
// characters of one shape. For each shape: the longest stall of the main
// loop from the open until the page shows and has painted, then while the
// window is resized, the page scrolled to its end and its cards hovered, and
// the most processor time the main thread spent in one such gap. Then the
// album, playlist and artist pages of a plug-in whose artist is named by a
// million characters of the shape. Each shape's worst stall is printed, and
// the worst of all.
// Usage: bench_hostile_names [shape ...]
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <functional>
#include <memory>

#include "bench_args.h"
#include "core/json.h"
#include "l10n/l10n.h"
#include "pages/common/loaded.h"
#include "pages/remote/remote_album_page.h"
#include "pages/remote/remote_artist_page.h"
#include "pages/remote/remote_playlist_page.h"
#include "pages/source/card_wrap.h"
#include "pages/source/remote_home_page.h"
#include "pages/source/source_card.h"
#include "plugin/plugin_language.h"
#include "plugin/plugin_source.h"
#include "support/app_state_test_access.h"
#include "support/hostile_names.h"
#include "support/page_open.h"
#include "support/plugin_fixture.h"
#include "support/stall_meter.h"
#include "support/task_wait.h"
#include "support/view_fixture.h"
#include "ui/theme.h"

namespace {

const char* const kUsage =
    "bench_hostile_names [shape ...] (ordinary, plain, arabic, zalgo, bidi, combining, mixed, emoji)";

// Every name of the home is the one the bench gives.
const char* const kHostileScript = R"js(
export const setName = ({ name }) => { globalThis.__name = name; return name.length; };
export const home = async () => {
  const n = globalThis.__name;
  const artist = (i) => ({ id: 'ar' + i, name: n });
  const sections = Array.from({ length: 30 }, (_, s) => ({
    title: n,
    albums: Array.from({ length: 14 }, (_, i) => ({ id: 'al' + s + '-' + i, name: n, artists: [artist(i)] })),
    playlists: Array.from({ length: 13 }, (_, i) => ({ id: 'pl' + s + '-' + i, name: n, owner: n })),
    artists: Array.from({ length: 13 }, (_, i) => artist(s * 100 + i)),
  }));
  return { sections };
};
// The pages of one artist and the tracks by it.
const by = () => ({ id: 'ar-1', name: globalThis.__name });
const tracks = (prefix) => Array.from({ length: 10 }, (_, i) => ({
  id: prefix + i, name: 'Tide Clock ' + i, artists: [by()], album: { id: 'al-1', name: 'Harbour Lights' },
  duration: 180 }));
export const album = async ({ id }) => ({
  album: { id, name: 'Harbour Lights', artists: [by()], year: 2021 }, tracks: tracks('t-al-') });
export const playlist = async ({ id }) => ({ id, name: 'Harbour Lights', owner: globalThis.__name,
  tracks: tracks('t-pl-') });
export const artist = async ({ id }) => ({ artist: { ...by(), id }, tracks: tracks('t-ar-'),
  albums: [{ id: 'al-1', name: 'Harbour Lights', artists: [by()] }] });
)js";

// The characters of the artist on the pages.
constexpr qsizetype kPageNameUnits = 1024 * 1024;

using Figures = bench::StepFigures;

// Runs the event loop from `start` until `done` holds and `after` more
// milliseconds, measuring the longest stall of the loop meanwhile.
Figures measure(const std::function<void()>& start, const std::function<bool()>& done, int after = 500)
{
    return bench::measureStep(start, done, after, 300000);
}

// Lets the loop run for a while with the step done at every turn until it
// says it is through.
Figures measureSteps(const std::function<bool()>& step)
{
    bool through = false;
    return measure([] {}, [&] { return through || (through = step()); }, 300);
}

QScrollArea* scrollerOf(QWidget* page)
{
    const QList<QScrollArea*> areas = page->findChildren<QScrollArea*>();
    for (QScrollArea* area : areas)
        if (area->isVisible()) return area;
    return nullptr;
}

void print(const char* shape, const char* what, const Figures& figures)
{
    if (figures.shownMs < 0)
        std::printf("%-10s %-8s did not end within 300 s, longest main-loop stall %8.1f ms (busy %8.1f ms)\n", shape,
                    what, figures.stallMs, figures.busyMs);
    else
        std::printf("%-10s %-8s %8.0f ms, longest main-loop stall %8.1f ms (busy %8.1f ms)\n", shape, what,
                    figures.shownMs, figures.stallMs, figures.busyMs);
    std::fflush(stdout);
}

// Opens the route's page in the window, prints its figures and returns its
// longest stall.
template <typename Page>
double openPage(AppState& app, QWidget& window, const char* shape, const char* what, const QString& route)
{
    const Figures figures = bench::openPage<Page>(app, window, route, 500, 300000);
    print(shape, what, figures);
    return figures.stallMs;
}

// The shapes named on the command line, else all of them.
QStringList chosenShapes(int argc, char** argv)
{
    QStringList chosen;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (bench::isHelp(argv[i])) bench::printUsage(kUsage, false);
        if (!hostile_names::shapes().contains(arg) && arg != QLatin1String("ordinary")) {
            std::fprintf(stderr, "unexpected argument: %s\n", argv[i]);
            bench::printUsage(kUsage, true);
        }
        chosen << arg;
    }
    return chosen.isEmpty() ? hostile_names::shapes() : chosen;
}

}  // namespace

int main(int argc, char** argv)
{
    const QStringList shapes = chosenShapes(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    l10n::syncGlobalL10n(l10n::resolveAppLocale(QList<l10n::Locale>{l10n::Locale(QStringLiteral("en"))}));
    plugin::setPluginLanguage(QStringLiteral("en"));
    theme::apply(0);

    FixtureApp app;
    QTemporaryDir plugins;
    QWidget window;
    window.resize(1280, 800);
    window.show();
    QApplication::processEvents();

    std::printf(
        "a plug-in's home of 30 sections x 40 cards, every name 1,023 characters of one shape;\n"
        "its album, playlist and artist pages of 10 tracks by an artist of 1,048,576 characters\n");
    double worst = 0;
    // First homes of ordinary names: what any page costs the first times
    // (fonts, icons, the plug-in's first calls) is not set down to a shape.
    const QStringList runs = QStringList{QStringLiteral("ordinary"), QStringLiteral("ordinary")} + shapes;
    for (qsizetype run = 0; run < runs.size(); ++run) {
        const QString& shapeName = runs[run];
        const bool ordinary = shapeName == QLatin1String("ordinary");
        const QByteArray shapeBytes = shapeName.toUtf8();
        const char* shape = shapeBytes.constData();
        // A plug-in of its own for each shape, whose home no page has shown yet.
        const QString id = QStringLiteral("hostile-%1-").arg(run) + shapeName;
        const QString folder = writePlugin(plugins.path() + QStringLiteral("/") + id,
                                           Json{{"id", id.toStdString()}, {"name", "Hostile"}, {"version", "1.0.0"}},
                                           {{QStringLiteral("index.js"), QByteArray(kHostileScript)}});
        std::shared_ptr<plugin::PluginSource> source = waitTask(
            plugin::PluginSource::start(folder, false, app.home.supportDir() + QStringLiteral("/plugin-data")));
        const QString name = ordinary ? QStringLiteral("Harbour Lights") : hostile_names::name(shapeName);
        waitTask(source->invoke(QStringLiteral("setName"), Json{{"name", json::toStd(name)}}));
        AppStateTestAccess(*app).sources.add(source);
        app->notifyListeners(StateArea::sources);
        QApplication::processEvents();

        const Route route = Route::home().withSource(id);
        std::unique_ptr<RemoteHomePage> page;
        window.resize(1280, 800);
        const Figures open = measure(
            [&] {
                page = std::make_unique<RemoteHomePage>(*app, route, &window);
                page->setGeometry(window.rect());
                page->show();
            },
            [&] { return page->display() == LoadedView::Display::data && !page->genericViews().isEmpty(); });
        print(shape, "open", open);
        int width = 1280;
        const Figures resize = measureSteps([&] {
            width += 37;
            window.resize(width, 800);
            page->setGeometry(window.rect());
            return width > 1600;
        });
        print(shape, "resize", resize);
        QScrollArea* scroller = scrollerOf(page.get());
        const Figures scroll = measureSteps([&] {
            if (!scroller) return true;
            QScrollBar* bar = scroller->verticalScrollBar();
            bar->setValue(bar->value() + 400);
            return bar->value() >= bar->maximum();
        });
        print(shape, "scroll", scroll);
        QList<remote::Card*> cards;
        for (QWidget* view : page->genericViews())
            if (auto* wrap = qobject_cast<remote::CardWrap*>(view)) cards << wrap->cards();
        qsizetype next = 0;
        const Figures hover = measureSteps([&] {
            if (next >= cards.size() || next >= 40) return true;
            remote::Card* card = cards[next++];
            QTest::mouseMove(card, card->rect().center());
            return false;
        });
        print(shape, "hover", hover);
        page.reset();
        QApplication::processEvents();
        double shapeWorst = 0;
        for (const Figures& figures : {open, resize, scroll, hover}) shapeWorst = std::max(shapeWorst, figures.stallMs);
        if (!ordinary) {
            waitTask(source->invoke(QStringLiteral("setName"),
                                    Json{{"name", json::toStd(hostile_names::name(shapeName, kPageNameUnits))}}));
            const auto routeOf = [&](Route::Kind kind) { return Route::remote(kind, id, QStringLiteral("x1")).text(); };
            shapeWorst = std::max(
                {shapeWorst, openPage<RemoteAlbumPage>(*app, window, shape, "album", routeOf(Route::Kind::remoteAlbum)),
                 openPage<RemotePlaylistPage>(*app, window, shape, "playlist", routeOf(Route::Kind::remotePlaylist)),
                 openPage<RemoteArtistPage>(*app, window, shape, "artist", routeOf(Route::Kind::remoteArtist))});
            std::printf("%-10s worst main-loop stall %.1f ms\n", shape, shapeWorst);
            worst = std::max(worst, shapeWorst);
        }
        waitTask(source->close());
    }
    std::printf("worst main-loop stall over the shapes: %.1f ms\n", worst);
    return 0;
}
