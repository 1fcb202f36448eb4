/*
 * Draws the theme's squircles, shadows, bar spans, strips and layers into off-screen images and
 * judges them by geometry queries and by reading pixels back. Two kinds of check run through it:
 * pixels at chosen points, and comparison of two ways to draw the same thing, where a plain Qt
 * call or a second code path serves as the reference. Painters work in logical units while pixel
 * reads use device pixels, so positions are multiplied by the ratio before they are looked up.
 * Where two images are compared, a further check often makes sure that something was drawn,
 * because two blank images would match as well.
 */
#include <QLinearGradient>
#include <QPainter>
#include <QTest>
#include <QThread>

#include "ui/layer.h"
#include "ui/shadow_painter.h"
#include "ui/squircle.h"
#include "ui/squircle_span.h"
#include "ui/strip_paint.h"
#include "ui/theme.h"

namespace {

// QImage memory starts uninitialised, so the fill is needed. With the transparent default, a
// pixel's alpha afterwards tells only what was painted there.
QImage canvas(int w, int h, QColor fill = Qt::transparent)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

}  // namespace

// Qt Test runs the private slots as tests. A slot named like a test plus _data fills a table
// first, and the test then runs once for each row, reading its values by column name with QFETCH.
class TestPaint : public QObject {
    Q_OBJECT

private slots:
    void squircleCornersAreRoundedAndSmooth()
    {
        const QRectF box(10, 20, 100, 60);
        const QPainterPath path = theme::squirclePath(box, 16);
        // Equal bounds mean the rounding only removes corners: the path still touches all four
        // sides of the box.
        QCOMPARE(path.boundingRect(), box);
        QVERIFY(path.contains(box.center()));
        // The very corner is outside; the middle of each edge inside.
        QVERIFY(!path.contains(box.topLeft() + QPointF(1, 1)));
        QVERIFY(!path.contains(box.bottomRight() - QPointF(1, 1)));
        QVERIFY(path.contains(QPointF(box.center().x(), box.top() + 0.5)));
        QVERIFY(path.contains(QPointF(box.left() + 0.5, box.center().y())));
        // Cut deeper than a circle near the edge's end (continuous curvature)
        // but about as deep at 45 degrees.
        const double r = 16;
        // A circle of radius r crosses the corner's diagonal r * (1 - 0.7071) in from both sides,
        // about 4.69 px for r = 16. The checks one pixel either way, at 5.69 and 3.69, pin the
        // curve to that crossing.
        const QPointF diagonal = box.topLeft() + QPointF(r * (1 - M_SQRT1_2), r * (1 - M_SQRT1_2));
        QVERIFY(path.contains(diagonal + QPointF(1, 1)));
        QVERIFY(!path.contains(diagonal - QPointF(1, 1)));
        // The same size and radius come from the cache, moved.
        QCOMPARE(theme::squirclePath(QRectF(0, 0, 100, 60), 16).translated(10, 20), path);
    }

    void squircleRadiusIsClampedToAPill()
    {
        const QRectF pill(0, 0, 120, 40);
        // The radius of 500 is far beyond half the height, 20, which is the largest that fits. The
        // path must still fill the pill's bounds.
        const QPainterPath path = theme::squirclePath(pill, 500);
        QCOMPARE(path.boundingRect(), pill);
        // The ends are half circles: a point on the circle's 45° line is inside.
        QVERIFY(path.contains(QPointF(20 - 20 * M_SQRT1_2 + 1, 20 - 20 * M_SQRT1_2 + 1)));
        // A box without width gives an empty path, but a box smaller than its radius still gives a
        // shape.
        QVERIFY(theme::squirclePath(QRectF(0, 0, 0, 10), 4).isEmpty());
        QVERIFY(!theme::squirclePath(QRectF(0, 0, 1, 1), 4).isEmpty());
    }

