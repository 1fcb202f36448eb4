#include <QTest>

#include "l10n/l10n.h"
#include "support/pointer.h"
#include "ui/heart_small.h"
#include "ui/motion.h"
#include "ui/theme.h"
#include "ui/theme_player_tokens.h"

// The small like toggle: its pop when shown and on each change, the press,
// its colours and labels, and the tap.

class TestHeartSmall : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        l10n::syncGlobalL10n(l10n::resolveAppLocale(QList<l10n::Locale>{l10n::Locale(QStringLiteral("en"))}));
    }
    void init() { motion::setClock(&clock_); }
    void cleanup() { motion::setClock(nullptr); }

    // Shown liked it pops from 1.4, unliked from 0.8, and settles at 1 on the spring.
    void popsWhenShownAndChanged_data()
    {
        QTest::addColumn<bool>("liked");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("afterChange");
        QTest::newRow("liked") << true << 1.4 << 0.8;
        QTest::newRow("not liked") << false << 0.8 << 1.4;
    }
    void popsWhenShownAndChanged()
    {
        QFETCH(bool, liked);
        QFETCH(double, from);
        QFETCH(double, afterChange);
        QWidget window;
        auto* heart = new HeartSmall(liked, {}, std::nullopt, &window);
        QCOMPARE(heart->currentScale(), 1.0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(heart->currentScale(), from);
        clock_.advance(200);
        QVERIFY(heart->currentScale() != from);
        clock_.advance(250);
        QCOMPARE(heart->currentScale(), 1.0);

        // Showing it again is no first show.
        window.hide();
        window.show();
        QCOMPARE(heart->currentScale(), 1.0);
        heart->setLiked(!liked);
        QCOMPARE(heart->currentScale(), afterChange);
        heart->setLiked(!liked);
        QCOMPARE(heart->currentScale(), afterChange);
        clock_.advance(450);
        QCOMPARE(heart->currentScale(), 1.0);
    }

    // Colour and label follow the like; the pointer lights an outlined heart;
    // a press shrinks it; a click runs the action.
    void looksAndTaps()
    {
        QWidget window;
        int taps = 0;
        window.resize(200, 200);
        auto* plain = new HeartSmall(
            false, [&] { ++taps; }, std::nullopt, &window);
        auto* tinted = new HeartSmall(false, {}, theme::colors::white, &window);
        // Away from where the pointer rests.
        plain->move(100, 100);
        tinted->move(140, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        clock_.advance(500);
        QCOMPARE(plain->size(), QSize(28, 28));
        QCOMPARE(plain->tooltip(), std::optional<QString>(QStringLiteral("Like")));
        QCOMPARE(plain->iconColor(), theme::heart_small::idle);
        QCOMPARE(tinted->iconColor(), theme::colors::white);

        hoverWidget(plain, true);
        QCOMPARE(plain->iconColor(), theme::heart_small::hover);
        QTest::mousePress(plain, Qt::LeftButton, {}, QPoint(14, 14));
        QCOMPARE(plain->currentScale(), heart_small::kPressScale);
        QTest::mouseRelease(plain, Qt::LeftButton, {}, QPoint(14, 14));
        QCOMPARE(taps, 1);

        plain->setLiked(true);
        QCOMPARE(plain->tooltip(), std::optional<QString>(QStringLiteral("Unlike")));
        QCOMPARE(plain->iconColor(), theme::heart_small::liked);
        // What is drawn: the filled rose heart in the middle of the box.
        clock_.advance(500);
        const QImage shot = plain->grab().toImage();
        QCOMPARE(shot.pixelColor(14, 16).rgb(), theme::heart_small::liked.rgb());
    }

private:
    motion::ManualClock clock_;
};

QTEST_MAIN(TestHeartSmall)
#include "tst_heart_small.moc"
