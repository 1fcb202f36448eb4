/*
 * Opens modal cards in a real window, answers them with keys, clicks, replacement or destruction,
 * and checks what the awaiting caller receives. watch() starts a dialog's coroutine and hands back
 * a shared Answer that keep() fills on completion, so a test can tell "not answered yet" from
 * "answered once". The open dialog is looked up in the window's OverlayHost under Kind::action.
 * Animation time stands still until a test advances the manual clock, while answers may need a
 * turn of the real event loop, hence the QTRY_ checks.
 */
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "support/fixed_source.h"
#include "support/task_wait.h"
#include "support/temp_env.h"
#include "ui/action_dialogs.h"
#include "ui/buttons.h"
#include "ui/motion.h"
#include "ui/name_field.h"
#include "ui/overlay_host.h"
#include "ui/theme_overlay_tokens.h"

namespace {

// Owns the top-level window that a dialog opens over. Destroying it while a dialog is open is
// itself a tested way of cancelling.
struct DialogsWindow {
    QWidget widget;
    DialogsWindow()
    {
        // A fixed size keeps click positions predictable: the dialog covers the window, so
        // backdropPoint() gives (10, 790), far from the centred card.
        widget.resize(1000, 800);
        widget.show();
        (void)QTest::qWaitForWindowExposed(&widget);
    }
    OverlayHost* host() { return OverlayHost::of(&widget); }
    // Looks the dialog up afresh on each call and gives null when the slot is empty or holds
    // another type. Tests rely on that to see that a dialog has closed or been replaced.
    common::ActionDialog* dialog()
    {
        return qobject_cast<common::ActionDialog*>(host()->entry(OverlayHost::Kind::action));
    }
};

// Where a press lands on the backdrop, well away from the card.
QPoint backdropPoint(const common::ActionDialog* dialog) { return QPoint(10, dialog->height() - 10); }

// Hands on confirmAction()'s task without awaiting it, so the caller decides when to wait. Tests
// that open a second confirmation pass a different title.
QCoro::Task<bool> confirm(QWidget* context, QString title = QStringLiteral("Delete the plug-in?"))
{
    return common::confirmAction(context, QStringLiteral("Delete"), QStringLiteral("close"),
                                 QStringLiteral("Its settings go with it."), title);
}

// Takes a task's answer once it has one, without running the event loop.
template <typename T>
struct Answer {
    // Empty until the task completes. For a name prompt T is itself an optional, so there are two
    // levels: an empty outer value means no answer yet, and an inner nullopt means cancelled.
    std::optional<T> value;
    // Counts completions, so a second answer would show as 2 rather than silently overwrite the
    // first.
    int count = 0;
};

// Takes both arguments by value: the coroutine frame then owns the task and a share of the answer,
// and stays valid after watch() has returned or the window has gone.
template <typename T>
QCoro::Task<void> keep(QCoro::Task<T> task, std::shared_ptr<Answer<T>> answer)
{
    T value = co_await std::move(task);
    answer->value = value;
    // Raised after the value is stored, so a test that has waited for count 1 may dereference the
    // value.
    ++answer->count;
}

// QCoro tasks start eagerly, so by the time a test calls watch() the dialog is already being
// opened, and window.dialog() can be read on the next line without an event loop turn.
template <typename T>
std::shared_ptr<Answer<T>> watch(QCoro::Task<T>&& task)
{
    auto answer = std::make_shared<Answer<T>>();
    // The returned task is dropped on purpose. QCoro lets the coroutine run on detached, and the
    // shared answer is the one link back to the test.
    keep<T>(std::move(task), answer);
    return answer;
}

// A source named "Radio" that counts its sign-outs.
class SignOutSource : public FixedSource {
public:
    explicit SignOutSource(QString id) : FixedSource(std::move(id), QStringLiteral("Radio")) {}
    // Completes without suspending, so the count rises as soon as the method is called.
    QCoro::Task<void> signOut() override
    {
        ++signOuts;
        co_return;
    }
    int signOuts = 0;
};

// The prompt's result is the trimmed name, or nullopt when it was cancelled.
QCoro::Task<std::optional<QString>> ask(QWidget* context)
{
    return common::askName(context, QStringLiteral("Create & Add"), QStringLiteral("Playlist name"),
                           QStringLiteral("New playlist"));
}

// Gives null for a dialog whose content is not a NameField, which is how a test tells a
// confirmation from a name prompt.
NameField* fieldOf(common::ActionDialog* dialog) { return qobject_cast<NameField*>(dialog->content()); }

}  // namespace

