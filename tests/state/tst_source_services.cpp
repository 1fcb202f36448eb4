/*
 * Runs AppState against fake sources whose answers and failures each test sets beforehand, then
 * checks what reached the user and which calls reached the source. Most tests use RadioFixture
 * with its "fm" source and add further sources to the state where one with comments or a special
 * failure is needed. Asynchronous work is finished with waitTask before its results are compared.
 * The MCP test builds its own AppState in a temporary home, because it reads the settings file
 * back.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "l10n/l10n.h"
#include "mcp/mcp_server.h"
#include "state/app_state.h"
#include "support/app_state_test_access.h"
#include "support/json_text.h"
#include "support/radio_fixture.h"
#include "support/task_wait.h"
#include "support/toast_recorder.h"

// Hot searches, comment feeds, a source's own menu entries and the MCP settings.

namespace {

// Joins word and hint with a slash so that a missing hint stays visible: "a" without one becomes
// "a/".
QStringList words(const QList<HotSearch>& list)
{
    QStringList texts;
    for (const HotSearch& hot : list) texts << hot.word + u'/' + hot.hint;
    return texts;
}

// The title matters beyond the menu: it names a queue whose result has no name, and it appears in
// the general failure toast.
MenuEntry menuEntry()
{
    MenuEntry entry;
    entry.id = QStringLiteral("act");
    entry.title = QStringLiteral("Entry");
    return entry;
}

}  // namespace

class TestSourceServices : public QObject {
    Q_OBJECT

private slots:
    // The expected toasts are English texts, so the language is fixed before each test.
    void init() { l10n::setL(l10n::l10nForTag(QStringLiteral("en"))); }

    void hotSearches()
    {
        RadioFixture f;
        // A bare string and an object with word and hint are both accepted in one list.
        f.fm->answers["hotSearches"] = Json::array({"a", Json{{"word", "b"}, {"hint", "new"}}});
        QCOMPARE(words(waitTask(f.p->hotSearches("fm"))), (QStringList{"a/", "b/new"}));
        QVERIFY(waitTask(f.p->hotSearches("demo")).isEmpty());  // no hot searches there
        QVERIFY(waitTask(f.p->hotSearches("nowhere")).isEmpty());
        // Drops the kept answer first, so that the next call has to ask the source and meets the
        // failure.
        f.p->dropData(DataReq<>::hotSearches("fm"));
        f.fm->failing.insert("hotSearches");
        // A failing source gives an empty list; the exception does not reach the caller.
        QVERIFY(waitTask(f.p->hotSearches("fm")).isEmpty());
    }

    void commentFeedsAreKeptForTheLastTwelveUsed()
    {
        RadioFixture f;
        auto source = std::make_shared<FakeSource>(QStringLiteral("talk"), QSet<QString>{"home", "comments"});
        internals(*f.p).sources.add(source);
        const auto entry = [](const QString& id) {
            Track t;
            t.id = id;
            t.source = QStringLiteral("talk");
            return data::Track::of(t);
        };
        QVERIFY(!f.p->commentsOf(f.p.entry("d"), CommentSort::hot));  // the demo source has none
        QVERIFY(!f.p->commentsOf(PlayerFixture::listedOnly("x"), CommentSort::hot));

        const std::shared_ptr<CommentFeed> first = f.p->commentsOf(entry("t0"), CommentSort::hot);
        QVERIFY(first);
        // Asking again for the same track and order returns the same feed and counts as a use of
        // it.
        QCOMPARE(f.p->commentsOf(entry("t0"), CommentSort::hot), first);
        // The sort order is part of a feed's key, so one track can have two feeds.
        QVERIFY(f.p->commentsOf(entry("t0"), CommentSort::new_) != first);
        // Ten more feeds join the two of t0 and reach the limit of twelve, with nothing dropped
        // yet.
        for (int i = 1; i <= 10; ++i) f.p->commentsOf(entry(QStringLiteral("t%1").arg(i)), CommentSort::hot);
        QCOMPARE(internals(*f.p)._commentFeeds.size(), 12);
        QVERIFY(!first->disposed());

        // The thirteenth feed takes the place of the least recently used one.
        f.p->commentsOf(entry("t11"), CommentSort::hot);
        QCOMPARE(internals(*f.p)._commentFeeds.size(), 12);
        QVERIFY(first->disposed());
        // The list runs from least to most recently used. The "hot" feed of t0 was last used
        // before its "new" feed was made, so it went first and "new" now leads.
        QCOMPARE(internals(*f.p)._commentFeeds.first().first, QStringLiteral("talk:t0|new"));
        // A disposed feed is not handed out again; a new one is created and asks the source from
        // offset 0.
        const std::shared_ptr<CommentFeed> again = f.p->commentsOf(entry("t0"), CommentSort::hot);
        QVERIFY(again != first);
        QCOMPARE(source->calls.count("comments t0 0 hot"), 2);  // it loads again
    }

    void canComments()
    {
        RadioFixture f;
        QVERIFY(!f.p->canComments());
        f.setQueue({"a"}, 0, {});
        QVERIFY(!f.p->canComments());  // fm offers no comments
        auto source = std::make_shared<FakeSource>(QStringLiteral("talk"), QSet<QString>{"home", "comments"});
        internals(*f.p).sources.add(source);
        Track t;
        t.id = QStringLiteral("x");
        t.source = QStringLiteral("talk");
        // Replaces the list directly, so the current entry now comes from a source that offers
        // comments.
        internals(*f.p).queue = {data::Track::of(t)};
        QVERIFY(f.p->canComments());
    }

    // An empty clipboard column means the clipboard must stay as it was. The path
    // "/library/albums", the queue "q" and an empty name are the state before the action, so rows
    // with these values expect no change there.
    void menuActions_data()
    {
        QTest::addColumn<QString>("result");  // the menu result as JSON text
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("queue");
        QTest::addColumn<QString>("name");
        QTest::newRow("copy only") << R"({"copy":"text"})"
                                   << "text" << QStringList{"Copied"} << "/library/albums" << QStringList{"q"} << "";
        // A toast in the result takes the place of the standard "Copied"; the two are not shown
        // together.
        QTest::newRow("copy and toast") << R"({"copy":"text","toast":"Done"})"
                                        << "text" << QStringList{"Done"} << "/library/albums" << QStringList{"q"} << "";
        // The route gets the source that ran the action, and the id is percent-encoded: "x y"
        // becomes "x%20y".
        QTest::newRow("open") << R"({"open":{"kind":"album","id":"x y"}})"
                              << "" << QStringList{} << "/album/@fm/x%20y" << QStringList{"q"} << "";
        QTest::newRow("open without id") << R"({"open":{"kind":"album"}})"
                                         << "" << QStringList{} << "/library/albums" << QStringList{"q"} << "";
        // The unavailable track is left out of the new queue.
        QTest::newRow("tracks") << R"({"tracks":[{"id":"x"},{"id":"u","unavailable":true}],"name":"Mix"})"
                                << "" << QStringList{} << "/library/albums" << QStringList{"x"} << "Mix";
        // With nothing playable left, the running queue and its name are kept.
        QTest::newRow("only unavailable tracks") << R"({"tracks":[{"id":"u","unavailable":true}]})"
                                                 << "" << QStringList{} << "/library/albums" << QStringList{"q"} << "";
        QTest::newRow("station named after the entry")
            << R"({"station":{"id":"s9","seed":"q"}})"
            << "" << QStringList{} << "/library/albums" << QStringList{"y"} << "Entry";
        // The parts of a result do not exclude each other. As this one has no name, the queue
        // takes the entry's title.
        QTest::newRow("everything at once")
            << R"({"copy":"c","toast":"T","open":{"kind":"artist","id":"a"},"tracks":[{"id":"x"}]})"
            << "c" << QStringList{"T"} << "/artist/@fm/a" << QStringList{"x"} << "Entry";
    }
    void menuActions()
    {
        QFETCH(QString, result);
        QFETCH(QString, clipboard);
        RadioFixture f;
        f.setQueue({"q"}, 0, {});
        f.fm->answers["menuAction"] = json::parse(result.toUtf8());
        // Set for every row, though just the station row leads to this call.
        f.fm->answers["station"] = RadioFixture::page({"y"});
        // A known text, so that an action which copies nothing can be told from one that clears
        // the clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        ToastRecorder toasts;

        waitTask(f.p->runMenuAction(menuEntry(), f.entry("q"), QStringLiteral("pl")));
        // The source receives the entry's id, the track's id and the third argument of
        // runMenuAction, in that order.
        QCOMPARE(f.fm->calls.first(), QStringLiteral("menuAction act q pl"));
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard.isEmpty() ? QStringLiteral("before") : clipboard);
        QTEST(toasts.texts, "toasts");
        QTEST(f.p->path(), "path");
        QTEST(f.p.queueIds(), "queue");
        QTEST(f.p->name(), "name");
        // The queue's origin combines source and station id, and the seed from the result is
        // passed on when the station is asked for tracks.
        if (result.contains("station")) {
            QCOMPARE(f.p->from(), QStringLiteral("station:fm/s9"));
            QVERIFY(f.fm->calls.contains("station s9 q"));
        }
    }

    // Covers two kinds of failure: the fake source's own error, whose message is shown as it is,
    // and a plain C++ exception, whose text "no menu" is replaced by a general message with the
    // entry's title.
    void aFailedMenuActionIsAToast()
    {
        struct Broken : FakeSource {
            Broken() : FakeSource(QStringLiteral("broken")) {}
            QCoro::Task<MenuResult> menuAction(QString, Track, QString) override
            {
                throw std::runtime_error("no menu");
                // Never reached, but it makes this function a coroutine, so the exception is kept
                // in the task and rethrown where the task is awaited.
                co_return {};
            }
        };
        RadioFixture f;
        internals(*f.p).sources.add(std::make_shared<Broken>());
        f.fm->failing.insert("menuAction");
        ToastRecorder toasts;
        waitTask(f.p->runMenuAction(menuEntry(), f.entry("q"), {}));
        Track broken;
        broken.id = QStringLiteral("b");
        broken.source = QStringLiteral("broken");
        waitTask(f.p->runMenuAction(menuEntry(), data::Track::of(broken), {}));
        QCOMPARE(toasts.texts, (QStringList{"menuAction failed", "\"Entry\" failed"}));
    }

    void aRequiredTokenIsWrittenInTheSettingsKeyOrder()
    {
        TempHome home;
        AppState app;
        int notifications = 0;
        connect(&app, &AppState::mcpChanged, [&] { ++notifications; });
        // Asks for authentication without giving a token, so the update has to create one of 32
        // characters.
        McpConfig wanted;
        wanted.requireAuth = true;
        wanted.port = 20311;
        waitTask(app.updateMcpConfig(wanted));
        // The number of signals is left open; one is enough to show that listeners hear of the
        // change.
        QVERIFY(notifications >= 1);
        QCOMPARE(app.mcpConfig().token.size(), 32);
        // The server must hold the same settings as the state, including the new token.
        QCOMPARE(app.mcp().config(), app.mcpConfig());
        // The file keeps the order of the settings' own JSON form.
        QVERIFY(home.prefsWritten());
        QFile file(home.supportDir() + QStringLiteral("/prefs.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Json saved = json::parse(file.readAll())["mcp"];
        // Compares dumped text, so a different key order would fail even with equal values.
        QCOMPARE(dumped(saved), dumped(app.mcpConfig().toJson()));
        QVERIFY(dumped(saved).contains(app.mcpConfig().token));
        app.dispose();
    }
};

QTEST_MAIN(TestSourceServices)
#include "tst_source_services.moc"
