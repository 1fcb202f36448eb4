#include <QAccessible>
#include <QTest>
#include <QWheelEvent>

#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "pages/album/album_cover.h"
#include "pages/album/album_page.h"
#include "pages/album/album_tracks.h"
#include "pages/album/artist_line.h"
#include "pages/album/theme_album_tokens.h"
#include "shell/page_host.h"
#include "support/menu_pick.h"
#include "support/pointer.h"
#include "support/tagged_audio.h"
#include "support/task_wait.h"
#include "support/toast_recorder.h"
#include "support/view_fixture.h"
#include "support/widget_input.h"
#include "ui/buttons.h"
#include "ui/menu.h"
#include "ui/menu_panel.h"
#include "ui/motion.h"
#include "ui/painted_list.h"
#include "ui/round_btn.h"
#include "ui/theme.h"
#include "ui/theme_player_tokens.h"

// The album page over a real state: a local album scanned from generated
// files and a source album stored from the fixture source show their tracks
// in order; play, shuffle, a double click on a row, the heart, save and the
// album menu reach the state; a refused save goes back with a toast; the
// page host shows the page for a local album's route.

namespace {

// How many pixels of the area are near the colour.
int pixelsNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 40)
{
    int count = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <=
                tolerance)
                ++count;
        }
    return count;
}

QStringList namesOf(const QList<data::Track>& tracks)
{
    QStringList names;
    for (const data::Track& t : tracks) names << t.name;
    return names;
}

// A page over the fixture's state in a window with the page background.
// A wheel turn as the platform delivers it: to the widget under the pointer,
// and on to its parents while they ignore it.
void wheel(QWidget& window, QPoint at, QPoint angle)
{
    QWheelEvent event(at, window.mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(window.windowHandle(), &event);
}

struct Shown {
    explicit Shown(motion::ManualClock& clock) : clock(&clock)
    {
        window.resize(1208, 820);
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor::fromRgba(theme::P.bg));
        window.setPalette(palette);
    }
    ~Shown() { menu::closeMenu(); }

    // Stores the fixture album as the source's album route would; its key.
    QString putFixtureAlbum(const QString& id)
    {
        const ::AlbumPage record = waitTask(f.fixture.source->album(id));
        return f->putAlbum(f.fixture.sourceId(), record);
    }
    bool show(const QString& key)
    {
        page = new album::AlbumPage(*f, key, &window);
        page->setGeometry(window.rect());
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) return false;
        // The rows' and the cover's entrances run to their end.
        page->list()->viewport()->repaint();
        clock->advance(1000);
        return true;
    }
    PaintedList* list() const { return page->list(); }
    QWidget* viewport() const { return page->list()->viewport(); }
    QRect rowOf(int row) const { return list()->rowRect(row).toAlignedRect(); }
    // A point on the row's title: no link, no button.
    QPoint titleOf(int row) const { return QPoint(rowOf(row).left() + 80, rowOf(row).top() + 23); }
    QPoint numberOf(int row) const { return QPoint(rowOf(row).left() + 12 + 13, rowOf(row).top() + 23); }
    QPoint heartOf(int row) const { return QPoint(rowOf(row).right() - 12 - 40 - 8 - 14, rowOf(row).top() + 23); }
    QImage shot() const { return viewport()->grab().toImage(); }

    motion::ManualClock* clock;
    FixtureApp f;
    QWidget window;
    album::AlbumPage* page = nullptr;
};

// The fixture album with an unavailable seventh track.
const QString kLowTide = QStringLiteral("al-low-tide");
// The fixture album whose first three tracks play tones.
const QString kHarbour = QStringLiteral("al-harbour");
const QStringList kHarbourShown{"Harbour Lights",
                                "Lanterns on the Water",
                                "Morning Ferry",
                                "Salt and Silver",
                                "The Lighthouse Keeper's Daughter",
                                "Tidal Clock",
                                "Northern Pier",
                                "Home Before the Fog"};
