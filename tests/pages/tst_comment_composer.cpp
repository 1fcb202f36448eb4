// The composer over the view fixture's source: opening it from the pane,
// typing, the character limit, posting a comment or a reply and failing to,
// and closing it by Cancel or Escape with its fade. Typing and clicks are
// real events; the fade is stepped with the animation clock.
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>

#include "l10n/l10n.h"
#include "pages/comments/comment_controls.h"
#include "pages/comments/comment_row.h"
#include "pages/comments/comments_list.h"
#include "pages/comments/comments_panel.h"
#include "pages/comments/composer.h"
#include "pages/comments/composer_field.h"
#include "pages/comments/graphemes.h"
#include "pages/comments/open_composer.h"
#include "support/fixture_texts.h"
#include "support/toast_recorder.h"
#include "support/view_fixture.h"
#include "support/widget_input.h"
#include "ui/buttons.h"
#include "ui/fonts.h"
#include "ui/motion.h"
#include "ui/overlay_host.h"
#include "ui/theme.h"

using comments::CommentsPanel;
using comments::Composer;

namespace {

// A shown window with a comments panel in it. The panel works on the FixtureApp it is given, so
// each test declares the app first and it is destroyed after the pane. The window is the panel's
// parent and deletes it.
struct ComposerPane {
    explicit ComposerPane(FixtureApp& app)
    {
        window.resize(1280, 900);
        panel = new CommentsPanel(*app, app.fixture.entry(view_fixture::kCommentTrack), &window);
        // The panel leaves a margin of 40 px at the left and top, which gives the tests points
        // that belong to the window but not to the panel.
        panel->setGeometry(40, 40, 760, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    QWidget window;
    CommentsPanel* panel = nullptr;
};

// Looks the composer up in the window's overlay host. The result is null once the composer has
// left the overlay, which the tests use to tell that closing is complete; the object itself may
// live a little longer.
Composer* composerOf(QWidget& window)
{
    return qobject_cast<Composer*>(OverlayHost::of(&window)->entry(OverlayHost::Kind::composer));
}

}  // namespace

// Each test builds its own FixtureApp and ComposerPane, opens a composer through the panel or
// openComposer, and drives it with input. Two kinds of time are in play: fades move only when
// clock_ is advanced, while focus, loading and posting come through the event loop and are waited
// for with the QTRY macros.
class TestCommentComposer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        theme::loadFonts();
        QApplication::setFont(theme::ts(14).font);
    }
    void init()
    {
        // The expected labels, toasts and counts below are English, so the locale is set before
        // every test.
        l10n::syncGlobalL10n(l10n::Locale(QStringLiteral("en")));
        // Has to be in place before a composer opens, or its fade would not follow the steps the
        // tests make.
        motion::setClock(&clock_);
    }
    void cleanup()
    {
        // The clock is taken out first, then the event loop runs once so that work still queued by
        // this test does not reach the next one.
        motion::setClock(nullptr);
        QTest::qWait(0);
    }

    void writeOpensTheComposerOverTheWindow()
    {
        FixtureApp f;
        ComposerPane pane(f);
        QTRY_VERIFY(pane.panel->writeButton());
        click(pane.panel->writeButton());
        Composer* composer = composerOf(pane.window);
        QVERIFY(composer);
        QCOMPARE(composer->geometry(), pane.window.rect());
        QVERIFY(!composer->replyTo());
        // It fades in over 200 ms.
        QCOMPARE(composer->shown(), 0.0);
        clock_.advance(100);
        // Halfway through the time the test asks only for a value strictly between the ends, so it
        // does not depend on the easing curve.
        QVERIFY(composer->shown() > 0 && composer->shown() < 1);
        clock_.advance(100);
        QCOMPARE(composer->shown(), 1.0);
        // Focus may arrive through the event loop, hence the wait. The window's own focusWidget is
        // asked, which works even when the window is not the active one.
        QTRY_COMPARE(pane.window.focusWidget(), composer->field());
        QCOMPARE(composer->field()->placeholderText(), QStringLiteral("Write a comment\u2026"));
        QCOMPARE(composer->postButton()->label(), QStringLiteral("Post"));
        QVERIFY(!composer->postButton()->isEnabled());
        QCOMPARE(composer->counterText(), QStringLiteral("0 / 1000"));

        // A click on the backdrop keeps it open and gives the text the focus back.
        composer->cancelButton()->setFocus();
        // The point lies left of the panel, which starts at x = 40. The focus was moved to Cancel
        // just before, so finding it in the field again proves that the click brought it back.
        QTest::mouseClick(composer, Qt::LeftButton, {}, QPoint(30, 400));
        QCOMPARE(composerOf(pane.window), composer);
        QCOMPARE(pane.window.focusWidget(), composer->field());
        // The backdrop is drawn over the whole window once the fade is done.
        const QImage shot = pane.window.grab().toImage();
        // Both points are outside the panel, one in the left margin and one above it to the right.
        // Equal and dark values there show that the backdrop reaches beyond the panel.
        QCOMPARE(shot.pixelColor(10, 10).red(), shot.pixelColor(1000, 20).red());
        QVERIFY(shot.pixelColor(10, 10).red() < 40);
    }