    void squirclePaintsFillOutlineAndShadow()
    {
        QImage image = canvas(200, 200, QColor(0xFF0B0B0D));
        {
            QPainter p(&image);
            theme::squircle(14)
                .fill(QColor(0xFF17171A))
                .outline(theme::Side(QColor(255, 0, 0)))
                .shadow(theme::BoxShadow(theme::ba(0.5), QPointF(0, 12), 32))
                .paint(p, QRectF(50, 40, 100, 80));
        }
        QCOMPARE(image.pixelColor(100, 80), QColor(0xFF17171A));
        QVERIFY(image.pixelColor(100, 40).red() > 150);  // the outline, inside the top edge
        // Below the box the background is darkened by the shadow; far away not.
        QVERIFY(image.pixelColor(100, 130).lightness() < QColor(0xFF0B0B0D).lightness());
        // This point is 45 px left of the box and 35 px above it, and the shadow is shifted down,
        // so the background must be exactly as filled.
        QCOMPARE(image.pixelColor(5, 5), QColor(0xFF0B0B0D));
    }

    void slicedAndWholeShadowsMatch()
    {
        // A big box is drawn from nine slices; its edge looks like a small box's.
        const theme::BoxShadow shadow(QColor(0, 0, 0, 255), QPointF(0, 0), 10);
        // Both canvases start transparent, so the alpha read below is the shadow's own.
        QImage big = canvas(400, 400);
        QImage small = canvas(400, 400);
        {
            QPainter p(&big);
            theme::drawShadow(p, QRectF(100, 100, 200, 200), 10, shadow);
            QPainter q(&small);
            theme::drawShadow(q, QRectF(100, 100, 30, 200), 10, shadow);
        }
        // Both boxes have their left edge at x = 100, so these columns lie 8 and 4 px outside it,
        // on it and 4 px inside. Row 200 is halfway down both boxes, away from the corners.
        for (int x : {92, 96, 100, 104})
            QVERIFY(qAbs(big.pixelColor(x, 200).alpha() - small.pixelColor(x, 200).alpha()) <= 8);
        QVERIFY(big.pixelColor(200, 200).alpha() > 240);
        QCOMPARE(big.pixelColor(60, 60).alpha(), 0);
    }

    // A shadow drawn on a pool thread, without the pixmap cache, is the one
    // drawShadow paints, pixel for pixel: sliced, whole, and at ratio 2.
    void aShadowDrawnOnAPoolThreadIsTheSameShadow_data()
    {
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<double>("ratio");
        QTest::newRow("sliced") << QRectF(60, 50, 200, 180) << 1.0;
        QTest::newRow("whole") << QRectF(100, 100, 30, 40) << 1.0;
        // At ratio 2 the left edge at 60.5 falls on device pixel 121, a whole one.
        QTest::newRow("sliced at ratio 2") << QRectF(60.5, 50, 200, 180) << 2.0;
    }
    void aShadowDrawnOnAPoolThreadIsTheSameShadow()
    {
        QFETCH(QRectF, box);
        QFETCH(double, ratio);
        const theme::BoxShadow shadow(QColor(20, 10, 40, 200), QPointF(0, 6), 24, -4);
        const auto drawn = [&](auto draw) {
            // The image grows with the ratio, 640 by 600 at ratio 2, so that the same logical box
            // fits in each case.
            QImage image = canvas(int(320 * ratio), int(300 * ratio));
            image.setDevicePixelRatio(ratio);
            QPainter p(&image);
            draw(p);
            return image;
        };
        const QImage cached = drawn([&](QPainter& p) { theme::drawShadow(p, box, 12, shadow); });
        QImage pooled;
        // The lambda writes to pooled by reference, so this thread must not read the image before
        // the wait below has succeeded.
        QThread* worker = QThread::create(
            [&] { pooled = drawn([&](QPainter& p) { theme::drawShadowOnAnyThread(p, box, 12, shadow); }); });
        worker->start();
        QVERIFY(worker->wait(10000));
        delete worker;
        // Eight units below the box some shadow must show, or two empty images would pass the
        // comparison.
        QVERIFY(cached.pixelColor(int(box.center().x() * ratio), int((box.bottom() + 8) * ratio)).alpha() > 0);
        QCOMPARE(pooled, cached);
    }

