#include <QFontMetricsF>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>

#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "pages/library/added_text.h"
#include "pages/library/empty_state.h"
#include "pages/library/song_row_look.h"
#include "pages/library/songs_body.h"
#include "pages/library/songs_grouping.h"
#include "pages/library/songs_model.h"
#include "pages/library/theme_library_tokens.h"
#include "pages/library/year_scrubber.h"
#include "state/source_library.h"
#include "support/app_state_test_access.h"
#include "support/gate.h"
#include "support/pointer.h"
#include "support/step_recorder.h"
#include "support/view_fixture.h"
#include "support/widget_input.h"
#include "ui/buttons.h"
#include "ui/empty_message.h"
#include "ui/image_service.h"
#include "ui/menu.h"
#include "ui/motion.h"
#include "ui/no_bars.h"
#include "ui/painted_list.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/theme_player_tokens.h"
#include "ui/track_row_view.h"

// The songs tab: its order and month groups, the added and total texts, and
// the body over a real state: double click plays from a row, the heart likes
// through the state, the scrubber jumps, a right click opens the track menu.

using library::SongsBody;

namespace {

std::optional<QDateTime> at(const QString& text)
{
    if (text.isEmpty()) return std::nullopt;
    return QDateTime::fromString(text, Qt::ISODate);
}

data::Track song(const QString& name, const QString& added, qint64 seconds = 185)
{
    data::Track t;
    t.name = name;
    t.artists = QStringLiteral("Someone");
    t.seconds = seconds;
    t.added = at(added);
    return t;
}

QStringList namesOf(const QList<data::Track>& tracks)
{
    QStringList names;
    for (const data::Track& t : tracks) names << t.name;
    return names;
}

// How many pixels of the area are near the colour.
int pixelsNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 40)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <=
                tolerance)
                ++count;
        }
    return count;
}

// The songs body over the fixture's state, its library holding the tracks given.
struct Songs {
    explicit Songs(motion::ManualClock& clock) : clock(&clock) {}
    motion::ManualClock* clock;
    FixtureApp f;
    QWidget window;
    SongsBody* body = nullptr;

    // The fixture's library tracks (89, all added in the spring of 2024).
    QList<data::Track> libraryTracks()
    {
        const std::shared_ptr<SourceLibrary> library = f->library();
        const auto loaded = [&] {
            return !library->loading.contains(SourceLibrary::kTracks) && !library->tracks->isEmpty();
        };
        if (!QTest::qWaitFor(loaded, 10000)) return {};
        return *library->tracks;
    }
    void setTracks(QList<data::Track> tracks)
    {
        const std::shared_ptr<SourceLibrary> library = f->library();
        library->tracks = freeze(std::move(tracks));
        f->notifyListeners(StateArea::library);
    }
    bool show()
    {
        window.resize(1208, 820);
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor::fromRgba(theme::P.bg));
        window.setPalette(palette);
        body = new SongsBody(*f, &window);
        body->setGeometry(window.rect());
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) return false;
        // The rows' entrance runs to its end.
        body->list()->viewport()->repaint();
        clock->advance(1000);
        return true;
    }
    PaintedList* list() const { return body->list(); }
    QWidget* viewport() const { return body->list()->viewport(); }
    // A point on the row's title: no link, no button.
    QPoint titleOf(int entry) const
    {
        const QRectF row = list()->rowRect(entry);
        return QPoint(int(row.left() + 48 + 40 + 12 + 10), int(row.top() + 16));
    }
    QPoint heartOf(int entry) const
    {
        const QRectF row = list()->rowRect(entry);
        return QPoint(int(row.right() - 8 - 36 - 8 - 14), int(row.center().y()));
    }
};

}  // namespace

class TestLibrarySongs : public QObject {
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

