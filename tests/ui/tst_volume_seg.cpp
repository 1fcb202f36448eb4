/*
 * Drives a volume tile with synthetic pointer, button and wheel events, then checks its geometry,
 * colours and drawn pixels along with the volume and mute state it leaves in the application.
 * init() and cleanup() rebuild state, host and tile around each data row, so no test sees
 * another's volume. Growth is stepped by advancing the shared manual clock, while some values that
 * follow a state change are awaited with QTRY_COMPARE. Tests that need the tall tile call expand()
 * first, since what a tap does depends on the height.
 */
#include <QTest>

#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "support/player_fixture.h"
#include "support/widget_input.h"
#include "ui/motion.h"
#include "ui/theme.h"
#include "ui/theme_player_tokens.h"
#include "ui/volume_seg.h"

using namespace std::chrono_literals;

namespace {

// Sent straight to the widget, so the real cursor plays no part; with no button held the move
// counts as hovering, not as a drag.
void moveTo(QWidget* target, QPointF at)
{
    QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
}

void wheel(QWidget* target, QPoint angle, QPoint pixels = {})
{
    // Lies in the lowest 64 px, so the point is on the tile whether it is resting or grown.
    const QPointF at(26, 150);
    QWheelEvent event(at, target->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(target, &event);
}

}  // namespace

// The volume tile over a real application state; animations run on a clock
// the test moves.
class TestVolumeSeg : public QObject {
    Q_OBJECT

private:
    // Declared first so that it is destroyed last, after the state and widgets below it.
    motion::ManualClock clock_;
    std::unique_ptr<PlayerFixture> player_;
    std::unique_ptr<QWidget> host_;
    // Owned by host_ as its child, so it is valid only while that host lives.
    VolumeSeg* seg_ = nullptr;

    AppState& app() { return **player_; }

    void make(VolumeSeg::Look look)
    {
        // Replacing the host deletes the previous one with its tile, which lets a test call make()
        // again for another look.
        host_ = std::make_unique<QWidget>();
        host_->resize(200, 200);
        seg_ = new VolumeSeg(app(), look, host_.get());
        seg_->move(20, 20);
        host_->show();
    }

    // Rests the pointer on the tile until it has grown to its full height.
    void expand()
    {
        moveTo(seg_, QPointF(26, 150));
        QVERIFY(seg_->hovered());
        clock_.advance(theme::volume::growMs);
        QCOMPARE(seg_->tileHeight(), VolumeSeg::kExpandedHeight);
    }

private slots:
    void init()
    {
        l10n::setL(l10n::l10nForTag(QStringLiteral("en")));
        motion::setClock(&clock_);
        player_ = std::make_unique<PlayerFixture>();
        make(VolumeSeg::Look::mini());
    }

    void cleanup()
    {
        // The tile goes before the state it was built over, and the clock is withdrawn only when
        // both are gone.
        host_.reset();
        player_.reset();
        motion::setClock(nullptr);
    }

    void tileGrowsWhileHoveredAndTheLabelFadesInBetweenAQuarterAndThreeQuarters()
    {
        QCOMPARE(seg_->tileHeight(), 64.0);
        QCOMPARE(seg_->tileRect(), QRectF(0, 96, 52, 64));
        moveTo(seg_, QPointF(26, 150));
        QVERIFY(seg_->hovered());
        bool sawPartial = false;
        // Steps of 8 ms sample the growth from 64 to 160 px. The label's bounds are 64 + 96 / 4 =
        // 88 and 64 + 96 * 3 / 4 = 136; a height between them must give a partial opacity.
        for (int t = 0; t < theme::volume::growMs; t += 8) {
            clock_.advance(8);
            const double h = seg_->tileHeight();
            const double o = seg_->labelOpacity();
            if (h <= 88) QCOMPARE(o, 0.0);
            if (h >= 136) QCOMPARE(o, 1.0);
            if (h > 88 && h < 136) {
                QVERIFY(o > 0 && o < 1);
                sawPartial = true;
            }
        }
        // Without this, steps that jumped over the range from 88 to 136 would let the loop pass
        // with the fade unchecked.
        QVERIFY(sawPartial);
        QCOMPARE(seg_->tileHeight(), 160.0);
        QCOMPARE(seg_->tileRect(), QRectF(0, 0, 52, 160));

        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(seg_, &leave);
        QVERIFY(!seg_->hovered());
        clock_.advance(theme::volume::growMs);
        QCOMPARE(seg_->tileHeight(), 64.0);
        QCOMPARE(seg_->labelOpacity(), 0.0);
    }

