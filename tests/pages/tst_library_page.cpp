#include <QDeadlineTimer>
#include <QSemaphore>
#include <QTest>
#include <atomic>
#include <cstring>

#include "core/step_probe.h"
#include "l10n/l10n.h"
#include "pages/library/album_order.h"
#include "pages/library/album_shelf.h"
#include "pages/library/albums_body.h"
#include "pages/library/artists_body.h"
#include "pages/library/library_empty.h"
#include "pages/library/library_header.h"
#include "pages/library/library_page.h"
#include "pages/library/playlist_filter.h"
#include "pages/library/playlist_tabs.h"
#include "pages/library/playlists_body.h"
#include "pages/library/scanning_title.h"
#include "pages/library/songs_body.h"
#include "pages/library/tab_count.h"
#include "pages/settings/settings_page.h"
#include "pages/settings/settings_tab.h"
#include "platform/folder_picker.h"
#include "shell/page_host.h"
#include "state/source_library.h"
#include "support/fixture_local_music.h"
#include "support/task_wait.h"
#include "support/temp_env.h"
#include "support/view_fixture.h"
#include "ui/buttons.h"
#include "ui/empty_message.h"
#include "ui/keyed_widget_switcher.h"
#include "ui/motion.h"
#include "ui/text_tab.h"
#include "ui/text_tabs.h"
#include "ui/theme.h"

// The library page's frame: the tab row with its counts, the cover-flow
// button and the tab's own control; tab switches that replace the route; and
// a source without a library, from the first-run view through the folder
// picker and the scan to the albums.

namespace {

// Holds the first scan that reaches the album lists on its worker thread
// until released, so the scan is seen running.
struct ScanHold {
    static inline std::atomic<bool> armed{false};
    static inline std::atomic<bool> holding{false};
    static inline QSemaphore released{0};

    static void hook(const char* step)
    {
        if (std::strcmp(step, "local library: all tracks") != 0 || !armed.exchange(false)) return;
        holding = true;
        released.acquire();
        holding = false;
    }
    ScanHold()
    {
        armed = true;
        probe::setStepHook(&hook);
    }
    void release() { released.release(); }
    ~ScanHold()
    {
        armed = false;
        if (holding) release();
        probe::setStepHook(nullptr);
    }
};

// A state with only the local source, in a fresh home without music.
struct FirstRun {
    TempHome home;
    ScopedEnv audio{"MELVANTO_AUDIO_OUTPUT", "null"};
    std::unique_ptr<AppState> app = std::make_unique<AppState>();
    ~FirstRun()
    {
        platform::setFolderPicker({});
        app->dispose();
    }
};

void clickShown(QWidget* widget)
{
    QVERIFY(widget && widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Pixels of the palette's text colour (labels, titles) inside the rectangle.
int brightPixels(const QImage& image, const QRect& rect)
{
    int bright = 0;
    for (int y = rect.top(); y <= rect.bottom() && y < image.height(); ++y)
        for (int x = rect.left(); x <= rect.right() && x < image.width(); ++x) bright += qGray(image.pixel(x, y)) > 200;
    return bright;
}

QStringList countsOf(const library::LibraryHeader& header)
{
    QStringList counts;
    for (const LineTab* tab : header.tabs()->tabs()) counts << tab->spec().count.value_or(QString());
    return counts;
}

data::Track track(int i)
{
    data::Track t;
    t.name = QStringLiteral("Song %1").arg(i);
    return t;
}

// A window on the page background holding the page host; made after the
// state, so it goes first.
struct HostWindow {
    QWidget window;
    PageHost* host;

    explicit HostWindow(AppState& app) : host(new PageHost(app, &window))
    {
        window.setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, QColor::fromRgba(theme::P.bg));
        window.setPalette(palette);
        window.resize(1100, 760);
        host->setGeometry(window.rect());
        window.show();
    }
    LibraryPage* page() const { return qobject_cast<LibraryPage*>(host->currentPage()); }
    QImage shot() { return window.grab().toImage(); }
};

// Counts the paint events of a window and every widget in it.
class PaintCount : public QObject {
public:
    PaintCount(QWidget& window, int& count) : window_(window), count_(count) { qApp->installEventFilter(this); }
    ~PaintCount() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->window() == &window_) ++count_;
        return false;
    }

private:
    QWidget& window_;
    int& count_;
};

}  // namespace

class TestLibraryPage : public QObject {
    Q_OBJECT

