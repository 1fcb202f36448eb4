/*
 * Types into a real search page, over a fixture app and mostly a fake source, and checks when
 * searches start, which body is shown and what is remembered. An edit either searches at once or
 * schedules a search after a pause, and the page then shows an idle body, a results body or a
 * notice. The fake source logs its calls and can hold its answers back, which lets a slot count
 * requests and control their timing. The query and the tab live outside the page, so they are
 * reset before each run. The last slots swap the fake for the local library and for a plug-in that
 * talks to a small HTTP server.
 */
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "music/mpv_player.h"
#include "pages/common/notice.h"
#include "pages/search/result_songs.h"
#include "pages/search/search_idle.h"
#include "pages/search/search_memory.h"
#include "pages/search/search_page.h"
#include "pages/search/search_results.h"
#include "plugin/plugin_language.h"
#include "plugin/plugin_source.h"
#include "support/app_state_test_access.h"
#include "support/fixture_local_music.h"
#include "support/http_test_server.h"
#include "support/plugin_fixture.h"
#include "support/task_wait.h"
#include "support/view_fixture.h"
#include "ui/motion.h"
#include "ui/theme.h"

// The search page over a real state: typing searches once after the pause
// and never inside an input-method composition, a newer query's results are
// the ones shown, submitting and opening results fill the history, words of
// the idle body search at once, and the page searches the local library and
// a plug-in through its worker.

namespace {

// An empty source id means the fixture's own source. The page is a child of the window, and the
// window is declared after the app, so both are gone before the state they use. Slots may delete
// the page and put a new one in its place.
struct Page {
    explicit Page(const QString& source = {})
    {
        window.resize(1208, 820);
        page = new RemoteSearchPage(*f, source.isEmpty() ? f.fixture.sourceId() : source, &window);
        page->setGeometry(window.rect());
        window.show();
    }
    QLineEdit* editor() const { return page->editor(); }
    // The searches the fixture source was asked for, as "<kind> <offset> <query>".
    QStringList searches() const
    {
        QStringList asked;
        for (const QString& call : f.fixture.source->calls)
            if (call.startsWith(QLatin1String("search "))) asked << call.mid(7);
        return asked;
    }
    // True once the results body exists, belongs to this query and has finished loading. The body
    // appears before its answers do, so waiting for it alone would read unfinished results.
    bool resultsFor(const QString& query) const
    {
        return page->results() && page->results()->query() == query && page->results()->loaded();
    }

    FixtureApp f;
    QWidget window;
    RemoteSearchPage* page = nullptr;
};

// Plays one step of an input method. Text in preedit alone continues a composition; an empty
// preedit with a commit ends it and inserts the commit; both empty gives it up and inserts
// nothing. The commit string is left unset in the first case so that the step only composes.
void sendPreedit(QWidget* target, const QString& preedit, const QString& commit = {})
{
    QInputMethodEvent event(preedit, {});
    if (!commit.isEmpty() || preedit.isEmpty()) event.setCommitString(commit);
    QApplication::sendEvent(target, &event);
}

QByteArray jsonBody(const Json& value) { return QByteArray::fromStdString(json::dump(value)); }

}  // namespace

