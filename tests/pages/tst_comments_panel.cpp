// The comments pane over the view fixture's source: sorting, paging, likes,
// the header's count and Write button, and what stands in for an empty or
// failed list. Clicks and wheel turns are real events.
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "l10n/l10n.h"
#include "pages/comments/comment_controls.h"
#include "pages/comments/comment_row.h"
#include "pages/comments/comments_list.h"
#include "pages/comments/comments_panel.h"
#include "pages/comments/sort_tab.h"
#include "support/app_state_test_access.h"
#include "support/fixture_texts.h"
#include "support/toast_recorder.h"
#include "support/view_fixture.h"
#include "support/widget_input.h"
#include "ui/buttons.h"
#include "ui/fonts.h"
#include "ui/motion.h"
#include "ui/theme.h"

using comments::CommentRow;
using comments::CommentsPanel;

namespace {

const QString kQuiet = QStringLiteral("quiet");

// A fixture source that neither likes nor posts comments.
class QuietSource : public FixtureSource {
public:
    using FixtureSource::FixtureSource;
    // Starts from the base set and takes out two names, so the fixture's remaining operations stay
    // on offer. The pane's missing Write button and inert likes further down come from these two
    // alone.
    QSet<QString> ops() const override
    {
        QSet<QString> ops = FixtureSource::ops();
        ops.remove(QStringLiteral("likeComment"));
        ops.remove(QStringLiteral("postComment"));
        return ops;
    }
};

// The pane of a track in a window of its own.
struct Pane {
    // The window is 40 px larger each way and the panel stands at (20, 20), which leaves a margin
    // of 20 px on every side. The pane keeps working with the app it is given, so tests declare
    // the FixtureApp before the Pane and it is destroyed after it.
    explicit Pane(FixtureApp& app, const data::Track& track, QSize size = QSize(760, 640))
    {
        window.resize(size.width() + 40, size.height() + 40);
        panel = new CommentsPanel(*app, track, &window);
        panel->setGeometry(20, 20, size.width(), size.height());
        window.show();
    }
    QWidget window;
    // Owned by the window through Qt's parent link, so it goes when the window does and must not
    // be deleted here.
    CommentsPanel* panel = nullptr;
};

// Keeps the order of the rows, so comparing two results checks the sorting as well as the set of
// comments.
QStringList idsOf(const CommentsPanel& panel)
{
    QStringList ids;
    for (const CommentRow* row : panel.list()->rows()) ids << row->comment().id;
    return ids;
}

// The source logs a request as its operation, a space and the arguments. Matching on the name plus
// the space keeps an operation whose longer name merely begins with the same letters out of the
// result.
QStringList commentCalls(const FixtureSource& source, const QString& op = QStringLiteral("comments"))
{
    QStringList calls;
    for (const QString& call : source.calls)
        if (call.startsWith(op + u' ')) calls << call;
    return calls;
}

// Sends one turn of -480, four notches of 120, to the middle of the target. sendEvent delivers it
// before returning, so its direct effects can be read at once.
void wheelDown(QWidget* target)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -480), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

// The first row of a comment that is not liked and has likes.
CommentRow* unlikedRow(const CommentsPanel& panel)
{
    // Returns null when no row qualifies, so callers check before using it. A count above zero
    // also means that the like control has a number to show beside its icon.
    for (CommentRow* row : panel.list()->rows())
        if (!row->comment().liked && row->comment().likes > 0) return row;
    return nullptr;
}

}  // namespace