    void tapSetsTheVolumeAboveTheIconBandAndMutesInIt_data()
    {
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<int>("tileY");
        QTest::addColumn<double>("volume");
        QTest::addColumn<bool>("muted");

        // 10 px below the top of the 160 px tile: 1 - 10 / 160.
        QTest::newRow("near the top") << true << 10 << 0.9375 << false;
        QTest::newRow("middle") << true << 80 << 0.5 << false;
        // The lowest 64 px hold the icon: a tap there toggles mute, the volume stays.
        QTest::newRow("icon band, expanded") << true << 100 << 0.4 << true;
        // Counted from the resting tile's top at 96, so the click lands at y 106, inside the icon
        // band.
        QTest::newRow("resting tile") << false << 10 << 0.4 << true;
    }

    void tapSetsTheVolumeAboveTheIconBandAndMutesInIt()
    {
        QFETCH(bool, expanded);
        QFETCH(int, tileY);
        QFETCH(double, volume);
        QFETCH(bool, muted);
        app().setVolume(0.4);
        if (expanded) expand();
        const QPoint at(26, int(seg_->tileRect().top()) + tileY);
        QTest::mouseClick(seg_, Qt::LeftButton, {}, at);
        QCOMPARE(app().volume(), volume);
        QCOMPARE(app().muted(), muted);
        QVERIFY(!seg_->dragging());
    }