class TestSearchPage : public QObject {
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
        // These values outlive a page and would otherwise fill the next run's field with the last
        // run's text.
        search::_query().clear();
        search::setRememberedTab(0);
    }
    void cleanup() { motion::setClock(nullptr); }

    void typingSearchesOnceAfterThePause()
    {
        Page p;
        QVERIFY(p.page->idle());
        QTest::keyClicks(p.editor(), QStringLiteral("har"));
        QVERIFY(p.page->searchPending());
        QVERIFY(p.page->idle());
        QTRY_VERIFY(p.resultsFor(QStringLiteral("har")));
        // One pause for three keys gives one round of searches: a request per kind, from offset 0,
        // with no "h" or "ha" among them.
        QCOMPARE(p.searches(), QStringList({"tracks 0 har", "albums 0 har", "artists 0 har", "playlists 0 har"}));
        QCOMPARE(search::_query(), QStringLiteral("har"));

        // A trailing blank schedules a search that finds the query unchanged:
        // the same results body stays.
        SearchResults* shown = p.page->results();
        QTest::keyClick(p.editor(), Qt::Key_Space);
        QVERIFY(p.page->searchPending());
        QTRY_VERIFY(!p.page->searchPending());
        // Comparing the pointers proves that the body was kept, not rebuilt with equal content.
        QCOMPARE(p.page->results(), shown);
        QCOMPARE(search::_query(), QStringLiteral("har "));

        // Moving the caret changes no text and searches nothing.
        QTest::keyClick(p.editor(), Qt::Key_Left);
        QVERIFY(!p.page->searchPending());

        // Deleting the last character searches at once and shows the idle body.
        p.editor()->setCursorPosition(int(p.editor()->text().size()));
        // The field holds "har ", four characters. The first three deletions leave text behind;
        // the last one empties it, and nothing may remain pending from the earlier ones.
        for (int i = 0; i < 4; ++i) QTest::keyClick(p.editor(), Qt::Key_Backspace);
        QVERIFY(!p.page->searchPending());
        QVERIFY(p.page->idle());

        // Blanks alone search at once with the empty query, and are remembered as typed.
        QTest::keyClicks(p.editor(), QStringLiteral("  "));
        QVERIFY(!p.page->searchPending());
        QVERIFY(p.page->idle());
        QCOMPARE(search::_query(), QStringLiteral("  "));
        // Still the four requests for "har": neither the trailing blank, the deletions nor the
        // blanks alone asked the source anything.
        QCOMPARE(p.searches().size(), 4);
    }

    void aNewerQueryIsNeverOverwrittenByAnOlderOne()
    {
        Page p;
        // Answers are held back from here on, so the first query's requests are still open when
        // the second query starts.
        p.f.fixture.source->hold();
        QTest::keyClicks(p.editor(), QStringLiteral("har"));
        QTRY_VERIFY(p.page->results());
        QTRY_COMPARE(p.searches().size(), 4);
        QTest::keyClicks(p.editor(), QStringLiteral("bour"));
        QTRY_VERIFY(p.page->results() && p.page->results()->query() == QLatin1String("harbour"));
        // Four more requests show that the second round is really under way beside the first
        // before both are let go.
        QTRY_COMPARE(p.searches().size(), 8);
        // Both searches answer now; the older one's body has gone.
        p.f.fixture.source->release();
        QTRY_VERIFY(p.resultsFor(QStringLiteral("harbour")));
        const SearchResult expected =
            waitTask(p.f.fixture.source->search(QStringLiteral("harbour"), SearchKind::tracks));
        QCOMPARE(p.page->results()->results().at(SearchKind::tracks).tracks, expected.tracks);
        // Leaves late answers to the older query time to arrive and do damage before the final
        // look.
        QTest::qWait(50);
        QCOMPARE(p.page->results()->query(), QStringLiteral("harbour"));
    }

    void aCompositionDoesNotSearchUntilCommitted()
    {
        Page p;
        QTest::keyClicks(p.editor(), QStringLiteral("a"));
        QVERIFY(p.page->searchPending());
        // Composing cancels the pending search and starts none.
        sendPreedit(p.editor(), QStringLiteral("ha"));
        QVERIFY(p.page->composing());
        QVERIFY(!p.page->searchPending());
        sendPreedit(p.editor(), QStringLiteral("har"));
        QVERIFY(!p.page->searchPending());
        // Waits past the pause, so a search that had merely been scheduled unseen would have run
        // by now.
        QTest::qWait(RemoteSearchPage::kDebounceMs + 200);
        QVERIFY(p.page->idle());
        QVERIFY(p.searches().isEmpty());

        // Committing the composition searches the new text after the pause.
        sendPreedit(p.editor(), QString(), QStringLiteral("harbour"));
        QVERIFY(!p.page->composing());
        // The commit goes in at the caret, behind the "a" typed earlier. The composed "ha" and
        // "har" never became part of the text.
        QCOMPARE(p.editor()->text(), QStringLiteral("aharbour"));
        QVERIFY(p.page->searchPending());
        QTRY_VERIFY(p.page->results() && p.page->results()->query() == QLatin1String("aharbour"));

        // A composition given up leaves the text as it was: nothing is searched.
        sendPreedit(p.editor(), QStringLiteral("x"));
        QVERIFY(p.page->composing());
        sendPreedit(p.editor(), QString());
        QVERIFY(!p.page->composing());
        // Lets work queued by the end of the composition run first, so that a search scheduled
        // late would be noticed.
        QCoreApplication::processEvents();
        QVERIFY(!p.page->searchPending());
        QCOMPARE(p.page->shown(), QStringLiteral("aharbour"));
    }

    void submittingAndOpeningAResultFillTheHistory()
    {
        Page p;
        QTest::keyClicks(p.editor(), QStringLiteral("  harbour "));
        QTest::keyClick(p.editor(), Qt::Key_Return);
        // Submitting searches at once and remembers the trimmed query.
        QVERIFY(!p.page->searchPending());
        QCOMPARE(p.f->searchQueries(), QStringList{QStringLiteral("harbour")});
        QTRY_VERIFY(p.resultsFor(QStringLiteral("harbour")));

        // Playing a song of the results remembers the query and the hit.
        internals(*p.f).searchQueries.clear();
        auto* songs = p.page->results()->findChild<search_results::SongList*>();
        QVERIFY(songs);
        // Copied before the double click, so the comparison does not depend on what the list does
        // when a song starts.
        const search_results::SongRow row = songs->rowAt(1);
        // The row has no height until the list is laid out, and a click computed from an empty
        // rectangle would miss it.
        QTRY_VERIFY(songs->rowRect(1).height() > 0);
        const QRectF rect = songs->rowRect(1);
        QTest::mouseDClick(songs->viewport(), Qt::LeftButton, {}, QPoint(int(rect.left() + 70), int(rect.top() + 16)));
        QTRY_COMPARE(p.f->track().key(), row.track.key());
        QCOMPARE(p.f->searchQueries(), QStringList{QStringLiteral("harbour")});
        QCOMPARE(p.f->searchHits().size(), 1);
        QCOMPARE(p.f->searchHits()[0], SearchHit::ofTrack(*row.track.track));
    }

    void aWordOfTheIdleBodySearchesAtOnce()
    {
        Page p;
        SearchIdle* idle = p.page->idle();
        QVERIFY(idle);
        QTRY_VERIFY(!idle->findChildren<search_idle::HotRow*>().isEmpty());
        search_idle::HotRow* first = idle->findChildren<search_idle::HotRow*>().first();
        // Taken before the click, because the click replaces the idle body and the row with it.
        const QString word = first->hot().word;
        QTest::mouseClick(first, Qt::LeftButton);
        QCOMPARE(p.editor()->text(), word);
        QCOMPARE(p.editor()->cursorPosition(), int(word.size()));
        QVERIFY(!p.page->searchPending());
        QVERIFY(p.page->results());
        QCOMPARE(p.page->results()->query(), word);
        // Picking a word counts as submitting it: it enters the history without the Return key.
        QCOMPARE(p.f->searchQueries(), QStringList{word});
    }

    // The search shortcut goes to the page and focuses its field, also when
    // the page is made after the request.
    void aFocusRequestReachesTheField()
    {
        Page p;
        // A second field takes the focus away first, so that the page's field has to gain it anew.
        // Focus is given only in an active window, hence the wait.
        auto* other = new QLineEdit(&p.window);
        other->show();
        QVERIFY(QTest::qWaitForWindowActive(&p.window));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        p.f->focusSearch();
        QTRY_VERIFY(p.editor()->hasFocus());

        // A page made after the request answers it.
        other->setFocus();
        // The page is deleted before the request, so nothing can answer it at that moment; it has
        // to be kept until the next page is built.
        delete p.page;
        p.f->focusSearch();
        p.page = new RemoteSearchPage(*p.f, p.f.fixture.sourceId(), &p.window);
        // A child added to a window that is already visible stays hidden until it is shown.
        p.page->show();
        QTRY_VERIFY(p.page->editor()->hasFocus());

        // A later page takes the focus too: its field focuses itself as it shows.
        other->setFocus();
        delete p.page;
        p.page = new RemoteSearchPage(*p.f, p.f.fixture.sourceId(), &p.window);
        p.page->show();
        QTRY_VERIFY(p.page->editor()->hasFocus());
    }

    // The field taking the focus on its own (a new page, as after the rail or
    // a source switch; the search shortcut, with the focus elsewhere or in
    // the field) selects the last query, so typing replaces it.
    void typingReplacesTheLastQueryOnceFocused_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("a new page") << "page";
        QTest::newRow("the shortcut from elsewhere") << "elsewhere";
        QTest::newRow("the shortcut in the field") << "field";
    }
    void typingReplacesTheLastQueryOnceFocused()
    {
        QFETCH(QString, how);
        // Set before the page is built, because the page takes its starting text from here.
        search::_query() = QStringLiteral("autumn");
        Page p;
        QVERIFY(QTest::qWaitForWindowActive(&p.window));
        QTRY_VERIFY(p.editor()->hasFocus());
        if (how != QLatin1String("page")) {
            // Drops the selection the page made when it appeared, so the one checked below must
            // come from the shortcut. For "field" the focus stays where it is and only the
            // selection can change.
            p.editor()->deselect();
            p.editor()->setCursorPosition(int(p.editor()->text().size()));
            if (how == QLatin1String("elsewhere")) {
                auto* other = new QLineEdit(&p.window);
                other->show();
                other->setFocus();
                QTRY_VERIFY(other->hasFocus());
            }
            p.f->focusSearch();
            QTRY_VERIFY(p.editor()->hasFocus());
        }
        QCOMPARE(p.editor()->selectedText(), QStringLiteral("autumn"));
        QTest::keyClicks(p.editor(), QStringLiteral("tide"));
        QCOMPARE(p.editor()->text(), QStringLiteral("tide"));
        QTRY_VERIFY(p.resultsFor(QStringLiteral("tide")));
    }

    void theTextOutlivesThePage()
    {
        {
            Page p;
            QTest::keyClicks(p.editor(), QStringLiteral("tide"));
            QTRY_VERIFY(p.resultsFor(QStringLiteral("tide")));
        }
        // A new page, as after leaving and coming back or switching the source.
        Page again;
        // The first page went away with its app, its source and its window, so the text can only
        // come from memory outside all of them. The results body is expected at once, without
        // typing or waiting for the pause.
        QCOMPARE(again.editor()->text(), QStringLiteral("tide"));
        QVERIFY(again.page->results());
        QCOMPARE(again.page->results()->query(), QStringLiteral("tide"));
    }

    void aSourceThatCannotSearchShowsANotice_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<QString>("message");
        QTest::newRow("without search") << true << QStringLiteral("This plugin does not support search.");
        QTest::newRow("not loaded") << false << QString();
    }
    void aSourceThatCannotSearchShowsANotice()
    {
        QFETCH(bool, registered);
        QFETCH(QString, message);
        FixtureApp f;
        if (registered) {
            QSet<QString> ops = FakeSource::defaultOps();
            // The source is registered but lacks the operation. In the other row nothing is
            // registered under the id, and the page has to cope with an unknown source.
            ops.remove(QStringLiteral("search"));
            internals(*f).sources.add(std::make_shared<FakeSource>(QStringLiteral("nosearch"), ops));
        }
        QWidget window;
        window.resize(1000, 700);
        auto* page = new RemoteSearchPage(*f, QStringLiteral("nosearch"), &window);
        page->setGeometry(window.rect());
        window.show();
        auto* notice = qobject_cast<Notice*>(page->body());
        // The cast gives null for another kind of body, so this also tells the notice from an idle
        // or results body.
        QVERIFY(notice);
        if (!message.isEmpty())
            QCOMPARE(notice->message(), message);
        else
            QVERIFY(notice->message().contains(QStringLiteral("nosearch")));
        QVERIFY(!notice->actionButton());
        // The field still works above it.
        QTest::keyClicks(page->editor(), QStringLiteral("x"));
        QCOMPARE(page->editor()->text(), QStringLiteral("x"));
        // Typing must not replace the notice with results.
        QVERIFY(qobject_cast<Notice*>(page->body()));
    }

    void theLocalLibraryIsSearched()
    {
        FixtureApp f;
        const QString folder = f.home.path() + QStringLiteral("/music");
        QVERIFY(view_fixture::writeLocalMusic(folder));
        // The folder has to be scanned before anything is typed, or the search would run over an
        // empty library.
        waitTask(f->addMusicFolder(folder));
        QWidget window;
        window.resize(1208, 820);
        auto* page = new RemoteSearchPage(*f, QStringLiteral("local"), &window);
        page->setGeometry(window.rect());
        window.show();
        QTest::keyClicks(page->editor(), QStringLiteral("harbour"));
        QTRY_VERIFY(page->results() && page->results()->loaded());
        const QList<Track> tracks = page->results()->results().at(SearchKind::tracks).tracks;
        QCOMPARE(tracks.size(), 4);
        for (const Track& track : tracks) QCOMPARE(track.source, QStringLiteral("local"));
        auto* songs = page->results()->findChild<search_results::SongList*>();
        QVERIFY(songs);
        QCOMPARE(songs->shownRows(), 4);
    }

    void aPluginIsSearchedThroughItsWorker()
    {
        // Cleared before the plug-in starts, so a proxy set on the machine cannot divert its
        // requests from the local server. This changes the environment of the whole process.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
        plugin::setPluginLanguage("en");
        HttpTestServer server;
        QStringList asked;
        server.setHandler([&asked](const HttpTestRequest& request) {
            if (request.path() != "/search") return HttpTestResponse::withStatus(404);
            const QUrlQuery query(QString::fromUtf8(request.target.mid(request.target.indexOf('?') + 1)));
            const QString kind = query.queryItemValue(QStringLiteral("kind"));
            // Logged before the failure is decided, so the albums request is counted although it
            // gets a 500. Tracks get one song, while artists and playlists get an empty object,
            // which must count as no results rather than an error.
            asked << kind + QLatin1Char(' ') + query.queryItemValue(QStringLiteral("q"));
            if (kind == QLatin1String("albums")) return HttpTestResponse::withStatus(500);
            Json body = Json::object();
            if (kind == QLatin1String("tracks"))
                body["tracks"] = Json::array({Json{{"id", "t1"},
                                                   {"name", "Tone"},
                                                   {"duration", 700},
                                                   {"artists", {{{"id", "ar1"}, {"name", "Sine"}}}}}});
            return HttpTestResponse::ok(jsonBody(body), "application/json");
        });
        FixtureApp f;
        QTemporaryDir plugins;
        QVERIFY(plugins.isValid());
        const QString folder = copyFixturePlugin(QStringLiteral("remote"), plugins.path());
        std::shared_ptr<plugin::PluginSource> source =
            waitTask(plugin::PluginSource::start(folder, false, f.home.supportDir() + "/plugin-data"));
        // The plug-in learns the server's address from its settings, so this has to come before
        // the first search.
        source->setSetting(QStringLiteral("server"), server.url(QStringLiteral("/")));
        internals(*f).sources.add(source);

        QWidget window;
        window.resize(1208, 820);
        auto* page = new RemoteSearchPage(*f, QStringLiteral("remote"), &window);
        page->setGeometry(window.rect());
        window.show();
        QTest::keyClicks(page->editor(), QStringLiteral("tone"));
        // Going through the worker and over HTTP may take longer than the default wait of five
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(page->results() && page->results()->loaded(), 20000);
        // The albums search failed: its kind has no results, the others show.
        QVERIFY(!page->results()->error());
        QCOMPARE(page->results()->_count(SearchKind::albums), 0);
        const QList<Track> tracks = page->results()->results().at(SearchKind::tracks).tracks;
        QCOMPARE(tracks.size(), 1);
        QCOMPARE(tracks[0].name, QStringLiteral("Tone"));
        QCOMPARE(tracks[0].source, QStringLiteral("remote"));
        // The four requests may arrive in any order, so they are sorted; the list then shows one
        // request per kind and no repeat of the failed one.
        asked.sort();
        QCOMPARE(asked, QStringList({"albums tone", "artists tone", "playlists tone", "tracks tone"}));
        // Closes the plug-in while its folder and the server still exist, since both go away at
        // the end of this slot.
        waitTask(source->close());
    }

private:
    motion::ManualClock clock_;
};

QTEST_MAIN(TestSearchPage)
#include "tst_search_page.moc"
