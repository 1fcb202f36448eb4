/*
 * Checks a comment feed against a scripted source, without any network. A test prepares the
 * answers or failures of the source, builds the feed, which starts loading its first page at once,
 * and waits until it is no longer loading. It then pages, posts or likes, and compares the feed's
 * list, total and error with the calls the source recorded. hold() and release() keep answers
 * back, so that a test can look at the feed while a request is under way.
 */
#include <QSignalSpy>
#include <QTest>

#include "l10n/l10n.h"
#include "music/comment_feed.h"
#include "support/fake_sources.h"
#include "support/task_wait.h"

// The paged comments of one track, posting and optimistic likes.

namespace {

// The text is the id in capitals, so "a" carries the text "A" and the two cannot be mixed up
// unnoticed.
Json comment(const QString& id, qint64 likes = 0, bool liked = false)
{
    return Json{{"id", json::toStd(id)}, {"text", json::toStd(id.toUpper())}, {"likes", likes}, {"liked", liked}};
}

// The total is independent of the number of ids, as a page is only part of the list: two ids may
// come with a total of 10.
Json page(const QStringList& ids, qint64 total, bool more)
{
    Json comments = Json::array();
    for (const QString& id : ids) comments.push_back(comment(id));
    return Json{{"comments", comments}, {"total", total}, {"more", more}};
}

// Keeps the order of the feed, so comparing the result also checks where a comment stands.
QStringList ids(const CommentFeed& feed)
{
    QStringList list;
    for (const Comment& c : feed.comments()) list << c.id;
    return list;
}

// Returns a new source each time, so recorded calls, failures and held answers never pass from one
// test to the next.
std::shared_ptr<FakeSource> commentSource()
{
    return std::make_shared<FakeSource>(QStringLiteral("fm"),
                                        QSet<QString>{"home", "comments", "postComment", "likeComment"});
}

}  // namespace

class TestCommentFeed : public QObject {
    Q_OBJECT

private slots:
    void init() { l10n::setL(l10n::l10nForTag(QStringLiteral("en"))); }

    // The second page repeats b from the first page and holds c twice. Both repeats are left out,
    // which gives a, b, c, d.
    void pagesSkipRepeatedCommentsAndEnd()
    {
        auto source = commentSource();
        source->nextAnswers["comments"] = {page({"a", "b"}, 10, true), page({"b", "c", "c", "d"}, 12, true),
                                           page({}, 12, true)};
        CommentFeed feed(source, QStringLiteral("t1"), CommentSort::new_);
        QTRY_VERIFY(!feed.loading());
        QCOMPARE(ids(feed), (QStringList{"a", "b"}));
        QCOMPARE(feed.total(), 10);
        QVERIFY(feed.hasMore());

        waitTask(feed.loadMore());
        QCOMPARE(ids(feed), (QStringList{"a", "b", "c", "d"}));
        QCOMPARE(feed.total(), 12);  // the page's value
        // An empty page ends the paging even when it says there is more.
        waitTask(feed.loadMore());
        QVERIFY(!feed.hasMore());
        waitTask(feed.loadMore());
        // The offset is the number of comments held, not of entries received: after pages of 2 and
        // 4 entries it is 4, not 6. The fourth load asks the source nothing, because the empty
        // page ended the paging.
        QCOMPARE(source->calls, (QStringList{"comments t1 0 new", "comments t1 2 new", "comments t1 4 new"}));
        QVERIFY(!feed.error());
    }

    // The constructor's load is still held back when loadMore() is called. If that call waited for
    // the first page, it would never return, since release() comes after it; if it loaded as well,
    // a second call would be recorded.
    void onePageLoadAtATime()
    {
        auto source = commentSource();
        source->answers["comments"] = page({"a"}, 1, false);
        source->hold();
        CommentFeed feed(source, QStringLiteral("t1"), CommentSort::hot);
        QVERIFY(feed.loading());
        waitTask(feed.loadMore());  // returns at once
        source->release();
        QTRY_VERIFY(!feed.loading());
        QCOMPARE(source->calls, QStringList{"comments t1 0 hot"});
        QVERIFY(!feed.hasMore());
    }

    // A failed first page leaves an error to show in place of the list. A failed later page keeps
    // the comments already there and sets no error.
    void failedPages_data()
    {
        QTest::addColumn<bool>("firstPageFails");
        QTest::addColumn<QString>("error");
        QTest::newRow("first page") << true << "comments failed";
        QTest::newRow("later page") << false << "";
    }
    void failedPages()
    {
        QFETCH(bool, firstPageFails);
        auto source = commentSource();
        if (firstPageFails) source->failing.insert("comments");
        source->nextAnswers["comments"] = {page({"a"}, 5, true)};
        CommentFeed feed(source, QStringLiteral("t1"), CommentSort::hot);
        QTRY_VERIFY(!feed.loading());
        if (!firstPageFails) {
            source->failing.insert("comments");
            waitTask(feed.loadMore());
        }
        // Paging stops after a failure in both rows, even though the later-page row was told that
        // there is more.
        QVERIFY(!feed.hasMore());
        QTEST(feed.error().value_or(QString()), "error");
        QCOMPARE(feed.comments().size(), firstPageFails ? 0 : 1);
    }

    void aFailureWithoutMessageShowsTheLocalizedText()
    {
        struct Silent : FakeSource {
            Silent() : FakeSource(QStringLiteral("fm"), {"comments"}) {}
            QCoro::Task<CommentPage> comments(QString, qint64, QString) override
            {
                throw SourceError(SourceErrorKind::failed);
                // Never reached, but co_return is what makes this function a coroutine. The
                // exception then travels through the returned task instead of leaving the call
                // directly.
                co_return {};
            }
        };
        CommentFeed feed(std::make_shared<Silent>(), QStringLiteral("t1"), CommentSort::hot);
        QTRY_VERIFY(!feed.loading());
        QCOMPARE(feed.error(), std::optional<QString>(QStringLiteral("Failed to load comments")));
    }