    motion::ManualClock clock;

private slots:
    void initTestCase()
    {
        l10n::syncGlobalL10n(l10n::resolveAppLocale(QList<l10n::Locale>{l10n::Locale(QStringLiteral("en"))}));
    }
    void cleanup()
    {
        motion::setClock(nullptr);
        library::_playlistFilter().setValue(library::kAllPlaylists);
    }

    void countTexts_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << qint64(0) << "0";
        QTest::newRow("below a thousand") << qint64(999) << "999";
        QTest::newRow("a thousand") << qint64(1000) << "1,000";
        QTest::newRow("zeros padded") << qint64(1005) << "1,005";
        QTest::newRow("thousands") << qint64(1234) << "1,234";
        QTest::newRow("millions keep one comma") << qint64(1234567) << "1234,567";
    }
    void countTexts()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(library::tabCount(count), text);
    }

    // The row's count of each tab: its list's length, "…" for an empty list
    // still loading, and every playlist whatever the filter keeps.
    void tabRowCounts()
    {
        SourceLibrary library(QDateTime::currentDateTime());
        QList<data::Track> tracks;
        for (int i = 0; i < 1000; ++i) tracks << track(i);
        library.tracks = freeze(tracks);
        Playlist own;
        own.id = QStringLiteral("own");
        own.mine = true;
        Playlist saved;
        saved.id = QStringLiteral("saved");
        library.playlists = freeze<Playlist>({own, saved});
        // Albums are still loading with none yet; artists are done with none;
        // a kind that loads more while it has some shows its count.
        library.loading = {SourceLibrary::kAlbums, SourceLibrary::kTracks};
        library::_playlistFilter().setValue(library::kOwnPlaylists);

        const QList<LineTabSpec> specs = library::tabSpecs(library);
        QStringList labels;
        QStringList counts;
        for (const LineTabSpec& spec : specs) {
            labels << spec.label;
            counts << spec.count.value_or(QString());
        }
        QCOMPARE(labels, (QStringList{"Songs", "Albums", "Playlists", "Artists"}));
        QCOMPARE(counts, (QStringList{"1,000", "…", "2", "0"}));
    }

    // The header and the body of each tab route over the fixture's library;
    // an unknown tab shows the albums while the row highlights songs.
    void tabsOfTheFixture_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("trailing");
        const int none = int(library::LibraryHeader::Trailing::none);
        const int sort = int(library::LibraryHeader::Trailing::albumSort);
        const int filter = int(library::LibraryHeader::Trailing::playlistFilter);
        QTest::newRow("songs") << "songs" << 0 << "library::SongsBody" << none;
        QTest::newRow("albums") << "albums" << 1 << "library::AlbumsBody" << sort;
        QTest::newRow("playlists") << "playlists" << 2 << "library::PlaylistsBody" << filter;
        QTest::newRow("artists") << "artists" << 3 << "library::ArtistsBody" << none;
        QTest::newRow("unknown tab") << "other" << 0 << "library::AlbumsBody" << sort;
    }
    void tabsOfTheFixture()
    {
        QFETCH(QString, tab);
        QFETCH(int, selected);
        QFETCH(QString, body);
        QFETCH(int, trailing);
        FixtureApp f;
        const QString route = QStringLiteral("/library/") + tab;
        f->go(route);
        HostWindow w(*f);
        LibraryPage* page = w.page();
        QVERIFY(page);
        library::LibraryHeader* header = page->header();
        QCOMPARE(header->geometry(), QRect(0, 0, 1100, 140));
        QCOMPARE(page->bodySwitcher()->geometry(), QRect(0, 140, 1100, 620));
        QCOMPARE(QString::fromLatin1(page->body()->metaObject()->className()), body);

        // The fixture's library arrives: its saved tracks, albums, playlists and their artists.
        QTRY_COMPARE_WITH_TIMEOUT(countsOf(*header), (QStringList{"73", "10", "8", "9"}), 10000);
        QCOMPARE(header->tabs()->selected(), selected);
        QCOMPARE(header->tabs()->pos(), QPoint(40, 90));
        QCOMPARE(int(header->trailingKind()), trailing);
        if (QWidget* control = header->trailing()) {
            QCOMPARE(control->y(), 95);
            QCOMPARE(control->geometry().right() + 1, 1100 - 40);
            if (trailing == int(library::LibraryHeader::Trailing::playlistFilter))
                QVERIFY(qobject_cast<library::PlaylistTabs*>(control));
        } else {
            QCOMPARE(trailing, int(library::LibraryHeader::Trailing::none));
        }
        IconBtn* coverFlow = header->coverFlowButton();
        QCOMPARE(coverFlow->y(), 20);
        QCOMPARE(coverFlow->geometry().right() + 1, 1100 - 40);
        QCOMPARE(coverFlow->tooltip(), std::optional<QString>(QStringLiteral("Coverflow")));
        // The row is drawn: its labels in the text colour.
        QVERIFY(brightPixels(w.shot(), QRect(40, 90, 500, 28)) > 50);

        clickShown(coverFlow);
        QCOMPARE(f->path(), QStringLiteral("/coverflow/") + tab);
    }

    // The albums tab's order tabs set the session's order, which the body follows.
    void albumOrderTabs()
    {
        FixtureApp f;
        f->go(QStringLiteral("/library/albums"));
        HostWindow w(*f);
        LibraryPage* page = w.page();
        QVERIFY(page);
        auto* sort = qobject_cast<TextTabs*>(page->header()->trailing());
        QVERIFY(sort);
        QCOMPARE(sort->labels(), (QStringList{"Title A-Z", "Release Date"}));
        QCOMPARE(sort->selected(), 1);
        QCOMPARE(f->albumSort(), 1);
        auto* albums = qobject_cast<library::AlbumsBody*>(page->body());
        QVERIFY(albums);
        QTRY_VERIFY_WITH_TIMEOUT(albums->albums().size() == 10, 10000);

        const auto idsOf = [](const QList<data::Album>& list) {
            QStringList ids;
            for (const data::Album& album : list) ids << album.id;
            return ids;
        };
        const QStringList byTitle = idsOf(library::orderAlbums(*f->library()->albums, 0));
        QVERIFY(idsOf(albums->albums()) != byTitle);

        clickShown(sort->tabs()[0]);
        QCOMPARE(f->albumSort(), 0);
        QTRY_COMPARE(sort->selected(), 0);
        // The same body re-sorts by title.
        QCOMPARE(page->body(), albums);
        QTRY_COMPARE(idsOf(albums->albums()), byTitle);
    }

    // Tab switches replace the route: back leaves the library at once, and
    // the body of each tab rises in over 280 ms.
    void tabSwitchesReplaceTheRoute()
    {
        motion::setClock(&clock);
        FixtureApp f;
        f->go(QStringLiteral("/settings"));
        f->go(QStringLiteral("/library/albums"));
        const qsizetype depth = f->backStack().size();
        HostWindow w(*f);
        LibraryPage* page = w.page();
        QVERIFY(page);
        for (int i = 0; i < 40; ++i) clock.advance(16);
        QTRY_VERIFY_WITH_TIMEOUT(page->header()->tabs()->isVisible(), 10000);

        clickShown(page->header()->tabs()->tabs()[0]);  // Songs
        QCOMPARE(f->path(), QStringLiteral("/library/songs"));
        QTRY_VERIFY(qobject_cast<library::SongsBody*>(page->body()));
        // The new body comes up from below, fading in.
        clock.advance(16);
        clock.advance(16);
        QVERIFY(page->body()->y() > 0);
        for (int i = 0; i < 20; ++i) clock.advance(16);
        QCOMPARE(page->body()->pos(), QPoint(0, 0));

        clickShown(page->header()->tabs()->tabs()[3]);  // Artists
        QCOMPARE(f->path(), QStringLiteral("/library/artists"));
        QTRY_VERIFY(qobject_cast<library::ArtistsBody*>(page->body()));
        QCOMPARE(f->backStack().size(), depth);
        QCOMPARE(w.page(), page);
        QCOMPARE(page->header()->tabs()->selected(), 3);

        f->back();
        QCOMPARE(f->path(), QStringLiteral("/settings"));
        QTRY_VERIFY(qobject_cast<SettingsPage*>(w.host->currentPage()));
    }

    // A still albums tab paints nothing, also after a person came back to it
    // or re-sorted it: whatever moved settles within its animation.
    void aStillAlbumsTabPaintsNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("first shown") << "";
        QTest::newRow("back from the songs tab") << "songs";
        QTest::newRow("a sort button") << "sort";
    }
    void aStillAlbumsTabPaintsNothing()
    {
        QFETCH(QString, action);
        motion::setClock(&clock);
        FixtureApp f;
        f->go(QStringLiteral("/library/albums"));
        HostWindow w(*f);
        LibraryPage* page = w.page();
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<library::AlbumsBody*>(page->body()) &&
                                     qobject_cast<library::AlbumsBody*>(page->body())->albums().size() == 10,
                                 10000);
        int paints = 0;
        PaintCount counter(w.window, paints);
        // Steps the clock for half a second; true when nothing painted.
        const auto still = [&] {
            paints = 0;
            for (int i = 0; i < 30; ++i) {
                clock.advance(16);
                QCoreApplication::processEvents();
            }
            return paints == 0;
        };
        // True once a still half second comes within ten seconds. Covers and
        // their colours arrive from other threads when a busy machine gets to
        // them, and each arrival paints once; the retry macros would call
        // still() again after it held and count such a paint against it.
        const auto settles = [&] {
            const QDeadlineTimer deadline(10000);
            while (!still()) {
                if (deadline.hasExpired()) return false;
                QTest::qWait(50);
            }
            return true;
        };
        QVERIFY(settles());

        if (action == QLatin1String("songs")) {
            clickShown(page->header()->tabs()->tabs()[0]);
            QTRY_VERIFY(qobject_cast<library::SongsBody*>(page->body()));
            QVERIFY(!still());
            QVERIFY(settles());
            clickShown(page->header()->tabs()->tabs()[1]);
            QTRY_VERIFY(qobject_cast<library::AlbumsBody*>(page->body()));
        } else if (action == QLatin1String("sort")) {
            auto* sort = qobject_cast<TextTabs*>(page->header()->trailing());
            QVERIFY(sort);
            clickShown(sort->tabs()[0]);
            QTRY_COMPARE(f->albumSort(), 0);
        }
        if (!action.isEmpty()) QVERIFY(!still());
        auto* albums = qobject_cast<library::AlbumsBody*>(page->body());
        QVERIFY(albums);
        QTRY_COMPARE_WITH_TIMEOUT(albums->albums().size(), 10, 10000);
        QVERIFY(settles());
        QVERIFY(albums->shelf()->isVisible());
        QVERIFY(albums->shelf()->itemCount() > 0);
    }

    void scanningTitle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ellipsis") << "Scanning…"
                                  << "Scanning";
        QTest::newRow("three dots") << "Scanning..."
                                    << "Scanning";
        QTest::newRow("a mixed run") << QStringLiteral("扫描中.…") << QStringLiteral("扫描中");
        QTest::newRow("dots inside stay") << "Scan.ning"
                                          << "Scan.ning";
    }
    void scanningTitle()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        library::ScanningTitle title(text);
        QCOMPARE(title.shownText(), shown);
        QCOMPARE(title.accessibleName(), text);
    }

    void scanningDots_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        QTest::addColumn<double>("third");
        QTest::newRow("start: none") << 0.1 << 0.0 << 0.0 << 0.0;
        QTest::newRow("first half in") << 0.26 << 0.5 << 0.0 << 0.0;
        QTest::newRow("second coming") << 0.48 << 1.0 << 0.5 << 0.0;
        QTest::newRow("all shown") << 0.8 << 1.0 << 1.0 << 1.0;
        QTest::newRow("fading together") << 0.95 << 0.5 << 0.5 << 0.5;
    }
    void scanningDots()
    {
        QFETCH(double, t);
        QFETCH(double, first);
        QFETCH(double, second);
        QFETCH(double, third);
        QVERIFY(qAbs(library::ScanningTitle::dotOpacity(0, t) - first) < 1e-9);
        QVERIFY(qAbs(library::ScanningTitle::dotOpacity(1, t) - second) < 1e-9);
        QVERIFY(qAbs(library::ScanningTitle::dotOpacity(2, t) - third) < 1e-9);
    }

    // The dots as drawn: none early in a round, all three late in it, and
    // the round repeats while the title is shown.
    void scanningDotsAreDrawnInTurn()
    {
        motion::setClock(&clock);
        {
            QWidget window;
            window.setAutoFillBackground(true);
            QPalette palette;
            palette.setColor(QPalette::Window, QColor::fromRgba(theme::P.bg));
            window.setPalette(palette);
            auto* title = new library::ScanningTitle(QStringLiteral("Scanning…"), &window);
            title->resize(title->sizeHint());
            window.resize(title->size());
            window.show();
            QVERIFY(title->running());
            const int textWidth = QFontMetrics(theme::ts(30, theme::Ts().w(900).f(theme::F::wide)).font)
                                      .horizontalAdvance(QStringLiteral("Scanning"));
            const QRect dots(textWidth, 0, title->width() - textWidth, title->height());
            QVERIFY(dots.width() > 6);

            clock.advance(1200 * 3 + 120);  // t = 0.1
            QVERIFY(brightPixels(window.grab().toImage(), dots) == 0);
            QVERIFY(brightPixels(window.grab().toImage(), QRect(0, 0, textWidth, title->height())) > 50);
            clock.advance(840);  // t = 0.8
            QVERIFY(brightPixels(window.grab().toImage(), dots) > 3);
            clock.advance(480);  // the next round, t = 0.2
            QVERIFY(brightPixels(window.grab().toImage(), dots) == 0);
            window.hide();
            QVERIFY(!title->running());
        }
    }

    // From an empty library through the picker: a cancel does nothing; a
    // folder of tagged files scans (its title shows while the scan runs, a
    // rescan meanwhile is safe) and the albums tab shows with its counts.
    void firstRunPicksAFolderAndScans()
    {
        FirstRun run;
        AppState& app = *run.app;
        QVERIFY(!app.library());
        const QString folder = run.home.path() + QStringLiteral("/picked music");
        QVERIFY(view_fixture::writeLocalMusic(folder));
        HostWindow w(app);
        LibraryPage* page = w.page();
        QVERIFY(page);

        // A blank band above the empty message.
        auto* empty = qobject_cast<library::LibraryEmpty*>(page->body());
        QVERIFY(empty);
        QVERIFY(!page->header()->tabs()->isVisible());
        QVERIFY(!page->header()->coverFlowButton()->isVisible());
        QVERIFY(!page->header()->trailing());
        QVERIFY(empty->message());
        QCOMPARE(empty->message()->title(), QStringLiteral("Your library is empty"));
        QCOMPARE(empty->addFolderButton()->label(), QStringLiteral("Add Music Folder"));
        QCOMPARE(empty->addFolderButton()->kind(), BtnKind::primary);
        QCOMPARE(empty->addSourceButton()->label(), QStringLiteral("Add Music Source"));
        const QImage first = w.shot();
        QCOMPARE(brightPixels(first, QRect(0, 0, 1100, 140)), 0);
        QVERIFY(brightPixels(first, QRect(0, 140, 1100, 620)) > 100);

        QStringList labels;
        std::optional<QString> answer;
        platform::setFolderPicker([&](QWidget*, const QString& label, std::function<void(QString)> chosen) {
            labels << label;
            if (answer) chosen(*answer);
        });
        clickShown(empty->addFolderButton());
        QCOMPARE(labels, QStringList{"Add"});
        QTest::qWait(50);
        QVERIFY(!app.scanning());
        QVERIFY(app.musicFolders().isEmpty());
        QVERIFY(empty->message());

        ScanHold hold;
        answer = folder;
        clickShown(empty->addFolderButton());
        QTRY_VERIFY(app.scanning());
        QTRY_VERIFY(empty->scanningTitle());
        QVERIFY(empty->scanningTitle()->isVisible());
        QCOMPARE(empty->scanningTitle()->shownText(), QStringLiteral("Scanning"));
        QCOMPARE(page->body(), empty);
        QVERIFY(!page->header()->tabs()->isVisible());
        // A rescan asked while the scan runs waits for it and scans once more.
        QTRY_VERIFY(ScanHold::holding);
        QCoro::Task<void> rescan = app.rescanLibrary();
        hold.release();
        waitTask(std::move(rescan));

        QTRY_VERIFY_WITH_TIMEOUT(!app.scanning(), 10000);
        QCOMPARE(app.musicFolders(), QStringList{folder});
        QTRY_VERIFY(qobject_cast<library::AlbumsBody*>(page->body()));
        QCOMPARE(page->route().tab(), QStringLiteral("albums"));
        QTRY_COMPARE_WITH_TIMEOUT(countsOf(*page->header()).mid(0, 3), (QStringList{"9", "3", "0"}), 10000);
        QCOMPARE(page->header()->tabs()->selected(), 1);
        auto* albums = qobject_cast<library::AlbumsBody*>(page->body());
        QTRY_COMPARE(albums->albums().size(), view_fixture::kLocalAlbums);
    }

    void addSourceOpensThePluginSettings()
    {
        FirstRun run;
        HostWindow w(*run.app);
        auto* empty = qobject_cast<library::LibraryEmpty*>(w.page()->body());
        QVERIFY(empty);
        settings::rememberTab(0);
        clickShown(empty->addSourceButton());
        QCOMPARE(run.app->path(), QStringLiteral("/settings"));
        QCOMPARE(settings::rememberedTab(), settings::kPluginsTab);
    }
};

QTEST_MAIN(TestLibraryPage)
#include "tst_library_page.moc"
