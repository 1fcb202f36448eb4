/*
 * Opens dialog cards over a real window and checks how they replace each other, close, lay out
 * their content, scroll and fade in. A test makes a CardWindow, shows a card through the dialog
 * functions, then looks up the current layer in the window's overlay host; no layer there means
 * the card is closed. Animations run on a manual clock that is installed before each test and
 * removed after it, so their progress depends on the test and not on real time.
 */
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "l10n/app_localizations.h"
#include "ui/buttons.h"
#include "ui/dialog_card.h"
#include "ui/motion.h"
#include "ui/overlay_host.h"
#include "ui/theme_overlay_tokens.h"

namespace {

// A window to open cards over.
struct CardWindow {
    QWidget widget;
    CardWindow()
    {
        widget.resize(1000, 800);
        widget.show();
        (void)QTest::qWaitForWindowExposed(&widget);
    }
    // Looks the layer up anew on every call, so a test sees a replaced or closed card at once. The
    // result is null when the host has no dialog entry. The const_cast is there because the host
    // lookup takes a non-const widget.
    dialog::Layer* layer() const
    {
        return qobject_cast<dialog::Layer*>(
            OverlayHost::of(const_cast<QWidget*>(&widget))->entry(OverlayHost::Kind::dialog));
    }
};

// Content of a fixed height.
QWidget* body(int height)
{
    auto* widget = new QWidget;
    widget->setFixedHeight(height);
    return widget;
}

// 36 characters repeated 120 times give 4320, enough to pass the card's greatest height.
QString longText() { return QString(QStringLiteral("A line of a long album description. ")).repeated(120); }

}  // namespace

class TestDialogCard : public QObject {
    Q_OBJECT

private slots:
    void init() { motion::setClock(&clock_); }
    void cleanup()
    {
        // The global clock is reset while the manual one still exists, so nothing is left pointing
        // at it. The zero wait then handles queued events and deferred deletions before the next
        // test.
        motion::setClock(nullptr);
        QTest::qWait(0);
    }

    void secondCardClosesTheFirstWhoseCloseThenDoesNothing()
    {
        CardWindow window;
        dialog::Close fromBuilder;
        const dialog::Close first = dialog::showDialogCard(
            &window.widget,
            [&](dialog::Close close) {
                // Keeps the close function given to the builder, to check later that it goes stale
                // just like the one returned to the caller.
                fromBuilder = close;
                return body(100);
            },
            QStringLiteral("First"));
        // QPointer turns null when the layer is deleted, so the check after the second card opens
        // accepts either a deleted or a hidden first layer without touching freed memory.
        QPointer<dialog::Layer> firstLayer = window.layer();
        QVERIFY(firstLayer);
        QCOMPARE(firstLayer->card()->title(), QStringLiteral("First"));
        QVERIFY(fromBuilder);

        const dialog::Close second = dialog::showDialogCard(
            &window.widget, [](const dialog::Close&) { return body(100); }, QStringLiteral("Second"));
        // Gone at once, without an exit animation.
        QVERIFY(!firstLayer || !firstLayer->isVisible());
        dialog::Layer* secondLayer = window.layer();
        QVERIFY(secondLayer && secondLayer != firstLayer);
        QCOMPARE(secondLayer->card()->title(), QStringLiteral("Second"));

        first();
        fromBuilder();
        QCOMPARE(window.layer(), secondLayer);  // the old close functions leave the new card alone
        second();
        // The clock has not moved since the card opened, so the layer must leave the host within
        // the call to close.
        QVERIFY(!window.layer());
        second();  // twice is harmless
        QVERIFY(OverlayHost::of(&window.widget)->isEmpty());
    }