class TestCommentsPanel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        theme::loadFonts();
        QApplication::setFont(theme::ts(14).font);
    }
    void init()
    {
        // The expected texts below are English literals, so the language is fixed before each
        // test. Animations read clock_, which nothing in this class advances, so they can't move a
        // value between two checks.
        l10n::syncGlobalL10n(l10n::Locale(QStringLiteral("en")));
        motion::setClock(&clock_);
    }
    void cleanup()
    {
        // Takes the clock away again, then lets the event loop run once so that events and
        // deferred deletions left by this test don't reach into the next one.
        motion::setClock(nullptr);
        QTest::qWait(0);
    }

    void showsLoadingThenTheFirstPageByLikes()
    {
        FixtureApp f;
        // Held before the pane exists, because the pane asks for its comments as soon as it is
        // built. Without this the loading text could already be gone when it is read.
        f.fixture.source->hold();
        Pane pane(f, f.fixture.entry(view_fixture::kCommentTrack));
        QCOMPARE(pane.panel->statusText(), QStringLiteral("Loading\u2026"));
        QVERIFY(pane.panel->list()->rows().isEmpty());
        QVERIFY(pane.panel->countText().isEmpty());

        f.fixture.source->release();
        QTRY_COMPARE(pane.panel->list()->rows().size(), view_fixture::kCommentPageSize);
        QVERIFY(pane.panel->statusText().isEmpty());
        QCOMPARE(pane.panel->countText(), QStringLiteral("45 comments"));
        QVERIFY(pane.panel->sortTab(CommentSort::hot)->active());
        QVERIFY(!pane.panel->sortTab(CommentSort::new_)->active());
        // Starts at the largest value so that the first row passes. After that likes may stay
        // equal or fall: 9, 9, 4 passes and 4, 9 fails.
        qint64 previous = std::numeric_limits<qint64>::max();
        for (const CommentRow* row : pane.panel->list()->rows()) {
            QVERIFY(row->comment().likes <= previous);
            previous = row->comment().likes;
        }
        // More pages are expected: the list ends in a loading row.
        QVERIFY(pane.panel->list()->showsLoadingRow());
        QVERIFY(pane.panel->writeButton());
    }

    void sortSwitchesReloadAndReturnToTheEarlierList()
    {
        FixtureApp f;
        Pane pane(f, f.fixture.entry(view_fixture::kCommentTrack));
        QTRY_COMPARE(pane.panel->list()->rows().size(), view_fixture::kCommentPageSize);
        const QStringList byLikes = idsOf(*pane.panel);
        // Kept as a shared pointer so that the check after switching back compares identity: it
        // must be the same feed object, not a new one with equal contents.
        const std::shared_ptr<CommentFeed> hotFeed = pane.panel->feed();

        click(pane.panel->sortTab(CommentSort::new_));
        QCOMPARE(pane.panel->state().sort, CommentSort::new_);
        QVERIFY(pane.panel->sortTab(CommentSort::new_)->active());
        QVERIFY(!pane.panel->sortTab(CommentSort::hot)->active());
        QTRY_COMPARE(pane.panel->list()->rows().size(), view_fixture::kCommentPageSize);
        // Newest first: the fixture's comments go back in time with their number.
        QCOMPARE(idsOf(*pane.panel).mid(0, 3), (QStringList{"c1", "c2", "c3"}));
        QVERIFY(idsOf(*pane.panel) != byLikes);
        // The logged number is the offset and the last word the sort. Both requests start at 0, so
        // the second sort loads from its beginning instead of going on from the first.
        QCOMPARE(commentCalls(*f.fixture.source),
                 (QStringList{"comments tr-harbour-1 0 hot", "comments tr-harbour-1 0 new"}));

        // Back to Top: the state's feed of that sort, shown at once without a new request.
        click(pane.panel->sortTab(CommentSort::hot));
        // Checked without waiting: the earlier feed and its rows have to be back by the time the
        // click returns.
        QCOMPARE(pane.panel->feed(), hotFeed);
        QCOMPARE(idsOf(*pane.panel), byLikes);
        QCOMPARE(commentCalls(*f.fixture.source).size(), 2);
    }

    void scrollingToTheEndLoadsAndAppendsPages()
    {
        FixtureApp f;
        Pane pane(f, f.fixture.entry(view_fixture::kCommentTrack), QSize(760, 420));
        QTRY_COMPARE(pane.panel->list()->rows().size(), view_fixture::kCommentPageSize);
        // Gives an eager second request time to appear before the calls are counted. Without the
        // pause the check could pass merely by being early.
        QTest::qWait(20);
        // The end is far away: nothing more is asked for yet.
        QCOMPARE(commentCalls(*f.fixture.source).size(), 1);
        const QList<CommentRow*> firstPage = pane.panel->list()->rows();

        QWidget* viewport = pane.panel->list()->viewport();
        QScrollBar* bar = pane.panel->list()->verticalScrollBar();
        // The lambda is called anew on each retry, so every poll turns the wheel once more. One
        // turn isn't enough: a page arrives later through the event loop and moves the end of the
        // list further down.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                wheelDown(viewport);
                return pane.panel->list()->rows().size() == view_fixture::kManyComments;
            }(),
            10000);
        // Each offset is the number of rows already there: 0, then 20, then 40. The page at 40
        // brings the rest, so no request for 60 follows.
        QCOMPARE(commentCalls(*f.fixture.source),
                 (QStringList{"comments tr-harbour-1 0 hot", "comments tr-harbour-1 20 hot",
                              "comments tr-harbour-1 40 hot"}));
        // Appended: the rows of the first page are the same widgets, in the same place.
        QCOMPARE(pane.panel->list()->rows().mid(0, firstPage.size()), firstPage);
        QTRY_VERIFY(!pane.panel->list()->showsLoadingRow());
        QVERIFY(bar->value() > 0);
        const QStringList ids = idsOf(*pane.panel);
        // A set drops duplicates, so an equal size shows that no comment appears twice where two
        // pages meet.
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), view_fixture::kManyComments);
    }

    void aShortListLoadsUntilItFillsItsHeight()
    {
        FixtureApp f;
        // At 4000 px a page of 20 doesn't fill the list, and nothing scrolls here, so the pages at
        // 20 and 40 must be asked for by the layout alone.
        Pane pane(f, f.fixture.entry(view_fixture::kCommentTrack), QSize(760, 4000));
        QTRY_COMPARE(pane.panel->list()->rows().size(), view_fixture::kManyComments);
        QCOMPARE(commentCalls(*f.fixture.source).size(), 3);
    }

    void likeTogglesAndRevertsOnFailure_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("toast");
        QTest::newRow("source message") << "Too many likes today"
                                        << "Too many likes today";
        QTest::newRow("no message") << ""
                                    << "Failed to like";
    }
    void likeTogglesAndRevertsOnFailure()
    {
        QFETCH(QString, message);
        QFETCH(QString, toast);
        FixtureApp f;
        Pane pane(f, f.fixture.entry(view_fixture::kCommentTrack));
        QTRY_COMPARE(pane.panel->list()->rows().size(), view_fixture::kCommentPageSize);
        CommentRow* row = unlikedRow(*pane.panel);
        QVERIFY(row);
        // A copy, because the clicks below change what row->comment() returns and the checks need
        // the first count.
        const Comment before = row->comment();
        ToastRecorder toasts;

        // A like shows at once, before the source answers.
        f.fixture.source->hold();
        click(row->likeControl());
        QVERIFY(row->comment().liked);
        QCOMPARE(row->comment().likes, before.likes + 1);
        QCOMPARE(row->likeControl()->color(), theme::accent);
        f.fixture.source->release();
        QTRY_COMPARE(commentCalls(*f.fixture.source, QStringLiteral("likeComment")),
                     QStringList{"likeComment tr-harbour-1 " + before.id + " on"});
        QVERIFY(row->comment().liked);

        // Taking it back fails: the like returns and a toast says why.
        f.fixture.source->failureMessages.insert(QStringLiteral("likeComment"), message);
        f.fixture.source->hold();
        click(row->likeControl());
        QVERIFY(!row->comment().liked);
        QCOMPARE(row->comment().likes, before.likes);
        f.fixture.source->release();
        QTRY_COMPARE(toasts.texts, QStringList{toast});
        QVERIFY(row->comment().liked);
        QCOMPARE(row->comment().likes, before.likes + 1);
        QCOMPARE(row->likeControl()->color(), theme::accent);
    }

    void standInTexts_data()
    {
        QTest::addColumn<QString>("trackId");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("status");
        QTest::newRow("no comments") << "tr-echo-1" << QString() << "No comments yet";
        QTest::newRow("failed with a message") << view_fixture::kCommentTrack << "Server busy"
                                               << "Server busy";
        QTest::newRow("failed without one") << view_fixture::kCommentTrack << ""
                                            << "Failed to load comments";
    }
    void standInTexts()
    {
        QFETCH(QString, trackId);
        QFETCH(QString, failure);
        QFETCH(QString, status);
        FixtureApp f;
        // Asks isNull and not isEmpty: a null string means that no failure is set up, while an
        // empty one still makes the request fail, only without a message.
        if (!failure.isNull()) f.fixture.source->failureMessages.insert(QStringLiteral("comments"), failure);
        Pane pane(f, f.fixture.entry(trackId));
        QTRY_COMPARE(pane.panel->statusText(), status);
        // isHidden reads the list's own flag. isVisible would also be false because of a hidden
        // parent and would prove less.
        QVERIFY(pane.panel->list()->isHidden());
        // Total 0: no count.
        QVERIFY(pane.panel->countText().isEmpty());
        QVERIFY(pane.panel->sortTab(CommentSort::hot)->isVisible());
    }

    void countUsesTheShortForm()
    {
        FixtureApp f;
        const Json page =
            view_fixture::comments(f.fixture.catalogue(), view_fixture::kCommentTrack, 0, QStringLiteral("hot"));
        // A copy of a real first page with two fields changed, so the rows stay ordinary. The
        // short count must come from total (12345 gives 12K), and more = false rules out the
        // loading row although far fewer rows are there.
        Json answer = page;
        answer["total"] = 12345;
        answer["more"] = false;
        // Set before the pane is built, since building it sends the request that this answers.
        f.fixture.source->answers.insert(QStringLiteral("comments"), answer);
        Pane pane(f, f.fixture.entry(view_fixture::kCommentTrack));
        QTRY_COMPARE(pane.panel->countText(), QStringLiteral("12K comments"));
        QVERIFY(!pane.panel->list()->showsLoadingRow());
    }

    void withoutLikeAndPostTheControlsOnlyShow()
    {
        FixtureApp f;
        ViewFixture quietFixture(kQuiet);
        auto quiet = std::make_shared<QuietSource>(quietFixture.catalogue());
        AppStateTestAccess(*f).sources.add(quiet);
        f->notifyListeners(StateArea::sources);
        // The track comes from the quiet source's fixture, not the app's own. The last call check
        // therefore reads the log of quiet.
        Pane pane(f, quietFixture.entry(view_fixture::kCommentTrack));
        QTRY_COMPARE(pane.panel->list()->rows().size(), view_fixture::kCommentPageSize);
        QVERIFY(!pane.panel->writeButton());
        CommentRow* row = unlikedRow(*pane.panel);
        QVERIFY(row);
        QVERIFY(!row->replyControl());
        QVERIFY(!row->likeControl()->hasOnTap());
        QCOMPARE(row->likeControl()->cursor().shape(), Qt::ArrowCursor);
        click(row->likeControl());
        // A like would be sent through the event loop, so the test waits before it checks that
        // nothing happened.
        QTest::qWait(20);
        QVERIFY(!row->comment().liked);
        QVERIFY(commentCalls(*quiet, QStringLiteral("likeComment")).isEmpty());
        // The count still shows.
        QVERIFY(row->likeControl()->sizeHint().width() > comments::LikeControl::kIcon);
    }

    void aSourceWithoutCommentsLeavesThePaneEmpty()
    {
        FixtureApp f;
        // Has a name but no id or source, so there is nothing to ask for comments and the pane
        // must do without a feed.
        data::Track local;
        local.name = QStringLiteral("A file on disk");
        Pane pane(f, local);
        QVERIFY(!pane.panel->feed());
        QVERIFY(!pane.panel->sortTab(CommentSort::hot)->isVisible());
        QVERIFY(!pane.panel->writeButton());
        QVERIFY(pane.panel->statusText().isEmpty());
    }

private:
    // A member, so it outlives each test function: between init and cleanup the motion code holds
    // its address.
    motion::ManualClock clock_;
};

QTEST_MAIN(TestCommentsPanel)
#include "tst_comments_panel.moc"