// Each test builds its own window, so the clock is the one thing the tests share.
class TestActionDialogs : public QObject {
    Q_OBJECT

private slots:
    void init() { motion::setClock(&clock_); }
    void cleanup()
    {
        // The clock goes first, then one event loop turn lets queued events and deferred deletions
        // finish here rather than in the next test.
        motion::setClock(nullptr);
        QTest::qWait(0);
    }

    // Each row names one input that ends the dialog and the answer it must give. The string
    // selects a branch in the test body, so a new row needs a matching branch there.
    void confirmationAnswers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("expected");
        QTest::newRow("Enter") << "enter" << true;
        QTest::newRow("keypad Enter") << "keypad" << true;
        QTest::newRow("action button") << "submit" << true;
        QTest::newRow("Escape") << "escape" << false;
        QTest::newRow("cancel button") << "cancel" << false;
        QTest::newRow("backdrop") << "backdrop" << false;
    }
    void confirmationAnswers()
    {
        QFETCH(QString, how);
        QFETCH(bool, expected);
        DialogsWindow window;
        auto answer = watch(confirm(&window.widget));
        common::ActionDialog* dialog = window.dialog();
        QVERIFY(dialog);
        QCOMPARE(common::openActionDialog(), dialog);
        // The dialog itself holds the focus, not one of its buttons, so the keys below are sent to
        // it directly.
        QVERIFY(dialog->hasFocus());
        QCOMPARE(dialog->submitButton()->kind(), BtnKind::danger);
        QCOMPARE(dialog->cancelButton()->label(), AppLocalizations::of(&window.widget).actionCancel());

        // A click on the card itself is not a click on the backdrop.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, dialog->cardGeometry().topLeft() + QPoint(40, 20));
        QVERIFY(!answer->value);

        if (how == QLatin1String("enter")) QTest::keyClick(dialog, Qt::Key_Return);
        // Keypad Enter carries KeypadModifier and must still submit, although Enter with Ctrl or
        // Shift must not.
        if (how == QLatin1String("keypad")) QTest::keyClick(dialog, Qt::Key_Enter, Qt::KeypadModifier);
        if (how == QLatin1String("escape")) QTest::keyClick(dialog, Qt::Key_Escape);
        if (how == QLatin1String("submit")) QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        if (how == QLatin1String("cancel")) QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        if (how == QLatin1String("backdrop")) QTest::mouseClick(dialog, Qt::LeftButton, {}, backdropPoint(dialog));

        // The answer may arrive through the event loop, so wait for the count before dereferencing
        // the value.
        QTRY_COMPARE(answer->count, 1);
        QCOMPARE(*answer->value, expected);
        // Closing has to clear both records, the host's slot and the one behind
        // openActionDialog().
        QVERIFY(!window.host()->entry(OverlayHost::Kind::action));
        QVERIFY(!common::openActionDialog());
    }

    void enterWithAModifierDoesNothing()
    {
        DialogsWindow window;
        auto answer = watch(confirm(&window.widget));
        common::ActionDialog* dialog = window.dialog();
        QTest::keyClick(dialog, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(dialog, Qt::Key_Return, Qt::ShiftModifier);
        // One turn gives a wrongly queued answer the chance to arrive before the test asserts that
        // there is none.
        QTest::qWait(0);
        QVERIFY(!answer->value);
        QCOMPARE(window.dialog(), dialog);
        // Ends the dialog so that the waiting coroutine finishes before the window goes.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_COMPARE(answer->count, 1);
    }

    void enterAndAClickCompleteOnceAndCloseOnce()
    {
        DialogsWindow window;
        auto first = watch(confirm(&window.widget));
        // The old dialog and its button may be deleted during the waits below, so both are held by
        // QPointer, which turns null when that happens.
        QPointer<common::ActionDialog> dialog = window.dialog();
        QPointer<Btn> submit = dialog->submitButton();
        QTest::keyClick(dialog, Qt::Key_Return);
        QTRY_COMPARE(first->count, 1);
        QVERIFY(*first->value);

        // A newer dialog opens before the old card is deleted; the late
        // click on the old card's button must leave it alone.
        auto second = watch(confirm(&window.widget, QStringLiteral("Clear the cache?")));
        common::ActionDialog* newer = window.dialog();
        QVERIFY(newer && newer != dialog);
        // Runs when the old button has outlived its dialog's answer. If it is already gone there
        // is nothing to click, and the checks below hold either way.
        if (submit) QTest::mouseClick(submit, Qt::LeftButton);
        QTest::qWait(0);
        QCOMPARE(first->count, 1);
        QCOMPARE(window.dialog(), newer);
        QCOMPARE(common::openActionDialog(), newer);
        QVERIFY(!second->value);
        QTest::mouseClick(newer->cancelButton(), Qt::LeftButton);
        QTRY_COMPARE(second->count, 1);
        QVERIFY(!*second->value);
    }

    // Opening a second dialog hides the first in the same call but delays its caller's answer, so
    // that caller's code does not run in the middle of the opening.
    void aReplacedDialogAnswersAsCancelledOnTheNextTurn()
    {
        DialogsWindow window;
        auto first = watch(confirm(&window.widget));
        QPointer<common::ActionDialog> old = window.dialog();
        auto second = watch(confirm(&window.widget, QStringLiteral("Clear the cache?")));
        // Gone at once, without an exit animation; its caller hears later.
        QVERIFY(!old || !old->isVisible());
        // Has to be checked before anything runs the event loop; the QTRY_COMPARE below is what
        // lets the cancelled answer through.
        QVERIFY(!first->value);
        QTRY_COMPARE(first->count, 1);
        QVERIFY(!*first->value);
        QVERIFY(!second->value);
        QVERIFY(window.dialog());
        QTest::keyClick(window.dialog(), Qt::Key_Return);
        QTRY_COMPARE(second->count, 1);
        QVERIFY(*second->value);
    }

    // Uses the lower-level opener, where the caller gets a close function and separate submit and
    // cancel callbacks instead of an awaited answer.
    void submitWaitsForCanSubmitAndLeavesClosingToTheCaller()
    {
        DialogsWindow window;
        BoolNotifier canSubmit(false);
        int submits = 0;
        int cancels = 0;
        common::CloseDialog close;
        common::ActionDialogExtras extras;
        // Passed by pointer because the dialog follows it while open: the later setValue(true)
        // enables the button without reopening anything.
        extras.canSubmit = &canSubmit;
        common::_openActionDialog(
            &window.widget, QStringLiteral("Save"), [&](common::CloseDialog c) { close = std::move(c); },
            QStringLiteral("music"), [&] { ++cancels; }, [&] { ++submits; }, QStringLiteral("Name it"), extras);
        QVERIFY(close);  // registered before the dialog showed
        common::ActionDialog* dialog = window.dialog();
        QVERIFY(!dialog->submitButton()->isEnabled());
        QCOMPARE(dialog->submitButton()->kind(), BtnKind::primary);
        // Enter has to respect the same condition as the button, or the keyboard would get round a
        // disabled submit.
        QTest::keyClick(dialog, Qt::Key_Return);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QCOMPARE(submits, 0);

        canSubmit.setValue(true);
        QVERIFY(dialog->submitButton()->isEnabled());
        QTest::keyClick(dialog, Qt::Key_Return);
        QCOMPARE(submits, 1);
        QCOMPARE(window.dialog(), dialog);  // still open: closing is the caller's

        close();
        QVERIFY(!window.dialog());
        close();  // a second close changes nothing
        // Closing through the function is neither a submit nor a cancel, so the cancel callback
        // must not have run.
        QCOMPARE(cancels, 0);
    }

    void cardLooksAndEnters_data()
    {
        QTest::addColumn<bool>("danger");
        QTest::addColumn<bool>("message");
        QTest::newRow("danger with message") << true << true;
        QTest::newRow("plain without message") << false << false;
    }
    void cardLooksAndEnters()
    {
        QFETCH(bool, danger);
        QFETCH(bool, message);
        DialogsWindow window;
        common::ActionDialogExtras extras;
        extras.danger = danger;
        if (message) extras.message = QStringLiteral("A message of some length that wraps onto a second line here.");
        common::_openActionDialog(
            &window.widget, QStringLiteral("Go"), {}, QStringLiteral("user"), [] {}, [] {}, QStringLiteral("Title"),
            extras);
        common::ActionDialog* dialog = window.dialog();
        // Dialog and window share an origin, so the card's rectangle can be compared with the
        // window's directly.
        QCOMPARE(dialog->geometry(), window.widget.rect());
        const QRect card = dialog->cardGeometry();
        QCOMPARE(card.width(), common::ActionDialog::kWidth);
        QCOMPARE(card.center().x(), window.widget.rect().center().x());
        QVERIFY(qAbs(card.center().y() - window.widget.rect().center().y()) <= 1);
        // Two equal halves 8 px apart, inside the 32 px margins.
        const QRect cancel = dialog->cancelButton()->geometry();
        const QRect submit = dialog->submitButton()->geometry();
        QCOMPARE(cancel.left(), common::ActionDialog::kInset);
        // Halving an odd width leaves one pixel over, hence the tolerance.
        QVERIFY(qAbs(cancel.width() - submit.width()) <= 1);
        // QRect::right() is the last pixel inside the rectangle, hence the extra 1. If cancel ends
        // at pixel 131 and submit starts at 140, the gap is 140 - 131 - 1 = 8.
        QCOMPARE(submit.left() - cancel.right() - 1, 8);
        QCOMPARE(card.width() - submit.right() - 1, common::ActionDialog::kInset);
        QCOMPARE(card.height() - cancel.bottom() - 1, common::ActionDialog::kInset);

        QCOMPARE(dialog->entrance(), 0.0);
        clock_.advance(theme::action_dialog::entranceMs / 2);
        QVERIFY(dialog->entrance() > 0.5 && dialog->entrance() < 1.0);  // ease-out: more than half way
        // Goes half a duration past the end, so this also checks that the value stops at 1.0.
        clock_.advance(theme::action_dialog::entranceMs);
        QCOMPARE(dialog->entrance(), 1.0);

        // The disc: red-tinted for danger, a neutral grey otherwise.
        const QImage image = dialog->card()->grab().toImage();
        const double ratio = image.devicePixelRatio();
        // The point is 24 px left of the card's centre and 32 px below the top inset. The grab is
        // in device pixels, so it is scaled: at ratio 2 a point (176, 64) is read at (352, 128).
        const QColor disc =
            image.pixelColor(QPointF(card.width() / 2.0 - 24, common::ActionDialog::kInset + 32).toPoint() * ratio);
        // Danger needs red to exceed green by more than 8. The plain disc needs the two within 3
        // of each other and red above 0x1C + 8 = 36.
        if (danger)
            QVERIFY2(disc.red() > disc.green() + 8, qPrintable(disc.name()));
        else
            QVERIFY2(qAbs(disc.red() - disc.green()) <= 3 && disc.red() > 0x1C + 8, qPrintable(disc.name()));
    }

    void theWindowGoingAnswersAsCancelled()
    {
        auto window = std::make_unique<DialogsWindow>();
        auto answer = watch(confirm(&window->widget));
        // Destroys the window with the dialog still open. The answer survives because the
        // coroutine and the test share it.
        window.reset();
        QTRY_COMPARE(answer->count, 1);
        QVERIFY(!*answer->value);
        QVERIFY(!common::openActionDialog());
    }

    void namePromptWantsANonBlankName()
    {
        DialogsWindow window;
        auto answer = watch(ask(&window.widget));
        common::ActionDialog* dialog = window.dialog();
        NameField* field = fieldOf(dialog);
        QVERIFY(field);
        QCOMPARE(field->counterText(), QStringLiteral("0 / 40"));
        QCOMPARE(dialog->submitButton()->kind(), BtnKind::primary);
        QVERIFY(!dialog->submitButton()->isEnabled());
        // Focus may reach the editor on a later turn, so this waits instead of checking once.
        QTRY_VERIFY(field->editor()->hasFocus());

        // Spaces count towards the length but do not make a name: the counter reads 3 and
        // submitting stays blocked by key and by button.
        QTest::keyClicks(field->editor(), QStringLiteral("   "));
        QCOMPARE(field->counterText(), QStringLiteral("3 / 40"));
        QVERIFY(!dialog->submitButton()->isEnabled());
        QTest::keyClick(field->editor(), Qt::Key_Return);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QTest::qWait(0);
        QVERIFY(!answer->value);
        QCOMPARE(window.dialog(), dialog);

        // Typed after the three spaces, so the field holds "   Road trip  ", 14 characters. The
        // answer is trimmed at both ends to 9.
        QTest::keyClicks(field->editor(), QStringLiteral("Road trip  "));
        QVERIFY(dialog->submitButton()->isEnabled());
        QTest::keyClick(field->editor(), Qt::Key_Return);
        QTRY_COMPARE(answer->count, 1);
        QCOMPARE(*answer->value, std::optional<QString>(QStringLiteral("Road trip")));
        QVERIFY(!window.dialog());
    }

    void nameCounterCountsWhatTheUserSees()
    {
        DialogsWindow window;
        auto answer = watch(ask(&window.widget));
        NameField* field = fieldOf(window.dialog());
        QTRY_VERIFY(field->editor()->hasFocus());
        // A thumbs-up with a skin tone: two code points, four UTF-16 units, one character.
        QInputMethodEvent commit;
        // Committed as one input method event because keyClicks() types one character at a time
        // and could not deliver the emoji whole.
        commit.setCommitString(QStringLiteral("\U0001F44D\U0001F3FD"));
        QApplication::sendEvent(field->editor(), &commit);
        QCOMPARE(field->counterText(), QStringLiteral("1 / 40"));
        // One emoji and 39 letters make 40 visible characters but 4 + 39 = 43 UTF-16 units, so a
        // limit on QString's length would have cut the text short.
        QTest::keyClicks(field->editor(), QString(39, u'a'));
        QCOMPARE(field->counterText(), QStringLiteral("40 / 40"));
        const QString full = field->text();
        QTest::keyClicks(field->editor(), QStringLiteral("b"));
        QCOMPARE(field->text(), full);
        QCOMPARE(field->counterText(), QStringLiteral("40 / 40"));
        QTest::keyClick(field->editor(), Qt::Key_Escape);
        QTRY_COMPARE(answer->count, 1);
    }

    void namePromptSubmitsByButtonOnce()
    {
        DialogsWindow window;
        auto answer = watch(ask(&window.widget));
        common::ActionDialog* dialog = window.dialog();
        QTest::keyClicks(fieldOf(dialog)->editor(), QStringLiteral(" Mix"));
        QPointer<Btn> submit = dialog->submitButton();
        QTest::mouseClick(submit, Qt::LeftButton);
        // A fast second click on a button that may still exist must not produce a second answer.
        if (submit) QTest::mouseClick(submit, Qt::LeftButton);
        QTRY_COMPARE(answer->count, 1);
        QCOMPARE(*answer->value, std::optional<QString>(QStringLiteral("Mix")));
    }

    void namePromptCancels_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("backdrop") << "backdrop";
        QTest::newRow("cancel button") << "cancel";
    }
    void namePromptCancels()
    {
        QFETCH(QString, how);
        DialogsWindow window;
        auto answer = watch(ask(&window.widget));
        common::ActionDialog* dialog = window.dialog();
        NameField* field = fieldOf(dialog);
        QTRY_VERIFY(field->editor()->hasFocus());
        // Text is present so that cancelling has something to discard: the answer must be nullopt,
        // not the half-typed name.
        QTest::keyClicks(field->editor(), QStringLiteral("Half typed"));
        // Escape reaches the dialog whichever widget has the focus.
        if (how == QLatin1String("escape")) QTest::keyClick(field->editor(), Qt::Key_Escape);
        if (how == QLatin1String("backdrop")) QTest::mouseClick(dialog, Qt::LeftButton, {}, backdropPoint(dialog));
        if (how == QLatin1String("cancel")) QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_COMPARE(answer->count, 1);
        QCOMPARE(*answer->value, std::nullopt);
        QVERIFY(!window.dialog());
    }

    void aConfirmationOverAPromptRemovesThePrompt()
    {
        DialogsWindow window;
        auto prompt = watch(ask(&window.widget));
        QPointer<common::ActionDialog> promptDialog = window.dialog();
        QTest::keyClicks(fieldOf(promptDialog)->editor(), QStringLiteral("Typed"));
        auto confirmation = watch(confirm(&window.widget));
        QVERIFY(!promptDialog || !promptDialog->isVisible());
        common::ActionDialog* dialog = window.dialog();
        QVERIFY(dialog && dialog != promptDialog);
        // The new dialog has no name field, which proves that the confirmation took the slot.
        QVERIFY(!fieldOf(dialog));
        // The prompt's caller is not left waiting: it hears "cancelled".
        QTRY_COMPARE(prompt->count, 1);
        QCOMPARE(*prompt->value, std::nullopt);
        QVERIFY(!confirmation->value);
        QTest::keyClick(dialog, Qt::Key_Return);
        QTRY_COMPARE(confirmation->count, 1);
        QVERIFY(*confirmation->value);
    }

    // A source with the id "local" is shown under its localized name, the other under its own. The
    // last row deletes the page before the answer.
    void signOutConfirmationNamesTheSource_data()
    {
        QTest::addColumn<QString>("sourceId");
        QTest::addColumn<bool>("pageGoes");
        QTest::newRow("plug-in source") << "radio" << false;
        QTest::newRow("local source") << "local" << false;
        QTest::newRow("the page went before the answer") << "radio" << true;
    }
    void signOutConfirmationNamesTheSource()
    {
        QFETCH(QString, sourceId);
        QFETCH(bool, pageGoes);
        // Declared before the app state, so it exists first and is destroyed last.
        TempHome home;
        AppState app;
        auto source = std::make_shared<SignOutSource>(sourceId);
        DialogsWindow window;
        // A child of the window, so deleting it leaves the window and its open dialog in place.
        auto* page = new QWidget(&window.widget);
        page->show();
        auto answer = watch(common::confirmSignOut(page, app, source));
        common::ActionDialog* dialog = window.dialog();
        QVERIFY(dialog);
        const AppLocalizations& l = AppLocalizations::of(page);
        const QString name = sourceId == QLatin1String("local") ? l.sourceLocal() : QStringLiteral("Radio");
        QCOMPARE(dialog->submitButton()->label(), l.actionSignOut());
        QCOMPARE(dialog->submitButton()->kind(), BtnKind::danger);
        QCOMPARE(dialog->accessibleName(), l.signOutConfirmTitle(name));
        // The user can still confirm, and the caller still hears true, but with the page gone the
        // source must not be signed out.
        if (pageGoes) delete page;
        QTest::keyClick(dialog, Qt::Key_Return);
        QTRY_COMPARE(answer->count, 1);
        QVERIFY(*answer->value);
        QTRY_COMPARE(source->signOuts, pageGoes ? 0 : 1);
        // Zero sign-outs would pass the check above at once, so one more turn lets a late or
        // repeated sign-out show itself.
        QTest::qWait(0);
        QCOMPARE(source->signOuts, pageGoes ? 0 : 1);
        app.dispose();
    }

private:
    // Keeps its time from one test to the next, so tests advance it by durations and do not rely
    // on absolute times.
    motion::ManualClock clock_;
};

QTEST_MAIN(TestActionDialogs)
#include "tst_action_dialogs.moc"