    // The total follows each successful post, the list only a returned comment. It goes from 7 to
    // 8 to 9, while the second post, answered with null, adds no entry.
    void postAddsToTheTopAndTheTotal()
    {
        auto source = commentSource();
        source->answers["comments"] = page({"a"}, 7, false);
        CommentFeed feed(source, QStringLiteral("t1"), CommentSort::hot);
        QTRY_VERIFY(!feed.loading());

        source->answers["postComment"] = comment("new");
        Comment replied;
        replied.id = QStringLiteral("a");
        waitTask(feed.post(QStringLiteral("hi"), replied));
        QCOMPARE(ids(feed), (QStringList{"new", "a"}));
        QCOMPARE(feed.total(), 8);
        QCOMPARE(source->calls.last(), QStringLiteral("postComment t1 hi a"));

        source->answers["postComment"] = nullptr;  // the source returns nothing
        waitTask(feed.post(QStringLiteral("again")));
        QCOMPARE(ids(feed), (QStringList{"new", "a"}));
        QCOMPARE(feed.total(), 9);

        source->failing.insert("postComment");
        // A failed post reaches the caller as an exception and must not raise the total.
        QVERIFY_THROWS_EXCEPTION(SourceError, waitTask(feed.post(QStringLiteral("no"))));
        QCOMPARE(feed.total(), 9);
    }

    // The count stays between 0 and kMaxLikes, while the liked flag flips in each row. Unliking at
    // 0 gives 0, not -1.
    void likes_data()
    {
        QTest::addColumn<qint64>("likes");
        QTest::addColumn<bool>("liked");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("like") << qint64(3) << false << qint64(4);
        QTest::newRow("unlike") << qint64(3) << true << qint64(2);
        QTest::newRow("unlike at zero") << qint64(0) << true << qint64(0);
        QTest::newRow("like at the top") << CommentFeed::kMaxLikes << false << CommentFeed::kMaxLikes;
    }
    void likes()
    {
        QFETCH(qint64, likes);
        QFETCH(bool, liked);
        QFETCH(qint64, expected);
        auto source = commentSource();
        // This page has neither "total" nor "more", so the feed must also cope with their absence.
        source->answers["comments"] = Json{{"comments", Json::array({comment("a", likes, liked)})}};
        CommentFeed feed(source, QStringLiteral("t1"), CommentSort::hot);
        QTRY_VERIFY(!feed.loading());
        // A copy from before the like. The feed has to find its own entry for it and change that
        // one.
        const Comment held = feed.comments().first();

        waitTask(feed.like(held));
        QCOMPARE(feed.comments().first().likes, expected);
        QCOMPARE(feed.comments().first().liked, !liked);
        QCOMPARE(source->calls.last(), "likeComment t1 a " + QString(liked ? "off" : "on"));
    }

    void aFailedLikeIsUndoneWhereTheCommentNowStands()
    {
        auto source = commentSource();
        source->answers["comments"] = page({"a", "b"}, 2, false);
        CommentFeed feed(source, QStringLiteral("t1"), CommentSort::hot);
        QTRY_VERIFY(!feed.loading());
        // Kept as the expected state: after the failure the entry must equal this copy, with both
        // the flag and the count restored.
        const Comment b = feed.comments().at(1);
        source->failing.insert("likeComment");
        source->hold();
        // The post is answered first, so the comment has moved when the like fails.
        source->answers["postComment"] = comment("top");
        QCoro::Task<void> posting = feed.post(QStringLiteral("x"));
        QCoro::Task<void> liking = feed.like(b);
        // The like shows at once, while the source has not answered yet.
        QVERIFY(feed.comments().at(1).liked);
        source->release();
        QVERIFY_THROWS_EXCEPTION(SourceError, waitTask(std::move(liking)));
        waitTask(std::move(posting));
        QCOMPARE(ids(feed), (QStringList{"top", "a", "b"}));
        // The new comment moved b from index 1 to 2. Undoing the like by its old position would
        // have changed a instead.
        QCOMPARE(feed.comments().at(2), b);
    }

    // An unknown id changes nothing: no signal is sent, and the only recorded call is the one for
    // the first page.
    void aCommentNoLongerHeldIsNotLiked()
    {
        auto source = commentSource();
        source->answers["comments"] = page({"a"}, 1, false);
        CommentFeed feed(source, QStringLiteral("t1"), CommentSort::hot);
        QTRY_VERIFY(!feed.loading());
        QSignalSpy notified(&feed, &CommentFeed::changed);
        Comment gone;
        gone.id = QStringLiteral("zz");
        waitTask(feed.like(gone));
        QCOMPARE(notified.size(), 0);
        QCOMPARE(source->calls.size(), 1);
    }

    // Disposing does not cancel the load under way. The page still arrives and fills the list, but
    // changed() is no longer emitted.
    void aDisposedFeedNotifiesNobody()
    {
        auto source = commentSource();
        source->answers["comments"] = page({"a"}, 1, false);
        source->hold();
        CommentFeed feed(source, QStringLiteral("t1"), CommentSort::hot);
        QSignalSpy notified(&feed, &CommentFeed::changed);
        feed.dispose();
        source->release();
        QTRY_VERIFY(!feed.loading());
        QCOMPARE(ids(feed), QStringList{"a"});
        QCOMPARE(notified.size(), 0);
        QVERIFY(feed.canLike() && feed.canPost());
    }
};

QTEST_GUILESS_MAIN(TestCommentFeed)
#include "tst_comment_feed.moc"