const QStringList kLowTideShown{"Letter One", "Driftline",       "Sandbar Hymn", "Cormorant", "Quiet Tide",
                                "Breakwater", "Seafoam Lullaby", "Salt Road",    "Letter Ten"};

}  // namespace

class TestAlbumPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        l10n::syncGlobalL10n(l10n::resolveAppLocale(QList<l10n::Locale>{l10n::Locale(QStringLiteral("en"))}));
    }
    void init()
    {
        motion::setClock(&clock_);
        theme::apply(0);
    }
    void cleanup()
    {
        menu::closeMenu();
        motion::setClock(nullptr);
    }

    // What the page reads off a stored album: the title's size, the kind
    // line, the summary of count and minutes, and the footer.
    void texts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("released");
        QTest::addColumn<QString>("copyright");
        QTest::addColumn<QList<int>>("seconds");
        QTest::addColumn<double>("titleSize");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("footer");
        QTest::newRow("nine characters, a year, 179 s") << "Nine Char"
                                                        << "2019"
                                                        << "" << QList<int>{89, 90} << 72.0 << "Album · 2019"
                                                        << "2 tracks · 3 min"
                                                        << "Released in 2019";
        QTest::newRow("ten characters, half minutes round up") << "Ten Chars!"
                                                               << ""
                                                               << "℗ Someone" << QList<int>{45, 45} << 44.0 << "Album"
                                                               << "2 tracks · 2 min"
                                                               << "℗ Someone";
        QTest::newRow("a release date and a copyright") << "夏の終わりのプラネタリウム"
                                                        << "2021-03-04"
                                                        << "℗ 2021 Label" << QList<int>{200} << 44.0 << "Album · 2021"
                                                        << "1 tracks · 3 min"
                                                        << "Released 2021-3-4\n℗ 2021 Label";
        QTest::newRow("no tracks, no date, no copyright") << "Empty"
                                                          << ""
                                                          << "" << QList<int>{} << 72.0 << "Album"
                                                          << "0 tracks · 0 min"
                                                          << "";
    }
    void texts()
    {
        QFETCH(QString, name);
        QFETCH(QString, released);
        QFETCH(QString, copyright);
        QFETCH(QList<int>, seconds);
        Shown s(clock_);
        ::AlbumPage record;
        record.album.id = QStringLiteral("made");
        record.album.name = name;
        record.album.released = released;
        record.album.copyright = copyright;
        record.album.artists = {s.f.fixture.artist(QStringLiteral("ar-mira"))};
        for (int i = 0; i < seconds.size(); ++i) {
            Track t = s.f.fixture.track(QStringLiteral("tr-harbour-%1").arg(i + 1));
            t.duration = seconds[i] * 1000;
            record.tracks << t;
        }
        const QString key = s.f->putAlbum(s.f.fixture.sourceId(), record);
        // Tall enough for the large title: the sizes are the page's own.
        s.window.resize(1208, 1000);
        QVERIFY(s.show(key));

        QTEST(s.page->titlePixelSize(), "titleSize");
        QTEST(s.page->kindText(), "kind");
        QTEST(s.page->summaryText(), "summary");
        QTEST(s.page->tracks().footer(), "footer");
        // The list holds the rows and the footer after them.
        QCOMPARE(s.list()->rowCount(), seconds.size() + 1);
        if (!seconds.isEmpty()) return;

        // Without tracks, play and shuffle leave the queue alone.
        const QList<data::Track> queue = s.f->queue();
        click(s.page->playButton());
        click(s.page->shuffleButton());
        QCOMPARE(s.f->queue(), queue);
    }

    // At the smallest window the actions stay clear of the mini player for
    // any title: a short title steps down from its large size only as far as
    // the column needs, a longer column takes its cover down as far as it
    // needs, and only a page shorter than any window scrolls the column
    // under the wheel.
    void actionsClearTheMiniPlayer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("largeTitle");
        QTest::addColumn<bool>("fullCover");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("short title, tall page") << "Nine Char" << 1000 << true << true << false;
        QTest::newRow("short title, smallest window") << "Tides" << 800 << true << true << false;
        QTest::newRow("two-line title, smallest window")
            << "Harbour Lights and the Long Winter Crossing" << 800 << false << false << false;
        QTest::newRow("title cut after two lines, smallest window")
            << "A Very Long Album Title That Keeps Going Past Any Reasonable Width: The Complete Northern Sessions"
            << 800 << false << false << false;
        QTest::newRow("two-line title, a page shorter than any window")
            << "Harbour Lights and the Long Winter Crossing" << 600 << false << false << true;
    }
    void actionsClearTheMiniPlayer()
    {
        QFETCH(QString, name);
        QFETCH(int, height);
        QFETCH(bool, largeTitle);
        QFETCH(bool, fullCover);
        QFETCH(bool, scrolls);
        Shown s(clock_);
        ::AlbumPage record = waitTask(s.f.fixture.source->album(QStringLiteral("al-harbour")));
        record.album.name = name;
        const QString key = s.f->putAlbum(s.f.fixture.sourceId(), record);
        s.window.resize(1208, height);
        QVERIFY(s.show(key));
        // A large title keeps more than the small size; a long one the small size.
        if (largeTitle)
            QVERIFY2(s.page->titlePixelSize() > 44 && s.page->titlePixelSize() <= 72,
                     qPrintable(QString::number(s.page->titlePixelSize())));
        else
            QCOMPARE(s.page->titlePixelSize(), 44.0);
        QCOMPARE(s.page->coverSide() == 400, fullCover);
        QVERIFY(s.page->coverSide() >= 240);
        QCOMPARE(s.page->cover()->coverBox().width(), s.page->coverSide());
        QCOMPARE(s.page->columnOverflow() > 0, scrolls);
        const int clear = height - MiniPlayer::kPageRoom;
        const auto actionsBottom = [&s] { return s.page->moreButton()->geometry().bottom() + 1; };
        QCOMPARE(s.page->playButton()->geometry().top(), s.page->moreButton()->geometry().top());
        if (!scrolls) {
            QVERIFY2(actionsBottom() <= clear, qPrintable(QString::number(actionsBottom())));
            // Shrunk only as far as needed: the column ends close above the room.
            if (height == 800) QVERIFY2(actionsBottom() >= clear - 3, qPrintable(QString::number(actionsBottom())));
            return;
        }
        QVERIFY(actionsBottom() > clear);
        const QRect coverBefore = s.page->cover()->parentWidget()->geometry();
        // Over the track list the wheel leaves the column alone.
        const QPoint overColumn(200, 300);
        for (int i = 0; i < 6; ++i) wheel(s.window, overColumn, QPoint(0, -120));
        QCOMPARE(s.page->columnScroll(), s.page->columnOverflow());
        // Whole pixels: the column ends where the room begins, give or take one.
        QVERIFY2(actionsBottom() <= clear && actionsBottom() >= clear - 2,
                 qPrintable(QString::number(actionsBottom())));
        QCOMPARE(s.page->cover()->parentWidget()->geometry().top(), coverBefore.top() - int(s.page->columnOverflow()));
        // The actions take clicks where they now stand.
        click(s.page->playButton());
        QTRY_COMPARE(s.f->queue().size(), s.f->albumTracks(key)->size());
        for (int i = 0; i < 6; ++i) wheel(s.window, overColumn, QPoint(0, 120));
        QCOMPARE(s.page->columnScroll(), 0.0);
    }

    // Files of one album over two discs, written out of order, scan into the
    // disc and track order; the page host shows the album for its route and
    // its rows play the album from where they are.
    void localAlbumFromFilesInDiscOrder()
    {
        Shown s(clock_);
        const QString folder = s.f.home.path() + QStringLiteral("/music/Ada Lane/Two Sides");
        struct File {
            const char* name;
            int disc;
            int track;
            const char* title;
        };
        const File files[] = {{"CD2/a.wav", 2, 1, "Side B One"},
                              {"CD1/b.wav", 1, 2, "Side A Two"},
                              {"CD1/c.wav", 1, 1, "Side A One"},
                              {"CD2/d.wav", 2, 2, "Side B Two"}};
        for (const File& file : files) {
            fixture::Tags tags;
            tags.title = QString::fromUtf8(file.title);
            tags.artists = {QStringLiteral("Ada Lane")};
            tags.albumArtist = QStringLiteral("Ada Lane");
            tags.album = QStringLiteral("Two Sides");
            tags.date = QStringLiteral("2018-05-04");
            tags.disc = file.disc;
            tags.track = file.track;
            QVERIFY(fixture::writeAudio(folder + u'/' + QString::fromUtf8(file.name), tags));
        }
        waitTask(s.f->addMusicFolder(s.f.home.path() + QStringLiteral("/music")));
        QTRY_VERIFY(!s.f->localAlbums().isEmpty());
        QString key;
        for (const data::Album& album : s.f->localAlbums())
            if (album.name == QLatin1String("Two Sides")) key = album.id;
        QVERIFY(!key.isEmpty());

        // The route of a local album reaches the page through the page host.
        PageHost host(*s.f, &s.window);
        host.setGeometry(s.window.rect());
        s.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.window));
        const QString route = AppState::albumRoute(key);
        QVERIFY(route.startsWith(QLatin1String("/album/")));
        s.f->go(route);
        QTRY_VERIFY(qobject_cast<album::AlbumPage*>(host.currentPage()));
        s.clock->advance(1000);
        s.page = qobject_cast<album::AlbumPage*>(host.currentPage());
        QCOMPARE(s.page->key(), key);
        QTRY_COMPARE(s.page->geometry(), host.rect());

        const QStringList order{"Side A One", "Side A Two", "Side B One", "Side B Two"};
        QCOMPARE(namesOf(s.page->tracks().tracks()), order);
        QCOMPARE(s.page->kindText(), QStringLiteral("Album · 2018"));
        QCOMPARE(s.page->titleText(), QStringLiteral("Two Sides"));
        // The local source keeps the year of a release alone.
        QCOMPARE(s.page->tracks().footer(), QStringLiteral("Released in 2018"));
        QCOMPARE(s.page->artistLine()->names(), QStringLiteral("Ada Lane"));

        // A local album has no artist page: its artist line does not react.
        QVERIFY(!s.page->artistLine()->reacts());
        click(s.page->artistLine());
        QCOMPARE(s.f->path(), route);

        // A double click on the third row plays the album from there.
        s.viewport()->repaint();
        QTest::mouseDClick(s.viewport(), Qt::LeftButton, {}, s.titleOf(2));
        QCOMPARE(namesOf(s.f->queue()), order);
        QCOMPARE(s.f->track().name, QStringLiteral("Side B One"));
        QCOMPARE(s.f->from(), QStringLiteral("album:") + key);
        QCOMPARE(s.f->name(), QStringLiteral("Two Sides"));

        // Back leaves the page.
        click(s.page->backButton());
        QVERIFY(s.f->path() != route);
    }

    // A source album shows its playable tracks in order; play and shuffle
    // take the whole album, a row plays from itself and leaves the shuffle
    // mode alone, and the current row plays and pauses without a new queue.
    void sourceAlbumPlaysFromItsRows()
    {
        Shown s(clock_);
        const QString key = s.putFixtureAlbum(kHarbour);
        QCOMPARE(key, QStringLiteral("@fixture/al-harbour"));
        QVERIFY(s.show(key));
        const QList<data::Track> tracks = s.page->tracks().tracks();
        QCOMPARE(namesOf(tracks), kHarbourShown);
        QCOMPARE(s.page->titleText(), QStringLiteral("Harbour Lights"));
        QCOMPARE(s.page->kindText(), QStringLiteral("Album · 2023"));
        QCOMPARE(s.page->tracks().footer(), QStringLiteral("Released 2023-4-14\n℗ 2023 Fixture Records"));

        click(s.page->shuffleButton());
        QVERIFY(s.f->shuffle());
        QCOMPARE(s.f->queue().size(), tracks.size());
        QCOMPARE(s.f->from(), QStringLiteral("album:") + key);

        click(s.page->playButton());
        QVERIFY(!s.f->shuffle());
        QCOMPARE(s.f->queue(), tracks);
        QCOMPARE(s.f->track().key(), tracks[0].key());
        QCOMPARE(s.f->name(), QStringLiteral("Harbour Lights"));

        // With shuffle on, a row starts at its track and keeps the mode.
        s.f->toggleShuffle();
        QVERIFY(s.f->shuffle());
        QTest::mouseDClick(s.viewport(), Qt::LeftButton, {}, s.titleOf(2));
        QCOMPARE(s.f->track().key(), tracks[2].key());
        QVERIFY(s.f->shuffle());
        QTRY_VERIFY(s.f->playing());

        // The current row pauses and resumes; the queue stays as it is.
        const QList<data::Track> queue = s.f->queue();
        QTest::mouseDClick(s.viewport(), Qt::LeftButton, {}, s.titleOf(2));
        QTRY_VERIFY(!s.f->playing());
        QCOMPARE(s.f->queue(), queue);
        QCOMPARE(s.f->track().key(), tracks[2].key());
        QTest::mouseDClick(s.viewport(), Qt::LeftButton, {}, s.titleOf(2));
        QTRY_VERIFY(s.f->playing());
        QCOMPARE(s.f->queue(), queue);
        QTRY_VERIFY(s.page->tracks().stateOf(2).current);
        QVERIFY(!s.page->tracks().stateOf(4).current);

        // The number cell of a hovered row is a play button.
        moveTo(s.viewport(), s.numberOf(1));
        s.clock->advance(300);
        QTest::mouseClick(s.viewport(), Qt::LeftButton, {}, s.numberOf(1));
        QCOMPARE(s.f->track().key(), tracks[1].key());
    }

    // The heart of a hovered row likes the track through the state and stays
    // once liked.
    void heartLikesTheTrack()
    {
        Shown s(clock_);
        QVERIFY(s.show(s.putFixtureAlbum(kLowTide)));
        const data::Track track = s.page->tracks().tracks()[1];
        QVERIFY(!s.f->liked().contains(track.key()));
        const QPoint heart = s.heartOf(1);
        const QRect box(heart - QPoint(10, 10), QSize(21, 21));
        QCOMPARE(pixelsNear(s.shot(), box, theme::heart_small::liked, 60), 0);

        moveTo(s.viewport(), heart);
        s.clock->advance(300);
        QTest::mouseClick(s.viewport(), Qt::LeftButton, {}, heart);
        QVERIFY(s.f->liked().contains(track.key()));
        // The page follows the state's notification; the heart pops and
        // stays when the pointer leaves.
        QTRY_VERIFY(s.page->tracks().stateOf(1).liked);
        QVERIFY(s.page->tracks().cellOf(1) && s.page->tracks().cellOf(1)->pop.running());
        moveTo(s.viewport(), QPoint(s.viewport()->width() / 2, s.viewport()->height() - 5));
        s.clock->advance(800);
        QVERIFY(pixelsNear(s.shot(), box, theme::heart_small::liked, 60) > 30);
        QTRY_COMPARE(s.f.fixture.source->calls.filter(QStringLiteral("like ") + track.track->id).size(), 1);

        // A double click on a heart is two taps on it; the row does not play.
        const QList<data::Track> queue = s.f->queue();
        const QString other = s.page->tracks().tracks()[2].key();
        moveTo(s.viewport(), s.heartOf(2));
        s.clock->advance(300);
        QTest::mouseDClick(s.viewport(), Qt::LeftButton, {}, s.heartOf(2));
        QCOMPARE(s.f->queue(), queue);
        QVERIFY(s.f->track().key() != other);
    }

    // The painted controls of a row carry their names for assistive
    // technology, and the names follow the row's state.
    void rowControlsAreNamed()
    {
        Shown s(clock_);
        QVERIFY(s.show(s.putFixtureAlbum(kHarbour)));
        // A row of a track not liked yet, not the first one.
        const QList<data::Track> tracks = s.page->tracks().tracks();
        int n = 1;
        while (n < 4 && s.f->liked().contains(tracks[n].key())) ++n;
        QVERIFY(n < 4);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(s.list());
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QVERIFY(list->childCount() > n + 1);
        const auto controls = [&](int row) {
            QStringList names;
            QAccessibleInterface* item = list->child(row);
            for (int i = 0; item && i < item->childCount(); ++i) names << item->child(i)->text(QAccessible::Name);
            return names;
        };
        QAccessibleInterface* row = list->child(n);
        QCOMPARE(row->role(), QAccessible::ListItem);
        QCOMPARE(row->text(QAccessible::Name), tracks[n].name);
        QCOMPARE(controls(n), QStringList({"Play", "Like"}));
        QCOMPARE(row->child(0)->role(), QAccessible::Button);
        // The heart is named where it is drawn.
        const QPoint heart = s.viewport()->mapToGlobal(s.heartOf(n));
        QVERIFY((row->child(1)->rect().center() - heart).manhattanLength() <= 2);
        QCOMPARE(list->childAt(heart.x(), heart.y()), row);
        QCOMPARE(row->childAt(heart.x(), heart.y()), row->child(1));
    }

    // Save flips at once; the source's answer keeps it, or its refusal
    // turns it back with a toast.
    void saveFollowsTheSource_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("accepted") << false;
        QTest::newRow("refused") << true;
    }
    void saveFollowsTheSource()
    {
        QFETCH(bool, refused);
        Shown s(clock_);
        const QString key = s.putFixtureAlbum(kLowTide);
        QVERIFY(s.show(key));
        RoundBtn* save = s.page->saveButton();
        QVERIFY(!save->active());
        QCOMPARE(save->icon(), QStringLiteral("heart"));
        QCOMPARE(save->tooltip(), std::optional<QString>(l10n::L().actionSaveAlbum()));
        if (refused) s.f.fixture.source->failureMessages.insert(QStringLiteral("saveAlbum"), QString());

        ToastRecorder toasts;
        s.f.fixture.source->hold();
        click(save);
        QVERIFY(s.f->savedAlbumKeys().contains(key));
        QTRY_VERIFY(save->active());
        QCOMPARE(save->icon(), QStringLiteral("heart-filled"));
        QCOMPARE(save->tooltip(), std::optional<QString>(l10n::L().actionUnsave()));
        s.f.fixture.source->release();

        if (!refused) {
            QTRY_COMPARE(toasts.texts, QStringList{l10n::L().toastAlbumSaved(QStringLiteral("Low Tide Letters"))});
            QVERIFY(s.f->savedAlbumKeys().contains(key));
            QVERIFY(save->active());
            return;
        }
        QTRY_COMPARE(toasts.texts, QStringList{l10n::L().toastSaveAlbumFailed()});
        QVERIFY(!s.f->savedAlbumKeys().contains(key));
        QTRY_VERIFY(!save->active());
        QCOMPARE(save->icon(), QStringLiteral("heart"));
    }

    // The more button opens the album menu below itself; its entries reach
    // the state. The artist line opens the album's artist page.
    void albumMenuAndArtistLine()
    {
        Shown s(clock_);
        const QString key = s.putFixtureAlbum(kLowTide);
        QVERIFY(s.show(key));
        // The unavailable seventh track is not among the rows.
        QCOMPARE(namesOf(s.page->tracks().tracks()), kLowTideShown);
        click(s.page->moreButton());
        QVERIFY(menu::openMenu());
        QCOMPARE(openMenuLabels(), QStringList({l10n::L().actionPlay(), l10n::L().actionShuffle(),
                                                l10n::L().actionSaveAlbum(), l10n::L().npViewArtist()}));
        QVERIFY(chooseMenuEntry(l10n::L().actionShuffle()));
        QTRY_VERIFY(s.f->shuffle());
        QCOMPARE(s.f->from(), QStringLiteral("album:") + key);
        QCOMPARE(s.f->queue().size(), kLowTideShown.size());

        click(s.page->moreButton());
        QVERIFY(chooseMenuEntry(l10n::L().actionSaveAlbum()));
        QTRY_VERIFY(s.f->savedAlbumKeys().contains(key));
        QTRY_VERIFY(s.page->saveButton()->active());

        const QString artistRoute = s.page->album()->artistRoute;
        QVERIFY(!artistRoute.isEmpty());
        QVERIFY(s.page->artistLine()->reacts());
        hoverWidget(s.page->artistLine(), true);
        s.clock->advance(300);
        QCOMPARE(s.page->artistLine()->nameColor(), theme::accent);
        click(s.page->artistLine());
        QCOMPARE(s.f->path(), artistRoute);
    }

    // A right click on a row opens the track menu at the pointer; one on
    // the footer opens nothing.
    void rightClickOpensTheTrackMenu()
    {
        Shown s(clock_);
        QVERIFY(s.show(s.putFixtureAlbum(kLowTide)));
        const int footer = s.list()->rowCount() - 1;
        const QPoint below = s.list()->rowRect(footer).center().toPoint();
        moveTo(s.viewport(), below);
        QTest::mouseClick(s.viewport(), Qt::RightButton, {}, below);
        QVERIFY(!menu::openMenu());

        const QPoint row = s.titleOf(2);
        moveTo(s.viewport(), row);
        QTest::mouseClick(s.viewport(), Qt::RightButton, {}, row);
        QVERIFY(menu::openMenu());
        QVERIFY(openMenuLabels().contains(l10n::L().actionPlay()));
        QCOMPARE(s.list()->hoveredRow(), 2);
    }

    // A key without an album shows the back button and the not-found text alone.
    void unknownKeyShowsNotFound()
    {
        Shown s(clock_);
        s.f->go(QStringLiteral("/settings"));
        QVERIFY(s.show(QStringLiteral("nowhere")));
        QVERIFY(!s.page->album());
        QVERIFY(s.page->backButton()->isVisible());
        for (QWidget* part : {static_cast<QWidget*>(s.page->playButton()), static_cast<QWidget*>(s.page->saveButton()),
                              static_cast<QWidget*>(s.page->list()), static_cast<QWidget*>(s.page->artistLine())})
            QVERIFY(!part->isVisible());
        const QImage shot = s.page->grab().toImage();
        const int textTop = s.page->backButton()->geometry().bottom() + 1 + album::AlbumPage::kNotFoundBelowBack;
        QVERIFY(pixelsNear(shot, QRect(40, textTop, 300, 28), theme::album::notFound, 60) > 40);
        QCOMPARE(pixelsNear(shot, QRect(40, textTop + 60, 1000, 600), theme::album::notFound, 60), 0);
        click(s.page->backButton());
        QVERIFY(s.f->path() != QLatin1String("/settings"));
    }

private:
    motion::ManualClock clock_;
};

QTEST_MAIN(TestAlbumPage)
#include "tst_album_page.moc"