    void dragSetsTheVolumeAndClampsOutsideTheTile()
    {
        app().setVolume(0.3);
        expand();
        // Position 120 would mean 1 - 120 / 160 = 0.25, so a press that set the volume at once
        // would show against 0.3.
        QTest::mousePress(seg_, Qt::LeftButton, {}, QPoint(26, 120));
        QVERIFY(!seg_->dragging());
        QCOMPARE(app().volume(), 0.3);  // a press alone changes nothing

        QMouseEvent first(QEvent::MouseMove, QPointF(26, 40), seg_->mapToGlobal(QPointF(26, 40)), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(seg_, &first);
        QVERIFY(seg_->dragging());
        QCOMPARE(app().volume(), 0.75);
        QCOMPARE(seg_->labelColor(), QColor::fromRgba(0xFFA1A1AA));

        // Above the tile's top and below its bottom.
        for (const auto& [y, expected] : {std::pair{-30.0, 1.0}, std::pair{190.0, 0.0}}) {
            QMouseEvent move(QEvent::MouseMove, QPointF(26, y), seg_->mapToGlobal(QPointF(26, y)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(seg_, &move);
            // Unclamped, the two positions would give 1 + 30 / 160 = 1.1875 and 1 - 190 / 160 =
            // -0.1875.
            QCOMPARE(app().volume(), expected);
        }
        QVERIFY(app().muted());  // dragged to silence
        // The tile stays tall while the drag runs, even with the pointer gone.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(seg_, &leave);
        clock_.advance(theme::volume::growMs);
        QCOMPARE(seg_->tileHeight(), 160.0);

        QTest::mouseRelease(seg_, Qt::LeftButton, {}, QPoint(26, 100));
        QVERIFY(!seg_->dragging());
        QCOMPARE(app().volume(), 0.0);  // the release of a drag is no tap
        QCOMPARE(seg_->labelColor(), QColor::fromRgba(0xFFC4C4CC));
    }

    void wheelStepsTheStoredVolume_data()
    {
        QTest::addColumn<double>("volume");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<QPoint>("pixels");
        QTest::addColumn<double>("expected");
        QTest::addColumn<bool>("mutedAfter");

        // A notch scrolls three lines of 20 px: 60 / 600 of the volume.
        QTest::newRow("notch down") << 0.5 << false << QPoint(0, -120) << QPoint() << 0.4 << false;
        QTest::newRow("notch up") << 0.5 << false << QPoint(0, 120) << QPoint() << 0.6 << false;
        QTest::newRow("notch up at full") << 1.0 << false << QPoint(0, 120) << QPoint() << 1.0 << false;
        // Pixels, when present, count instead of the angle: 30 / 600 = 0.05, where a tenth of a
        // notch would give only 0.01.
        QTest::newRow("trackpad pixels") << 0.5 << false << QPoint(0, -12) << QPoint(0, -30) << 0.45 << false;
        // Muted, the stored volume moves and the result decides the mute.
        QTest::newRow("muted, down, above zero") << 0.6 << true << QPoint(0, -120) << QPoint() << 0.5 << false;
        // 0.05 - 0.1 is clamped to zero, and a silent result keeps the mute on.
        QTest::newRow("muted, down to zero") << 0.05 << true << QPoint(0, -120) << QPoint() << 0.0 << true;
        QTest::newRow("sideways only") << 0.5 << false << QPoint(120, 0) << QPoint() << 0.5 << false;
    }

    void wheelStepsTheStoredVolume()
    {
        QFETCH(double, volume);
        QFETCH(bool, muted);
        QFETCH(QPoint, angle);
        QFETCH(QPoint, pixels);
        QFETCH(double, expected);
        QFETCH(bool, mutedAfter);
        app().setVolume(volume);
        if (muted) app().toggleMute();
        QCOMPARE(app().muted(), muted);
        wheel(seg_, angle, pixels);
        // An absolute tolerance absorbs the rounding of the steps and also works for an expected
        // 0.0, where QCOMPARE's relative comparison would need an exact match.
        QVERIFY(qAbs(app().volume() - expected) < 1e-9);
        QCOMPARE(app().muted(), mutedAfter);
    }

    void mutedTileShowsNoFillTheMuteIconAndTheMuteLabel()
    {
        app().setVolume(0.6);
        expand();
        QTRY_COMPARE(seg_->labelText(), QStringLiteral("60"));
        QCOMPARE(seg_->iconName(), QStringLiteral("volume"));
        QCOMPARE(seg_->fillHeight(), 96.0);
        // A point 10 px above the tile's bottom: inside the 96 px fill now, bare tile once muted.
        const QColor filled = drawn(seg_).pixelColor(6, 150);

        QTest::mouseClick(seg_, Qt::LeftButton, {}, QPoint(26, 150));
        QVERIFY(app().muted());
        QCOMPARE(app().volume(), 0.6);
        QTRY_COMPARE(seg_->iconName(), QStringLiteral("mute"));
        QCOMPARE(seg_->labelText(), AppLocalizations::of().miniMute());
        QCOMPARE(seg_->fillHeight(), 0.0);
        const QColor empty = drawn(seg_).pixelColor(6, 150);
        QCOMPARE(empty, QColor::fromRgba(0xFF18181B));
        QVERIFY(filled.lightness() > empty.lightness());
    }

    void lightStyleDarkensTheLabelOnceTheFillReachesIt_data()
    {
        QTest::addColumn<double>("volume");
        QTest::addColumn<bool>("dark");
        // Full height 160: the fill passes 36 px below the top above 124 px.
        QTest::newRow("below the label") << 0.7 << false;
        // 0.775 * 160 is exactly 124 px, which does not yet count as reaching the label; 0.8 gives
        // 128 px and does.
        QTest::newRow("at the threshold") << 0.775 << false;
        QTest::newRow("behind the label") << 0.8 << true;
    }

    void lightStyleDarkensTheLabelOnceTheFillReachesIt()
    {
        QFETCH(double, volume);
        QFETCH(bool, dark);
        make(VolumeSeg::Look::nowPlaying());
        app().setVolume(volume);
        expand();
        // Waits until the tile shows the new volume, so that the colour and the picture read below
        // belong to it.
        QTRY_COMPARE(seg_->shownVolume(), volume);
        QCOMPARE(seg_->labelColor(), dark ? QColor::fromRgba(0xFF0B0B0D) : theme::wa(0.85));
        // The icon's copy inside the white fill is dark.
        const QImage image = drawn(seg_);
        bool darkIconPixel = false;
        // Scans the icon's 24 px square. Even the lowest volume, 0.7, fills 112 px, up to y 48, so
        // the whole square lies within the fill.
        for (int x = 17; x < 41; ++x)
            for (int y = 112; y < 136; ++y) darkIconPixel = darkIconPixel || qGray(image.pixel(x, y)) < 60;
        QVERIFY(darkIconPixel);
        QCOMPARE(image.pixelColor(29, 158), QColor(Qt::white));
    }
};

QTEST_MAIN(TestVolumeSeg)
#include "tst_volume_seg.moc"