    void whiteSpaceOnlyCannotBePosted()
    {
        FixtureApp f;
        ComposerPane pane(f);
        QTRY_VERIFY(pane.panel->feed() && !pane.panel->feed()->comments().isEmpty());
        // Opened directly instead of through the write button. The clock is never advanced here,
        // so typing and focus have to work while the fade is still at its start.
        Composer* composer = comments::openComposer(pane.panel, pane.panel->track(), pane.panel->feed());
        QTRY_COMPARE(pane.window.focusWidget(), composer->field());
        QTest::keyClicks(composer->field(), QStringLiteral("   "));
        QVERIFY(!composer->postButton()->isEnabled());
        // The key and the button are two ways to post, and both must refuse blank text; a disabled
        // button alone would not stop the shortcut.
        QTest::keyClick(composer->field(), Qt::Key_Return, Qt::MetaModifier);
        click(composer->postButton());
        // Gives a post that was started by mistake time to reach the source before the call log is
        // read.
        QTest::qWait(20);
        QVERIFY(!composer->state().posting);
        QVERIFY(f.fixture.source->calls.filter(QStringLiteral("postComment")).isEmpty());
        QCOMPARE(composerOf(pane.window), composer);
        // Meta+Enter added no line break either.
        QVERIFY(!composer->field()->toPlainText().contains(u'\n'));
    }