    void escapeAndTheBarrierClose_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closes");
        QTest::newRow("escape") << QStringLiteral("escape") << true;
        QTest::newRow("escape repeated") << QStringLiteral("repeat") << true;
        QTest::newRow("barrier tap") << QStringLiteral("barrier") << true;
        QTest::newRow("close button") << QStringLiteral("button") << true;
        QTest::newRow("tap on the card") << QStringLiteral("card") << false;
        QTest::newRow("press on the card, release on the barrier") << QStringLiteral("drag out") << false;
    }
    void escapeAndTheBarrierClose()
    {
        QFETCH(QString, how);
        QFETCH(bool, closes);
        CardWindow window;
        dialog::showDialogCard(
            &window.widget, [](const dialog::Close&) { return body(100); }, QStringLiteral("Folders"));
        dialog::Layer* layer = window.layer();
        QVERIFY(layer);
        QTRY_VERIFY(layer->hasFocus());  // the card takes the keyboard when it opens
        const QPoint inCard = layer->card()->geometry().center();
        if (how == QLatin1String("escape")) QTest::keyClick(layer, Qt::Key_Escape);
        if (how == QLatin1String("repeat")) {
            // The last argument marks the key press as an auto-repeat, as from a held key.
            // keyClick sends a fresh press, so this event is built by hand and sent straight to
            // the layer.
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(layer, &repeat);
        }
        if (how == QLatin1String("barrier")) QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(10, 10));
        if (how == QLatin1String("button")) QTest::mouseClick(layer->card()->closeButton(), Qt::LeftButton);
        if (how == QLatin1String("card")) QTest::mouseClick(layer->card(), Qt::LeftButton, {}, QPoint(40, 60));
        if (how == QLatin1String("drag out")) {
            // Both events go to the layer in its own coordinates. The press lies on the card and
            // only the release is outside, so closing on the release point alone would fail this
            // row.
            QTest::mousePress(layer, Qt::LeftButton, {}, inCard);
            QTest::mouseRelease(layer, Qt::LeftButton, {}, QPoint(10, 10));
        }
        QCOMPARE(!window.layer(), closes);
    }

    void cardIsCentredWithTheContentBelowTheTitle()
    {
        CardWindow window;
        dialog::showDialogCard(
            &window.widget, [](const dialog::Close&) { return body(100); }, QStringLiteral("T"), 400);
        dialog::Card* card = window.layer()->card();
        QCOMPARE(window.layer()->geometry(), window.widget.rect());
        QCOMPARE(card->width(), 400);
        // Both centres use the same integer rounding: a width of 400 in 1000 runs from 300 to 699,
        // with its centre at 499, the same as the window's.
        QCOMPARE(card->geometry().center(), window.widget.rect().center());
        QWidget* content = card->content();
        QCOMPARE(content->geometry().left(), dialog::kInsetLeft);
        QCOMPARE(content->width(), 400 - dialog::kInsetLeft - dialog::kInsetRight);
        QCOMPARE(content->height(), 100);
        // QRect::bottom() is the last row inside, one less than top plus height, hence the extra
        // 1. For a content top of 60 and height of 100 it is 159, and a card 180 high leaves 20
        // below.
        QCOMPARE(card->height() - content->geometry().bottom() - 1, dialog::kInsetBottom);
        // The close button at the right of the title row, a small circle labelled "close".
        auto* close = qobject_cast<IconBtn*>(card->closeButton());
        QVERIFY(close);
        QCOMPARE(close->icon(), QStringLiteral("close"));
        // The qualified call reads the widget's real size, whatever IconBtn itself may declare
        // under that name.
        QCOMPARE(close->QWidget::size(), QSize(32, 32));
        QCOMPARE(close->geometry().right() + 1, card->width() - dialog::kInsetRight);
        QCOMPARE(close->geometry().top(), dialog::kInsetTop);
        QCOMPARE(close->tooltip(), std::optional<QString>(AppLocalizations::of().actionClose()));
        // The content starts below the top inset, the 32 pixels of the close button and the header
        // gap.
        QCOMPARE(content->geometry().top(), dialog::kInsetTop + 32 + dialog::kHeaderGap);
    }

    void longTextScrollsInsideTheHighestCard_data()
    {
        QTest::addColumn<bool>("longOne");
        QTest::newRow("short text") << false;
        QTest::newRow("long text") << true;
    }
    void longTextScrollsInsideTheHighestCard()
    {
        QFETCH(bool, longOne);
        CardWindow window;
        dialog::showTextDialog(&window.widget, QStringLiteral("About"),
                               longOne ? longText() : QStringLiteral("Two words."));
        dialog::Card* card = window.layer()->card();
        auto* scroll = qobject_cast<QScrollArea*>(card->content());
        QVERIFY(scroll);
        QCOMPARE(card->width(), dialog::kWidth);
        if (!longOne) {
            QVERIFY(card->height() < 200);
            // A maximum of 0 means that there is nothing to scroll: the card shrinks to fit a
            // short text.
            QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
            return;
        }
        QCOMPARE(card->height(), dialog::kMaxHeight);
        // Waits because the scroll range may be set only after the event loop has laid out the
        // text.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        const QPointF at(20, 20);
        // An angle delta of -120 is one wheel notch downwards, so the value must rise from 0. It
        // goes to the viewport, where a scroll area receives its wheel events.
        QWheelEvent wheel(at, scroll->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(scroll->viewport(), &wheel);
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
    }

    void entranceFadesAndGrowsOver180ms()
    {
        CardWindow window;
        dialog::showDialogCard(
            &window.widget, [](const dialog::Close&) { return body(100); }, QStringLiteral("T"));
        dialog::Layer* layer = window.layer();
        QCOMPARE(layer->entrance(), 0.0);
        // The graphics effect exists only while the card fades, and it must be gone once the
        // entrance is complete.
        QVERIFY(layer->card()->graphicsEffect());
        clock_.advance(theme::dialog_card::entranceMs / 2);
        // The value is 1 - (1 - 0.5)^3 = 1 - 0.125. The next step brings the total to one and a
        // half durations, so it also checks that progress stops at 1.
        QCOMPARE(layer->entrance(), 0.875);  // ease-out cubic at one half
        clock_.advance(theme::dialog_card::entranceMs);
        QCOMPARE(layer->entrance(), 1.0);
        QVERIFY(!layer->card()->graphicsEffect());
    }

private:
    // Only the entrance test advances this clock. It is never set back, so tests can rely on time
    // differences but not on its absolute value.
    motion::ManualClock clock_;
};

QTEST_MAIN(TestDialogCard)
#include "tst_dialog_card.moc"