    // A bar's filled part copied from a drawn squircle looks as the fill of a
    // rectangle clipped to the squircle does, at fractional ends, at the
    // corners and at a device pixel ratio of 2.
    void squircleSpanLooksAsAClippedFill_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("ratio");
        QTest::newRow("whole bar") << 0.0 << 160.0 << 1.0;
        QTest::newRow("to a fraction") << 0.0 << 57.3 << 1.0;
        QTest::newRow("between fractions") << 20.25 << 100.6 << 1.0;
        QTest::newRow("inside one pixel") << 40.2 << 40.7 << 1.0;
        // The bar is 160 wide, so this range runs 10 past its end.
        QTest::newRow("into the round end") << 150.5 << 170.0 << 1.0;
        QTest::newRow("ratio 2") << 3.3 << 81.8 << 2.0;
        QTest::newRow("nothing") << 90.0 << 90.0 << 1.0;
    }

    void squircleSpanLooksAsAClippedFill()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(double, ratio);
        const QRectF bar(10, 8, 160, 40);
        const QColor base(40, 40, 48);
        // The tint is translucent, so a column painted twice would come out brighter than in the
        // reference.
        const QColor tint(255, 255, 255, 140);
        const auto draw = [&](bool spans) {
            QImage image(QSize(190, 60) * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            // With an opaque base the result stays opaque, which is why comparing red, green and
            // blue is enough.
            image.fill(base);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            if (spans) {
                theme::paintSquircleSpan(p, bar, 14, tint, from, to);
            } else {
                p.setClipPath(theme::squirclePath(bar, 14));
                p.fillRect(QRectF(bar.left() + from, bar.top(), to - from, bar.height()), tint);
            }
            return image;
        };
        const QImage copied = draw(true);
        const QImage filled = draw(false);
        // Holds the largest difference in one colour channel over the whole image, so a single bad
        // pixel fails the test.
        int worst = 0;
        for (int y = 0; y < copied.height(); ++y)
            for (int x = 0; x < copied.width(); ++x) {
                const QColor a = copied.pixelColor(x, y);
                const QColor b = filled.pixelColor(x, y);
                worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                  std::abs(a.blue() - b.blue())});
            }
        QVERIFY2(worst <= 4, qPrintable(QStringLiteral("largest difference %1").arg(worst)));
        // And the range is really drawn (the two ways cannot both miss it).
        const double end = std::min(to, bar.width());
        // The end is capped to the bar to keep the midpoint on it. For 150.5 to 170 the middle is
        // 155.25, pixel 165; uncapped it would be pixel 170, just outside the bar, which covers 10
        // to 170.
        const QPoint middle(int((bar.left() + (from + end) / 2) * ratio), int(bar.center().y() * ratio));
        // Works both ways: a range of at least half a unit must change the pixel, and the empty
        // range must leave it at the base colour. The row from 40.2 to 40.7 is exactly at the
        // limit and has to show.
        QCOMPARE(copied.pixelColor(middle) != base, end - from >= 0.5);
    }

    // Pictures and masks drawn strip by strip (to keep Qt's pool threads
    // asleep) look exactly as when drawn in one go: no seam, no line twice.
    void stripsDrawAsOneFill_data()
    {
        QTest::addColumn<bool>("scaledPicture");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QPointF>("at");
        QTest::newRow("picture, whole pixels") << true << 1.0 << QPointF(4, 6);
        QTest::newRow("picture, fractional place") << true << 1.0 << QPointF(3.4, 5.7);
        QTest::newRow("picture, ratio 2") << true << 2.0 << QPointF(4, 6.5);
        QTest::newRow("mask") << false << 1.0 << QPointF(0, 3);
        QTest::newRow("mask, ratio 2") << false << 2.0 << QPointF(0, 2.5);
    }

    void stripsDrawAsOneFill()
    {
        QFETCH(bool, scaledPicture);
        QFETCH(double, ratio);
        QFETCH(QPointF, at);
        // Taller than several strips, with stripes that show any misplaced line.
        QImage picture(QSize(90, 300), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        // The hue moves by 7 degrees per line, so neighbouring lines differ, and the alpha of 100
        // to 249 makes a line drawn twice visible. The outermost pixels stay transparent.
        for (int y = 1; y < picture.height() - 1; ++y)
            for (int x = 1; x < picture.width() - 1; ++x)
                picture.setPixelColor(x, y, QColor::fromHsv((y * 7) % 360, 200, 255, 100 + (x + y) % 150));
        const auto draw = [&](bool strips) {
            QImage image(QSize(120, 320) * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(QColor(20, 30, 40));
            QPainter p(&image);
            if (scaledPicture) {
                const double scale = 0.83;
                if (strips) {
                    theme::drawScaledImage(p, at, scale, picture);
                } else {
                    // The reference needs smooth scaling set by hand; the strip version is called
                    // without it and must give the same pixels.
                    p.setRenderHint(QPainter::SmoothPixmapTransform);
                    p.translate(at);
                    p.scale(scale, scale);
                    p.drawImage(QPointF(0, 0), picture);
                }
            } else {
                p.drawImage(QPointF(0, 0), picture);
                const QRectF band(at, QSizeF(100, 290));
                // The gradient spans the whole band, so strips have to continue it rather than
                // start it afresh.
                QLinearGradient fade(0, band.top(), 0, band.bottom());
                fade.setColorAt(0, Qt::transparent);
                fade.setColorAt(1, Qt::black);
                // DestinationIn multiplies what is already there by the source's alpha. A line
                // covered twice would fade twice, from a half to a quarter, and so stand out.
                p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                if (strips)
                    theme::fillInStrips(p, band, fade);
                else
                    p.fillRect(band, fade);
            }
            return image;
        };
        const QImage inStrips = draw(true);
        // Guards the test itself: an image of two strips or fewer would say little about seams.
        QVERIFY(inStrips.height() > 2 * theme::kStripLines);
        // No tolerance here, unlike the bar spans above: the images must be identical.
        QCOMPARE(inStrips, draw(false));
    }

    void layerMasksWithDestinationIn()
    {
        QImage image = canvas(100, 20, Qt::white);
        {
            QPainter p(&image);
            theme::Layer layer(p, QRectF(0, 0, 100, 20));
            layer.painter().fillRect(QRectF(0, 0, 100, 20), Qt::black);
            // Only the alpha of the mask counts in this mode. It must fade the black inside the
            // layer and leave the white image beneath untouched.
            layer.composite(QPainter::CompositionMode_DestinationIn, [](QPainter& mask) {
                QLinearGradient fade(0, 0, 100, 0);
                fade.setColorAt(0, QColor(0, 0, 0, 255));
                fade.setColorAt(1, QColor(0, 0, 0, 0));
                mask.fillRect(QRectF(0, 0, 100, 20), fade);
            });
        }
        QVERIFY(image.pixelColor(2, 10).lightness() < 20);
        // Halfway along, the black is about half opaque over white, which gives a lightness near
        // 128.
        QVERIFY(image.pixelColor(50, 10).lightness() > 100 && image.pixelColor(50, 10).lightness() < 160);
        QVERIFY(image.pixelColor(98, 10).lightness() > 240);
    }

    void layerTintsWithSourceAtopAtTheRatio()
    {
        QImage image = canvas(80, 80);
        image.setDevicePixelRatio(2);
        {
            QPainter p(&image);
            // At ratio 2 this logical square covers device pixels 20 to 60 of the 80.
            theme::Layer layer(p, QRectF(10, 10, 20, 20));
            layer.painter().setBrush(Qt::white);
            layer.painter().setPen(Qt::NoPen);
            layer.painter().drawEllipse(QRectF(10, 10, 20, 20));
            // The fill is far larger than the layer, but SourceAtop colours only where the layer
            // already has alpha, so the ellipse turns red and the corners around it stay clear.
            layer.composite(QPainter::CompositionMode_SourceAtop,
                            [](QPainter& tint) { tint.fillRect(QRectF(0, 0, 80, 80), QColor(255, 0, 0)); });
        }
        QCOMPARE(image.pixelColor(40, 40), QColor(255, 0, 0));  // the ellipse's centre, in device pixels
        QCOMPARE(image.pixelColor(21, 21).alpha(), 0);          // outside the ellipse, inside the layer
    }
};

// Provides main with the application object that Qt needs before pixmaps are used. The moc output
// is included after it because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestPaint)
#include "tst_paint.moc"