    void postingAddsTheComment_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Post button") << false;
        QTest::newRow("Meta+Enter") << true;
    }
    void postingAddsTheComment()
    {
        QFETCH(bool, byKey);
        FixtureApp f;
        ComposerPane pane(f);
        // Waiting for the count means the first load is done, so the later step from 45 to 46 can
        // only come from the post.
        QTRY_COMPARE(pane.panel->countText(), QStringLiteral("45 comments"));
        click(pane.panel->writeButton());
        Composer* composer = composerOf(pane.window);
        clock_.advance(200);
        QTRY_COMPARE(pane.window.focusWidget(), composer->field());
        QTest::keyClicks(composer->field(), QStringLiteral("  Lovely bridge "));
        // The counter takes the text as typed: 2 blanks, 13 characters and 1 blank make 16.
        // Trimming happens only on posting, as the recorded call shows.
        QCOMPARE(composer->counterText(), QStringLiteral("16 / 1000"));
        QVERIFY(composer->postButton()->isEnabled());
        ToastRecorder toasts;

        // With the source held the post cannot finish, which keeps the "Posting" state still long
        // enough to be checked. Holding has to come before the key or click.
        f.fixture.source->hold();
        if (byKey)
            QTest::keyClick(composer->field(), Qt::Key_Return, Qt::MetaModifier);
        else
            click(composer->postButton());
        QVERIFY(composer->state().posting);
        QCOMPARE(composer->postButton()->label(), QStringLiteral("Posting\u2026"));
        QVERIFY(!composer->postButton()->isEnabled());
        f.fixture.source->release();

        QTRY_COMPARE(toasts.texts, QStringList{"Comment posted"});
        // Exactly one call, with the outer blanks gone. The record ends in the id of the comment
        // replied to, which is empty here and leaves the trailing blank.
        QCOMPARE(f.fixture.source->calls.filter(QStringLiteral("postComment")),
                 QStringList{"postComment tr-harbour-1 Lovely bridge "});
        QVERIFY(composer->state().closing);
        // It fades out, then leaves the overlay.
        QPointer<Composer> gone(composer);
        clock_.advance(100);
        // At 100 of the 200 ms the composer must still be in the overlay; the next step completes
        // the fade and removes it.
        QVERIFY(composerOf(pane.window));
        clock_.advance(100);
        QVERIFY(!composerOf(pane.window));
        // Deletion follows the removal and may need a turn of the event loop, so the QPointer is
        // polled until it clears itself.
        QTRY_VERIFY(!gone);
        // The new comment tops the list and the count.
        QTRY_COMPARE(pane.panel->list()->rows().first()->comment().id, QStringLiteral("c-posted"));
        QCOMPARE(pane.panel->list()->rows().first()->comment().text, QStringLiteral("Lovely bridge"));
        QCOMPARE(pane.panel->countText(), QStringLiteral("46 comments"));
    }

    void aFailedPostKeepsTheText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("toast");
        // The message travels from the source to the toast unchanged; an empty one is replaced by
        // the general text in the second row.
        QTest::newRow("source message") << "Comments are closed"
                                        << "Comments are closed";
        QTest::newRow("no message") << ""
                                    << "Failed to post";
    }
    void aFailedPostKeepsTheText()
    {
        QFETCH(QString, message);
        QFETCH(QString, toast);
        FixtureApp f;
        ComposerPane pane(f);
        QTRY_VERIFY(pane.panel->writeButton());
        // The first page must be in the list before the post, since the row count is compared
        // again after the failure.
        QTRY_COMPARE(pane.panel->list()->rows().size(), view_fixture::kCommentPageSize);
        click(pane.panel->writeButton());
        Composer* composer = composerOf(pane.window);
        clock_.advance(200);
        QTRY_COMPARE(pane.window.focusWidget(), composer->field());
        QTest::keyClicks(composer->field(), QStringLiteral("First!"));
        f.fixture.source->failureMessages.insert(QStringLiteral("postComment"), message);
        ToastRecorder toasts;
        click(composer->postButton());
        QTRY_COMPARE(toasts.texts, QStringList{toast});
        // The toast may show before the posting state is cleared, so each is waited for on its
        // own.
        QTRY_VERIFY(!composer->state().posting);
        QCOMPARE(composerOf(pane.window), composer);
        QVERIFY(!composer->state().closing);
        QCOMPARE(composer->field()->toPlainText(), QStringLiteral("First!"));
        QCOMPARE(composer->postButton()->label(), QStringLiteral("Post"));
        QVERIFY(composer->postButton()->isEnabled());
        // No row was added ahead of the answer, so a failure leaves neither the list nor the count
        // to be rolled back.
        QCOMPARE(pane.panel->list()->rows().size(), view_fixture::kCommentPageSize);
        QCOMPARE(pane.panel->countText(), QStringLiteral("45 comments"));
    }

    void aReplyQuotesItsTarget()
    {
        FixtureApp f;
        ComposerPane pane(f);
        QTRY_COMPARE(pane.panel->list()->rows().size(), view_fixture::kCommentPageSize);
        comments::CommentRow* row = pane.panel->list()->rows().at(1);
        // A copy, because posting puts a new row at the top and the old row object need not
        // survive that.
        const Comment target = row->comment();
        QVERIFY(row->replyControl());
        click(row->replyControl());
        Composer* composer = composerOf(pane.window);
        QVERIFY(composer);
        QCOMPARE(composer->replyTo()->id, target.id);
        QCOMPARE(composer->field()->placeholderText(), "Reply to " + target.userName + "\u2026");
        QCOMPARE(composer->postButton()->label(), QStringLiteral("Reply"));
        clock_.advance(200);
        QTRY_COMPARE(pane.window.focusWidget(), composer->field());
        QTest::keyClicks(composer->field(), QStringLiteral("Same here"));
        ToastRecorder toasts;
        click(composer->postButton());
        QTRY_COMPARE(toasts.texts, QStringList{"Reply posted"});
        // The target's id closes the record, where a plain comment has nothing.
        QCOMPARE(f.fixture.source->calls.filter(QStringLiteral("postComment")),
                 QStringList{"postComment tr-harbour-1 Same here " + target.id});
        QTRY_COMPARE(pane.panel->list()->rows().first()->comment().id, QStringLiteral("c-posted"));
        const Comment posted = pane.panel->list()->rows().first()->comment();
        QVERIFY(posted.replyTo);
        // The posted comment carries the target's name and text itself, so its quote can be drawn
        // without looking the target up.
        QCOMPARE(posted.replyTo->name, target.userName);
        QCOMPARE(posted.replyTo->text, target.text);
    }

    void theLimitCountsWhatAReaderSees_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<int>("kept");
        QTest::newRow("letters") << QStringLiteral("a") << 1001 << 1000;
        // One visible character made of two code points, four UTF-16 units: a limit on string
        // length would stop at 250 of them.
        QTest::newRow("thumbs with a skin tone") << QStringLiteral("\U0001F44D\U0001F3FD") << 1001 << 1000;
        QTest::newRow("families joined by ZWJ")
            << QStringLiteral("\U0001F469\u200D\U0001F469\u200D\U0001F467") << 1200 << 1000;
        QTest::newRow("letters with combining marks") << QStringLiteral("e\u0301\u0323") << 1001 << 1000;
        // Each flag is a pair of regional indicators. Exactly 1000 must pass uncut, and the pairs
        // must not slip against each other in the long run.
        QTest::newRow("flags") << QStringLiteral("\U0001F1F0\U0001F1F7") << 1000 << 1000;
        QTest::newRow("under the limit") << QStringLiteral("\U0001F44D\U0001F3FD") << 999 << 999;
    }
    void theLimitCountsWhatAReaderSees()
    {
        QFETCH(QString, unit);
        QFETCH(int, repeat);
        QFETCH(int, kept);
        FixtureApp f;
        ComposerPane pane(f);
        QTRY_VERIFY(pane.panel->feed());
        Composer* composer = comments::openComposer(pane.panel, pane.panel->track(), pane.panel->feed());
        QTRY_COMPARE(pane.window.focusWidget(), composer->field());
        const QString text = unit.repeated(repeat);
        QGuiApplication::clipboard()->setText(text);
        // Pasting inserts everything at once, so the field has to cut the surplus itself. For the
        // families that means keeping 8000 of 9600 UTF-16 units and never splitting one.
        QTest::keyClick(composer->field(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(composer->field()->toPlainText(), unit.repeated(kept));
        QCOMPARE(composer->counterText(), QString::number(kept) + " / 1000");
        // One more character goes in only below the limit.
        QTest::keyClick(composer->field(), Qt::Key_End, Qt::ControlModifier);
        // The cursor was moved to the very end, so a letter that is accepted must be the last one.
        // With 999 kept it brings the count to 1000; with 1000 kept it is refused.
        QTest::keyClicks(composer->field(), QStringLiteral("x"));
        QCOMPARE(comments::graphemeCount(composer->field()->toPlainText()), std::min(kept + 1, 1000));
        QCOMPARE(composer->field()->toPlainText().endsWith(u'x'), kept < 1000);
    }

    void closingFadesOutAndAPostStillReports_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape") << true;
    }
    void closingFadesOutAndAPostStillReports()
    {
        QFETCH(bool, byEscape);
        FixtureApp f;
        ComposerPane pane(f);
        QTRY_VERIFY(pane.panel->writeButton());
        click(pane.panel->writeButton());
        Composer* composer = composerOf(pane.window);
        clock_.advance(200);
        QTRY_COMPARE(pane.window.focusWidget(), composer->field());
        QTest::keyClicks(composer->field(), QStringLiteral("Leaving now"));
        // The answer is held back so that the composer can be closed, and even deleted, while its
        // post is still under way.
        f.fixture.source->hold();
        click(composer->postButton());
        QVERIFY(composer->state().posting);
        ToastRecorder toasts;

        QPointer<Composer> gone(composer);
        if (byEscape) {
            // The click on Post may have moved the focus, and Escape is to be pressed in the text
            // field.
            composer->field()->setFocus();
            QTest::keyClick(composer->field(), Qt::Key_Escape);
        } else {
            click(composer->cancelButton());
        }
        QVERIFY(composer->state().closing);
        clock_.advance(100);
        QVERIFY(composer->shown() > 0 && composer->shown() < 1);
        clock_.advance(100);
        QVERIFY(!composerOf(pane.window));
        QTRY_VERIFY(!gone);

        // The post carries on: its toast shows and the comment arrives.
        f.fixture.source->release();
        // The composer is gone by now, so neither the toast nor the new row may depend on it being
        // alive.
        QTRY_COMPARE(toasts.texts, QStringList{"Comment posted"});
        QTRY_COMPARE(pane.panel->list()->rows().first()->comment().id, QStringLiteral("c-posted"));
    }

private:
    // Shared by all tests and never reset; they rely only on the time that passes between two
    // steps.
    motion::ManualClock clock_;
};

// Widgets need a QApplication, which this macro creates when Qt Widgets is in use.
QTEST_MAIN(TestCommentComposer)
#include "tst_comment_composer.moc"