    // The added text counts calendar days back from today's local date.
    void addedText_data()
    {
        QTest::addColumn<QString>("today");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("text");
        QTest::newRow("no time") << "2026-06-15"
                                 << ""
                                 << "";
        QTest::newRow("one minute past midnight") << "2026-06-15"
                                                  << "2026-06-15T00:01:00"
                                                  << "Today";
        QTest::newRow("a later date") << "2026-06-15"
                                      << "2026-08-02T10:00:00"
                                      << "Today";
        QTest::newRow("late on the day before") << "2026-06-15"
                                                << "2026-06-14T22:00:00"
                                                << "Yesterday";
        QTest::newRow("early on the day before") << "2026-06-15"
                                                 << "2026-06-14T00:00:00"
                                                 << "Yesterday";
        QTest::newRow("six days") << "2026-06-15"
                                  << "2026-06-09T12:00:00"
                                  << "6d ago";
        QTest::newRow("seven days, same year") << "2026-06-15"
                                               << "2026-06-08T12:00:00"
                                               << "6/8";
        QTest::newRow("months back") << "2026-06-15"
                                     << "2026-01-31T12:00:00"
                                     << "1/31";
        QTest::newRow("seven days, last year") << "2026-01-03"
                                               << "2025-12-27T09:00:00"
                                               << "2025-12-27";
        QTest::newRow("years back") << "2026-06-15"
                                    << "2019-03-05T09:00:00"
                                    << "2019-3-5";
    }
    void addedText()
    {
        QFETCH(QString, today);
        QFETCH(QString, added);
        QFETCH(QString, text);
        QCOMPARE(library::addedText(at(added), QDate::fromString(today, Qt::ISODate), l10n::L()), text);
    }

    // Newest first, undated last in library order; one group per month with
    // its count, a running index, the added and duration texts.
    void groupsByMonth()
    {
        const QList<data::Track> tracks{
            song("a", "2026-05-03T10:00:00"),
            song("b", ""),
            song("c", "2026-06-10T10:00:00", 61),
            song("d", "2025-06-01T10:00:00"),
            song("e", ""),
            song("f", "2026-06-12T09:00:00"),
            song("g", "2026-05-20T10:00:00"),
            song("h", "2026-06-10T08:00:00"),
        };
        const QList<data::Track> sorted = library::_byAdded(tracks);
        QCOMPARE(namesOf(sorted), (QStringList{"f", "c", "h", "g", "a", "d", "b", "e"}));

        const QList<library::SongGroup> groups = library::_months(sorted, l10n::L(), QDate(2026, 6, 15));
        QStringList titles, counts, rows;
        for (const library::SongGroup& group : groups) {
            titles << group.month.title;
            counts << group.month.count;
            for (const library::SongRow& row : group.month.rows)
                rows << QStringLiteral("%1 %2 %3 %4").arg(row.index).arg(row.title, row.added, row.duration);
        }
        QCOMPARE(titles, (QStringList{"2026-6", "2026-5", "2025-6", "Earlier"}));
        QCOMPARE(counts, (QStringList{"3 tracks", "2 tracks", "1 tracks", "2 tracks"}));
        QCOMPARE(rows, (QStringList{"1 f 3d ago 3:05", "2 c 5d ago 1:01", "3 h 5d ago 3:05", "4 g 5/20 3:05",
                                    "5 a 5/3 3:05", "6 d 2025-6-1 3:05", "7 b  3:05", "8 e  3:05"}));
        QCOMPARE(groups[0].year, std::optional<int>(2026));
        QCOMPARE(groups[0].monthNum, std::optional<int>(6));
        QCOMPARE(groups[3].year, std::nullopt);
        QCOMPARE(groups[3].monthNum, std::nullopt);

        // The list: a heading before each group; years newest first; the
        // scrubber's label names the year and month, or the undated group.
        const library::SongsModel model = library::buildSongs(freeze(tracks), l10n::L(), QDate(2026, 6, 15));
        QCOMPARE(model.entries.size(), 12);
        QVERIFY(model.entries[0].heading() && model.entries[0].first);
        QVERIFY(model.entries[4].heading() && !model.entries[4].first);
        QCOMPARE(model.years, (QStringList{"2026", "2025"}));
        QCOMPARE(model.seconds, 7 * 185 + 61);
        QCOMPARE(model.labelAt(0), QStringLiteral("2026.06"));
        QCOMPARE(model.labelAt(5.0 / 11), QStringLiteral("2026.05"));
        QCOMPARE(model.labelAt(1), QStringLiteral("Earlier"));
        QCOMPARE(library::buildSongs(freeze<data::Track>({}), l10n::L(), QDate(2026, 6, 15)).labelAt(0.5), QString());
    }

