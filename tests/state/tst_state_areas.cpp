/*
 * Runs AppState operations one at a time and compares the areas each one signals with a table of
 * expected sets. The test body builds a player with three queued tracks, lets pending events run,
 * and only then attaches its spies; attached earlier, they would count the setup's signals too. It
 * then calls the operation whose name the row holds and compares the per-area signals, the
 * combined notification and the position notifier. A last test looks at the save timer after an
 * update that touches nothing.
 */
#include <QSignalSpy>
#include <QTest>

#include "state/app_state.h"
#include "support/app_state_test_access.h"
#include "support/player_fixture.h"

using namespace std::chrono_literals;

namespace {

// The areas whose own signal was emitted since the spies were made.
class AreaSpies {
public:
    // The spies follow kStateAreas, so an area added to that list is watched without a change
    // here.
    explicit AreaSpies(AppState& app)
    {
        for (const StateArea area : kStateAreas)
            spies_.emplace_back(area, std::make_unique<QSignalSpy>(&app, AppState::areaSignal(area)));
    }

    // Tells whether an area fired, not how often; the number of notifications is checked through
    // anyAreaChanged instead.
    StateAreas signalled() const
    {
        StateAreas areas;
        for (const auto& [area, spy] : spies_) {
            if (!spy->isEmpty()) areas |= area;
        }
        return areas;
    }

private:
    // A QSignalSpy can be neither copied nor moved, so each sits behind a unique_ptr while the
    // vector grows.
    std::vector<std::pair<StateArea, std::unique_ptr<QSignalSpy>>> spies_;
};

}  // namespace

class TestStateAreas : public QObject {
    Q_OBJECT

private slots:
    void anOperationSignalsTheAreasItChangedAndNoOthers_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<StateAreas>("expected");
        // The column holds a set, so a single area is wrapped in StateAreas; joining two with |
        // already gives one.
        QTest::newRow("addToQueue") << "addToQueue" << StateAreas(StateArea::queue);
        QTest::newRow("playTrack") << "playTrack" << (StateArea::queue | StateArea::playback);
        QTest::newRow("togglePlay") << "togglePlay" << StateAreas(StateArea::playback);
        QTest::newRow("setVolume") << "setVolume" << StateAreas(StateArea::playback);
        QTest::newRow("toggleShuffle") << "toggleShuffle" << (StateArea::queue | StateArea::playback);
        QTest::newRow("clearQueue") << "clearQueue" << (StateArea::queue | StateArea::playback);
        QTest::newRow("toggleLike") << "toggleLike" << StateAreas(StateArea::likes);
        QTest::newRow("go") << "go" << StateAreas(StateArea::navigation);
        QTest::newRow("openNowPlaying") << "openNowPlaying" << StateAreas(StateArea::navigation);
        QTest::newRow("setLang") << "setLang" << StateAreas(StateArea::settings);
        QTest::newRow("rememberQuery") << "rememberQuery" << StateAreas(StateArea::searchHistory);
        QTest::newRow("cancelSignIn") << "cancelSignIn" << StateAreas(StateArea::accounts);
        // From here on the row name, which the log prints, differs from the operation string that
        // the test body compares.
        QTest::newRow("accent through update") << "updateAccent" << StateAreas(StateArea::settings);
        QTest::newRow("library tab through update") << "updateLibraryTab" << StateAreas(StateArea::library);
        QTest::newRow("album sort through update") << "updateAlbumSort" << StateAreas(StateArea::library);
        QTest::newRow("update that changes nothing") << "updateNothing" << StateAreas();
        QTest::newRow("position tick") << "setPosition" << StateAreas();
    }

    void anOperationSignalsTheAreasItChangedAndNoOthers()
    {
        QFETCH(QString, operation);
        QFETCH(StateAreas, expected);
        PlayerFixture p(playerOptions(0ms));
        p->playList(p.entries({"a", "b", "c"}));
        QCoreApplication::processEvents();
        AreaSpies spies(*p);
        QSignalSpy any(p.app.get(), &AppState::anyAreaChanged);
        QSignalSpy position(&p->positionNotifier(), &DoubleNotifier::changed);

        if (operation == "addToQueue") p->addToQueue(p.entry("d"));
        if (operation == "playTrack") p->playTrack(p.entry("e"));
        if (operation == "togglePlay") p->togglePlay();
        if (operation == "setVolume") p->setVolume(0.25);
        if (operation == "toggleShuffle") p->toggleShuffle();
        if (operation == "clearQueue") p->clearQueue();
        if (operation == "toggleLike") p->toggleLike();
        if (operation == "go") p->go(QStringLiteral("/search"));
        if (operation == "openNowPlaying") p->openNowPlaying(NpTab::queue);
        if (operation == "setLang") p->setLang(QStringLiteral("de"));
        if (operation == "rememberQuery") p->rememberQuery(QStringLiteral("night"));
        if (operation == "cancelSignIn") p->cancelSignIn();
        if (operation == "updateAccent") p->update([](SessionFields& session) { session.accentIndex = 4; });
        // The library rows write 0 and expect a signal, so they rely on the fixture starting with
        // other values. The accent starts at 0: writing 4 is a change, writing 0 again is not.
        if (operation == "updateLibraryTab") p->update([](SessionFields& session) { session.libraryTab = 0; });
        if (operation == "updateAlbumSort") p->update([](SessionFields& session) { session.albumSort = 0; });
        if (operation == "updateNothing") p->update([](SessionFields& session) { session.accentIndex = 0; });
        if (operation == "setPosition") p->setPosition(42.0);

        QCOMPARE(spies.signalled(), expected);
        // One notification, naming the same areas, for whole-program listeners.
        QCOMPARE(any.size(), expected ? 1 : 0);
        // Guarded because first() needs at least one recorded emission, and rows with an empty set
        // have none.
        if (expected) QCOMPARE(any.first().first().value<StateAreas>(), expected);
        // Only a position tick moves the position.
        QCOMPARE(position.size(), operation == "setPosition" ? 1 : 0);
    }

    // Saving must not hang on a changed area: the lambda sets no field and no notification comes,
    // yet the timer has to be running.
    void aNotificationWithoutAreasStillArmsThePlayerSave()
    {
        PlayerFixture p(playerOptions(0ms));
        QSignalSpy any(p.app.get(), &AppState::anyAreaChanged);
        p->update([](SessionFields&) {});
        QVERIFY(any.isEmpty());
        QVERIFY(internals(*p).playerSaveTimer.isActive());
    }
};

QTEST_MAIN(TestStateAreas)
#include "tst_state_areas.moc"