    void totalTime_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << qint64(0) << "0 min";
        QTest::newRow("half a minute rounds up") << qint64(30) << "1 min";
        QTest::newRow("just under an hour") << qint64(3599) << "60 min";
        QTest::newRow("an hour") << qint64(3600) << "1 hr";
        QTest::newRow("just under an hour and a half") << qint64(5399) << "1 hr";
        QTest::newRow("an hour and a half rounds up") << qint64(5400) << "2 hr";
    }
    void totalTime()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(library::_hours(seconds, l10n::L()), text);
    }

    // Headings are rows of the list; the first has no space above it. Without
    // songs the tab shows its empty message instead.
    void headingsAndEmptyTab()
    {
        Songs s(clock_);
        const QList<data::Track> tracks = s.libraryTracks();
        QVERIFY(tracks.size() > 28);
        QVERIFY(s.show());
        // The fixture's songs were added in the spring of 2024, 28 a month.
        const int months = int(tracks.size() + 27) / 28;
        QTRY_COMPARE(s.body->model().entries.size(), tracks.size() + months);
        QCOMPARE(s.body->model().groups.size(), months);
        QCOMPARE(s.body->totalText(), library::_hours(s.body->model().seconds, l10n::L()));
        QCOMPARE(s.list()->rowRect(0).height(), SongsBody::headingHeight(true));
        QCOMPARE(s.list()->rowRect(1).height(), 52.0);
        const int second = 1 + int(s.body->model().groups[0].month.rows.size());
        QVERIFY(s.body->model().entries[second].heading());
        QCOMPARE(s.list()->rowRect(second).height(), SongsBody::headingHeight(true) + 22);
        QCOMPARE(s.body->scrubber()->fraction(), 0.0);

        s.setTracks({});
        QTRY_VERIFY(s.body->emptyView());
        auto* holder = qobject_cast<library::EmptyAt*>(s.body->emptyView());
        QVERIFY(holder);
        QCOMPARE(qobject_cast<EmptyMessage*>(holder->view())->title(), l10n::L().libraryNoSongs());
        QVERIFY(!s.list()->isVisible());

        s.setTracks(tracks);
        QTRY_VERIFY(!s.body->emptyView());
        QVERIFY(s.list()->isVisible());
    }

    // A list longer than what is built on the spot is sorted and grouped on
    // a worker thread: a new tab stands without rows until they are ready, a
    // shown tab keeps its rows meanwhile, and a list that replaced another
    // during its build is the one that stays.
    void longListBuiltOffTheWindowThread()
    {
        Songs s(clock_);
        const QList<data::Track> fixture = s.libraryTracks();
        QVERIFY(!fixture.isEmpty());
        QVERIFY(s.show());
        QTRY_COMPARE(s.body->model().sorted().size(), fixture.size());
        const auto generated = [](int count, const QString& tag) {
            QList<data::Track> tracks;
            for (int i = 0; i < count; ++i)
                tracks << song(
                    tag + QString::number(i),
                    QDateTime(QDate(2020, 1, 1), QTime(12, 0)).addSecs(qint64(i) * 3600).toString(Qt::ISODate));
            return tracks;
        };
        const int count = int(SongsBody::kBuiltOnTheSpot) + 500;

        s.setTracks(generated(count, QStringLiteral("first ")));
        QTRY_VERIFY(s.body->building());
        QCOMPARE(s.body->model().sorted().size(), fixture.size());
        s.setTracks(generated(count + 1, QStringLiteral("second ")));
        QTRY_VERIFY(!s.body->building());
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(s.body->model().sorted().size(), count + 1);
        QCOMPARE(s.body->model().sortedAt(0).name, QStringLiteral("second %1").arg(count));
        // The rows were placed with the model, where the list lays them out:
        // a heading's height, the first one's without the room above it.
        const library::SongsModel& built = s.body->model();
        QVERIFY(built.offsets);
        QCOMPARE(built.offsets->size(), size_t(built.entries.size()) + 1);
        const double top = s.list()->rowRect(0).top();
        for (const int entry : {0, 1, 2, int(built.entries.size()) / 2, int(built.entries.size()) - 1}) {
            QCOMPARE(s.list()->rowRect(entry).top() - top, (*built.offsets)[size_t(entry)]);
            QCOMPARE(s.list()->rowRect(entry).height(), built.entries[entry].heading()
                                                            ? SongsBody::headingHeight(built.entries[entry].first)
                                                            : library::SongRowLook::kHeight);
        }

        SongsBody fresh(*s.f, &s.window);
        QVERIFY(fresh.building());
        QVERIFY(fresh.model().entries.isEmpty());
        QTRY_COMPARE(fresh.model().sorted().size(), count + 1);
        QCOMPARE(fresh.builds(), 1);
    }

    // The rows of a long list are freed on a pool thread, both when a
    // rescan's songs replace them and when the tab goes with its list.
    void longListsRowsFreedOffTheWindowThread()
    {
        Songs s(clock_);
        QVERIFY(!s.libraryTracks().isEmpty());
        QVERIFY(s.show());
        const auto generated = [](int count) {
            QList<data::Track> tracks;
            for (int i = 0; i < count; ++i)
                tracks << song(
                    QStringLiteral("song %1").arg(i),
                    QDateTime(QDate(2020, 1, 1), QTime(12, 0)).addSecs(qint64(i) * 3600).toString(Qt::ISODate));
            return tracks;
        };
        const int count = int(SongsBody::kBuiltOnTheSpot) + 500;
        s.setTracks(generated(count));
        QTRY_COMPARE(s.body->model().sorted().size(), count);
        QThreadPool::globalInstance()->waitForDone();

        StepRecorder recorder;
        s.setTracks(generated(count + 1));
        QTRY_COMPARE(s.body->model().sorted().size(), count + 1);
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(recorder.counts().value("songs: free"), 1);

        delete s.body;
        s.body = nullptr;
        QThreadPool::globalInstance()->waitForDone();
        recorder.stop();
        QList<QByteArray> onMainThread;
        QCOMPARE(recorder.counts(&onMainThread).value("songs: free"), 2);
        QVERIFY2(onMainThread.isEmpty(), onMainThread.join(", ").constData());
    }

    // Songs that replace the shown ones (a rescan found a changed file)
    // change under the reader: the rows show the new texts where they stood,
    // and nothing rises in again, though the list rests at its start.
    void replacedSongsChangeInPlace()
    {
        Songs s(clock_);
        QList<data::Track> tracks = s.libraryTracks();
        QVERIFY(!tracks.isEmpty());
        QVERIFY(s.show());
        QTRY_COMPARE(s.body->model().sorted().size(), tracks.size());
        QCOMPARE(s.list()->verticalScrollBar()->value(), 0);
        s.viewport()->repaint();
        QVERIFY(!s.list()->fading());
        const int builds = s.body->builds();

        const QString renamed = QStringLiteral("Renamed on disk");
        const QString replaced = s.body->model().sortedAt(0).name;
        for (data::Track& t : tracks)
            if (t.name == replaced) t.name = renamed;
        s.setTracks(tracks);
        QTRY_COMPARE(s.body->builds(), builds + 1);
        QCOMPARE(s.body->model().sortedAt(0).name, renamed);
        s.viewport()->repaint();
        QVERIFY(!s.list()->fading());
        QCOMPARE(s.list()->verticalScrollBar()->value(), 0);
    }

    // Double click plays the library from that row; on the current row it pauses.
    void doubleClickPlaysFromRow()
    {
        Songs s(clock_);
        QVERIFY(!s.libraryTracks().isEmpty());
        QVERIFY(s.show());
        QTRY_VERIFY(s.list()->rowCount() > 10);
        const library::SongsModel model = s.body->model();
        const int entry = 3;
        const int track = model.trackOf(model.entries[entry]);
        QCOMPARE(track, 2);

        QTest::mouseDClick(s.viewport(), Qt::LeftButton, {}, s.titleOf(entry));
        QCOMPARE(s.f->queue(), model.sorted());
        QCOMPARE(s.f->track().key(), model.sortedAt(track).key());
        QCOMPARE(s.f->upNext().size(), qsizetype(model.order.size()) - 3);
        QTRY_VERIFY(s.f->playing());
        // The row has heard that its track is current.
        QTRY_VERIFY(s.body->stateOf(entry).current);

        QTest::mouseDClick(s.viewport(), Qt::LeftButton, {}, s.titleOf(entry));
        QTRY_VERIFY(!s.f->playing());
        QCOMPARE(s.f->track().key(), model.sortedAt(track).key());
        QTest::mouseDClick(s.viewport(), Qt::LeftButton, {}, s.titleOf(entry));
        QTRY_VERIFY(s.f->playing());

        // Play and shuffle take the whole list in the same order.
        QTest::mouseClick(s.body->shufflePill(), Qt::LeftButton);
        QVERIFY(s.f->shuffle());
        QCOMPARE(s.f->queue().size(), qsizetype(model.order.size()));
        QTest::mouseClick(s.body->playPill(), Qt::LeftButton);
        QVERIFY(!s.f->shuffle());
        QCOMPARE(s.f->queue(), model.sorted());
        QCOMPARE(s.f->track().key(), model.sortedAt(0).key());
    }

    // The heart of a hovered row likes the song through the state; when the
    // source refuses, the heart goes back.
    void heartTogglesLike_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("accepted") << false;
        QTest::newRow("refused") << true;
    }
    void heartTogglesLike()
    {
        QFETCH(bool, refused);
        Songs s(clock_);
        QVERIFY(!s.libraryTracks().isEmpty());
        if (refused) s.f.fixture.source->failing << QStringLiteral("like");
        QVERIFY(s.show());
        QTRY_VERIFY(s.list()->rowCount() > 10);
        const library::SongsModel model = s.body->model();
        const int entry = 2;
        const QString key = model.keys[model.trackOf(model.entries[entry])];
        QVERIFY(!s.f->liked().contains(key));
        const QPoint heart = s.heartOf(entry);
        const QRect heartBox(heart - QPoint(10, 10), QSize(21, 21));

        // Hidden at rest, shown under the pointer.
        QCOMPARE(pixelsNear(s.viewport()->grab().toImage(), heartBox, theme::heart_small::idle, 30), 0);
        moveTo(s.viewport(), heart);
        clock_.advance(500);
        QTRY_VERIFY(pixelsNear(s.viewport()->grab().toImage(), heartBox, theme::heart_small::hover, 30) > 5);

        // The heart turns at once; the source answers later.
        s.f.fixture.source->hold();
        QTest::mouseClick(s.viewport(), Qt::LeftButton, {}, heart);
        QVERIFY(s.f->liked().contains(key));
        QTRY_VERIFY(s.body->cellOf(entry) && s.body->cellOf(entry)->pop.running());
        clock_.advance(500);
        QTRY_VERIFY(pixelsNear(s.viewport()->grab().toImage(), heartBox, theme::heart_small::liked, 60) > 30);
        s.f.fixture.source->release();

        if (!refused) {
            // Liked, the heart stays when the pointer leaves.
            QTRY_VERIFY(!AppStateTestAccess(*s.f).likeInFlight.contains(key));
            QVERIFY(s.f->liked().contains(key));
            hoverWidget(s.viewport(), false);
            clock_.advance(500);
            QVERIFY(pixelsNear(s.viewport()->grab().toImage(), heartBox, theme::heart_small::liked, 60) > 30);

            // A double click on a heart is two taps on it; the row does not play.
            moveTo(s.viewport(), heart);
            clock_.advance(300);
            QTest::mouseDClick(s.viewport(), Qt::LeftButton, {}, heart);
            QVERIFY(s.f->queue().isEmpty());
            QVERIFY(!s.f->playing());
            return;
        }
        QTRY_VERIFY(!s.f->liked().contains(key));
        clock_.advance(500);
        QTRY_COMPARE(pixelsNear(s.viewport()->grab().toImage(), heartBox, theme::heart_small::liked, 60), 0);
    }

    // A tap on the scrubber glides the list to that place: here the songs of a year.
    void scrubberJumpsToYear()
    {
        Songs s(clock_);
        QList<data::Track> tracks = s.libraryTracks();
        QVERIFY(!tracks.isEmpty());
        // Spread over three years, a month apart, newest first.
        for (int i = 0; i < tracks.size(); ++i)
            tracks[i].added = QDateTime(QDate(2026, 6, 1).addMonths(-i), QTime(10, 0));
        s.setTracks(tracks);
        QVERIFY(s.show());
        QTRY_VERIFY(s.body->model().years.contains("2022"));
        QCOMPARE(s.body->model().years.first(), QStringLiteral("2026"));
        const library::SongsModel model = s.body->model();
        int target = -1;
        for (int i = 0; i < model.entries.size() && target < 0; ++i)
            if (model.groups[model.entries[i].group].year == 2022) target = i;
        QVERIFY(target > 0);

        // Where the heading of 2022 stands in the list's scroll range.
        const QScrollBar* bar = s.list()->verticalScrollBar();
        const double wanted = (s.list()->rowRect(target + 1).top() + bar->value()) / bar->maximum();
        const double y = (wanted * 52 + 3) * library::VTicks::kPitch;
        QTest::mouseClick(s.body->scrubber(), Qt::LeftButton, {}, QPoint(20, int(std::round(y))));
        for (int i = 0; i < 6; ++i) clock_.advance(100);
        QTRY_VERIFY(!theme::NoBars::of(s.list())->animating());
        const int top = s.list()->rowAt(QPoint(20, 2));
        QVERIFY(top >= 0);
        QCOMPARE(model.groups[model.entries[top].group].year, std::optional<int>(2022));
        QCOMPARE(s.body->fraction(), double(bar->value()) / bar->maximum());
        QCOMPARE(s.body->scrubber()->fraction(), s.body->fraction());

        // To the end and back to the start.
        QTest::mouseClick(s.body->scrubber(), Qt::LeftButton, {}, QPoint(20, 547));
        for (int i = 0; i < 6; ++i) clock_.advance(100);
        QTRY_COMPARE(bar->value(), bar->maximum());
        QCOMPARE(s.body->fraction(), 1.0);
        QTest::mouseClick(s.body->scrubber(), Qt::LeftButton, {}, QPoint(20, 10));
        for (int i = 0; i < 6; ++i) clock_.advance(100);
        QTRY_COMPARE(bar->value(), 0);
    }

    // A right click on a song opens its track menu and keeps the row lit; one
    // on a heading opens nothing.
    void secondaryClickOpensTrackMenu()
    {
        Songs s(clock_);
        QVERIFY(!s.libraryTracks().isEmpty());
        QVERIFY(s.show());
        QTRY_VERIFY(s.list()->rowCount() > 10);
        const QPoint heading = s.list()->rowRect(0).center().toPoint();
        moveTo(s.viewport(), heading);
        QTest::mouseClick(s.viewport(), Qt::RightButton, {}, heading);
        QVERIFY(!menu::openMenu());

        const QPoint row = s.titleOf(4);
        moveTo(s.viewport(), row);
        QTest::mouseClick(s.viewport(), Qt::RightButton, {}, row);
        QVERIFY(menu::openMenu());
        hoverWidget(s.viewport(), false);
        QCOMPARE(s.list()->hoveredRow(), 4);
        menu::closeMenu();
        QCOMPARE(s.list()->hoveredRow(), -1);
    }

    // A resting row draws its artist and album links from glyphs shaped once,
    // pixel for pixel as the link lines draw themselves, whole or cut.
    void restingLinksDrawAsTheirLines_data()
    {
        QTest::addColumn<double>("width");
        QTest::newRow("wide") << 1200.0;
        QTest::newRow("album cut") << 800.0;
        QTest::newRow("album gone") << 560.0;
        QTest::newRow("artists cut") << 420.0;
    }
    void restingLinksDrawAsTheirLines()
    {
        QFETCH(double, width);
        Songs s(clock_);
        const QList<data::Track> library = s.libraryTracks();
        QVERIFY(!library.isEmpty());
        data::Track track = library.first();
        QVERIFY(track.track);
        // Several artists joined by separators, and a long album name.
        for (const QString& name :
             {QStringLiteral("Ada Lovelace"), QStringLiteral("Bo Diddley"), QStringLiteral("Cy Twombly & The Lines")})
            track.track->artists << Artist{name.toLower(), name, QString()};
        track.album = QStringLiteral("A Rather Long Album Name That Will Not Fit Everywhere");
        library::SongRow row{7, track.name, QStringLiteral("3 days ago"), QStringLiteral("3:05"), QString()};
        const QSizeF size(width, library::SongRowLook::kHeight);
        const track_row::Look look = library::SongRowLook::look();
        const TrackRowItem item{&track, row.title, row.added, row.duration, row.cover, row.index};

        const auto shot = [&](bool fromLines) {
            const auto layout = TrackRowView::layout(*s.f, look, item, size.width(), &s.window);
            if (fromLines) {
                layout->artistsRuns.clear();
                layout->albumRuns.clear();
            }
            QImage image((size * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            RowPaint paint;
            paint.index = 0;
            paint.size = size;
            paint.layout = layout.get();
            TrackRowView::paint(painter, look, paint, *layout, item, {}, nullptr);
            if (fromLines) {
                layout->artists.paint(painter, layout->artistsAt);
                layout->album.paint(painter, layout->albumAt);
            }
            return image;
        };
        QCOMPARE(shot(false), shot(true));
    }

    // Rows share their names and added texts through the cache only where
    // they are alike: a row with another album, other artists, another added
    // text or at another width gets its own, as a row laid out afresh has it.
    void sharedTextsFollowTheirRow_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("differs");
        QTest::newRow("same row") << QString() << false;
        QTest::newRow("album") << QStringLiteral("album") << true;
        QTest::newRow("artists") << QStringLiteral("artists") << true;
        QTest::newRow("added") << QStringLiteral("added") << true;
        QTest::newRow("narrower") << QStringLiteral("width") << true;
    }
    void sharedTextsFollowTheirRow()
    {
        QFETCH(QString, change);
        QFETCH(bool, differs);
        Songs s(clock_);
        const QList<data::Track> library = s.libraryTracks();
        QVERIFY(!library.isEmpty());
        data::Track track = library.first();
        QVERIFY(track.track);
        track.album = QStringLiteral("Tide Tables, Collected and Annotated");
        // Names too long for the column at either width: cut at each.
        for (const QString& name :
             {QStringLiteral("Ada Lovelace"), QStringLiteral("Bo Diddley"), QStringLiteral("Cy Twombly"),
              QStringLiteral("Dee Dee Ramone"), QStringLiteral("Eve Ensler and the Long Names Orchestra")})
            track.track->artists << Artist{name.toLower(), name, QString()};
        library::SongRow row{3, track.name, QStringLiteral("2 days ago"), QStringLiteral("4:10"), QString()};
        double width = 1100;
        const track_row::Look look = library::SongRowLook::look();
        const auto item = [&] {
            return TrackRowItem{&track, row.title, row.added, row.duration, row.cover, row.index};
        };
        TrackTextCache cache;
        const auto base = TrackRowView::layout(*s.f, look, item(), width, &s.window, &cache);

        if (change == QLatin1String("album")) track.album = QStringLiteral("Another Album");
        if (change == QLatin1String("artists"))
            track.track->artists = {Artist{QStringLiteral("zed"), QStringLiteral("Zed Zebra"), QString()}};
        if (change == QLatin1String("added")) row.added = QStringLiteral("Yesterday");
        if (change == QLatin1String("width")) width = 620;
        const auto shared = TrackRowView::layout(*s.f, look, item(), width, &s.window, &cache);
        const auto fresh = TrackRowView::layout(*s.f, look, item(), width, &s.window);

        const auto texts = [](const TrackRowLayout& layout) {
            QStringList routes;
            for (const LinkSpan& span : layout.links)
                routes << span.segment.route.value_or(QString()) + u'@' + QString::number(span.rect.left()) + u',' +
                              QString::number(span.rect.width());
            return QStringList{layout.artists.shownText(), layout.album.shownText(), layout.added} + routes;
        };
        QCOMPARE(texts(*shared), texts(*fresh));
        QCOMPARE(shared->artistsRuns, fresh->artistsRuns);
        QCOMPARE(shared->albumRuns, fresh->albumRuns);
        QCOMPARE(shared->addedRuns, fresh->addedRuns);
        QCOMPARE(shared->artistsAt, fresh->artistsAt);
        QCOMPARE(shared->albumAt, fresh->albumAt);
        const bool changed = texts(*base) != texts(*fresh) || base->artistsRuns != fresh->artistsRuns ||
                             base->albumRuns != fresh->albumRuns || base->addedRuns != fresh->addedRuns;
        QCOMPARE(changed, differs);
    }

    // A title is shown as an elided text of its column shows it: whole when
    // it fits, cut with an ellipsis when it does not, also a hair's breadth
    // from the column's end.
    void titleShowsAsElided_data()
    {
        QTest::addColumn<QString>("title");
        // The title column's room beyond the title's width; none: a wide row.
        QTest::addColumn<std::optional<double>>("room");
        QTest::newRow("fits") << QStringLiteral("Harbour Lights") << std::optional<double>();
        QTest::newRow("cut") << QStringLiteral("The Lighthouse Keeper's Daughter and Other Long Stories of the Sea")
                             << std::optional<double>();
        QTest::newRow("half a pixel to spare") << QStringLiteral("Salt and Silver") << std::optional(0.5);
        QTest::newRow("a pixel and a half to spare") << QStringLiteral("Salt and Silver") << std::optional(1.5);
        QTest::newRow("a pixel short") << QStringLiteral("Salt and Silver") << std::optional(-1.0);
        QTest::newRow("line break") << QStringLiteral("Two\nLines") << std::optional<double>();
        QTest::newRow("right to left") << QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD")
                                       << std::optional<double>();
    }
    void titleShowsAsElided()
    {
        QFETCH(QString, title);
        QFETCH(std::optional<double>, room);
        Songs s(clock_);
        const QList<data::Track> library = s.libraryTracks();
        QVERIFY(!library.isEmpty());
        using library::SongRowLook;
        const QFont font = theme::ts(15, theme::Ts().w(700).f(theme::F::semi)).font;
        const QFontMetricsF metrics(font);
        // A row just wide enough for all columns, then narrower by what the
        // title's column gives up.
        const double full = SongRowLook::kIndexWidth + SongRowLook::kCover + 12 + SongRowLook::kTextColumn +
                            SongRowLook::kAlbumColumn + heart_small::kBox + 8 + SongRowLook::kDurationWidth + 8;
        // What the title may take: its column less the gap kept before the album's.
        double column = SongRowLook::kTextColumn - SongRowLook::kColumnGap;
        if (room) column = metrics.horizontalAdvance(title) + *room;
        const double width =
            full - SongRowLook::kAlbumColumn - (SongRowLook::kTextColumn - SongRowLook::kColumnGap - column);
        const library::SongRow row{1, title, QString(), QStringLiteral("3:05"), QString()};
        const data::Track& track = library.first();
        const auto layout = TrackRowView::layout(
            *s.f, SongRowLook::look(), TrackRowItem{&track, row.title, row.added, row.duration, row.cover, row.index},
            width, &s.window);
        const QString shown = metrics.elidedText(title, Qt::ElideRight, column);
        QCOMPARE(layout->title, shown);
        QCOMPARE(layout->titleRuns, theme::glyphRunsAt(font, shown, layout->titleAt));
    }

    // Rows at rest are laid down from kept pictures; a cover that arrives
    // after its row's picture was made shows, as a list without pictures
    // draws it.
    void keptRowsShowTheirCovers()
    {
        // Covers wait until the rows' pictures are made.
        Gate covers;
        covers.closed = true;
        ImageService::instance().setLoader([&covers](QString, int width) -> QCoro::Task<QImage> {
            co_await covers.pass();
            QImage image(width, width, QImage::Format_RGB32);
            image.fill(QColor(200, 60, 40));
            co_return image;
        });
        const auto restoreLoader = qScopeGuard([] { ImageService::instance().setLoader({}); });
        Songs s(clock_);
        QVERIFY(!s.libraryTracks().isEmpty());
        QVERIFY(s.show());
        QTRY_VERIFY(s.list()->rowCount() > 10);
        // At the window's own ratio: the pictures serve its paints as well.
        const auto frame = [&] {
            QImage image(s.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor::fromRgba(theme::P.bg));
            s.viewport()->render(&image, {}, {}, QWidget::DrawChildren);
            return image;
        };
        const int entry = 3;
        const QRectF row = s.list()->rowRect(entry);
        // The middle of the row's cover.
        const QRect cover = QRectF(row.left() + 48 + 8, row.top() + 12, 24, 28).toRect();
        const auto coverShown = [&] {
            return pixelsNear(frame(), cover, QColor::fromRgba(theme::P.bg), 6) < cover.width() * cover.height() / 2;
        };
        // The pictures are made before any cover came.
        for (int i = 0; i < 8; ++i) frame();
        QVERIFY(s.list()->keptPictures() > 5);
        QVERIFY(!coverShown());
        QVERIFY(covers.waiting() > 0);
        covers.open();
        QTRY_VERIFY(coverShown());

        const QImage kept = frame();
        QVERIFY(s.list()->keptPictures() > 5);
        s.list()->setBackdrop({});
        QCOMPARE(kept, frame());
    }

private:
    motion::ManualClock clock_;
};

QTEST_MAIN(TestLibrarySongs)
#include "tst_library_songs.moc"
