#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPicture>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>
#include <vector>

#include "pages/coverflow/cover_pictures.h"
#include "pages/coverflow/cover_stage.h"
#include "pages/coverflow/device_canvas.h"
#include "pages/coverflow/projected_copy.h"
#include "pages/coverflow/stage_floor.h"
#include "pages/coverflow/stage_layers.h"
#include "pages/coverflow/stage_metrics.h"
#include "pages/coverflow/strip_workers.h"

// How the cover flow's stage lays its pictures with its own loops: the
// device px a paint lands on, the strips shared between threads, the laying
// of pictures row by row, and the pictures it keeps between frames.

namespace {

// A picture whose every pixel differs from its neighbours: misplaced or
// skipped pixels show.
QImage layersPattern(int w, int h, bool opaque)
{
    QImage image(w, h, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int alpha = opaque ? 255 : 40 + (x * 7 + y * 3) % 216;
            line[x] = qPremultiply(qRgba((x * 37) % 256, (y * 53) % 256, (x * y) % 256, alpha));
        }
    }
    return image;
}

QImage layersBackdrop(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(20, 90, 160));
    return image;
}

}  // namespace

class TestCoverflowLayers : public QObject {
    Q_OBJECT

private slots:
    void everyStripRunsOnce_data()
    {
        QTest::addColumn<int>("helpers");
        QTest::addColumn<int>("strips");
        QTest::newRow("the caller alone") << 0 << 7;
        QTest::newRow("helpers, more strips than threads") << 3 << 40;
        QTest::newRow("as many helpers as a stage may have") << coverflow::CoverStage::kMostStripHelpers << 24;
        QTest::newRow("more helpers than strips") << 3 << 2;
        QTest::newRow("one strip") << 2 << 1;
        QTest::newRow("nothing to do") << 2 << 0;
    }
    void everyStripRunsOnce()
    {
        QFETCH(int, helpers);
        QFETCH(int, strips);
        coverflow::StripWorkers workers(helpers);
        // Twice: the workers serve one run after another.
        for (int round = 0; round < 2; ++round) {
            std::vector<std::atomic<int>> runs(size_t(std::max(strips, 1)));
            workers.run(strips, [&](int strip) { runs[size_t(strip)].fetch_add(1); });
            for (int i = 0; i < strips; ++i) QCOMPARE(runs[size_t(i)].load(), 1);
        }
    }

    // Workers ended right after they were made (a stage made and closed at
    // once) end, also those whose thread had not yet started.
    void workersEndedAtOnceEnd()
    {
        for (int i = 0; i < 200; ++i) {
            coverflow::StripWorkers workers(3);
            if (i % 2 == 0) continue;
            std::atomic<int> done{0};
            workers.run(2, [&](int) { done.fetch_add(1); });
            QCOMPARE(done.load(), 2);
        }
    }

    // Work beside the frames waits while strips run, and goes on once they
    // have ended; outside a run it does not wait.
    void workBesideTheFramesWaitsForRunningStrips()
    {
        coverflow::waitWhileStripsRun();
        coverflow::StripWorkers workers(1);
        std::atomic<bool> passed{false};
        bool passedDuringTheRun = true;
        std::thread beside;
        workers.run(1, [&](int) {
            beside = std::thread([&] {
                coverflow::waitWhileStripsRun();
                passed = true;
            });
            // Long enough for a thread that did not wait to have passed.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            passedDuringTheRun = passed.load();
        });
        beside.join();
        QVERIFY(!passedDuringTheRun);
        QVERIFY(passed.load());
    }

    // A turned copy read between texels, drawn in pieces of columns with a
    // pause between them, gives the pixels it gives drawn at once.
    void aCopyDrawnInPiecesGivesTheSamePixels()
    {
        const QImage source = layersPattern(300, 300, true);
        QTransform turned;
        turned.translate(120, 30);
        turned = QTransform(0.7, 0, -0.0006, 0, 1, 0, 0, 0, 1) * turned;
        QImage atOnce(QSize(480, 380), QImage::Format_ARGB32_Premultiplied);
        atOnce.fill(0);
        QImage inPieces = atOnce;
        coverflow::drawProjected(atOnce, atOnce.rect(), source, turned, 1, true);
        int pauses = 0;
        coverflow::drawProjected(inPieces, inPieces.rect(), source, turned, 1, true, 0, [&] { ++pauses; });
        QVERIFY(pauses > 1);
        QCOMPARE(inPieces, atOnce);
    }

    // Laid in strips of rows by several threads, the layers give the very
    // pixels they give laid one after another whole.
    void layersLaidInStripsMatchOneByOne_data()
    {
        QTest::addColumn<bool>("smooth");
        QTest::newRow("nearest texel") << false;
        QTest::newRow("between texels") << true;
    }
    void layersLaidInStripsMatchOneByOne()
    {
        QFETCH(bool, smooth);
        const QSize size(640, 420);
        // A turned face with a shade, its faded mirror, a face stretched
        // sideways (every column reading the same rows) and one that only
        // moves, overlapping and partly outside the clip.
        QTransform turned;
        turned.translate(320, 40);
        turned = QTransform(0.7, 0, -0.0006, 0, 1, 0, 0, 0, 1) * turned;
        const QList<coverflow::StageLayer> layers{
            {layersPattern(200, 180, true), QTransform(0.4, 0, 0, 1, 30, 60), 1, smooth, 0.3},
            {layersPattern(160, 120, false), QTransform::fromTranslate(-20.5, 300), 0.6, smooth, 0},
            {layersPattern(300, 300, true), turned, 1, smooth, 0.15},
            {layersPattern(300, 120, false), QTransform(1, 0, 0, 0.5, 0, 150) * turned, 0.35, smooth, 0},
        };
        const QRect clip(10, 20, 600, 380);

        QImage expected = layersBackdrop(size);
        for (const coverflow::StageLayer& layer : layers)
            coverflow::drawProjected(expected, clip, layer.source, layer.toDevice, layer.opacity, layer.smooth,
                                     layer.shade);
        QImage laid = layersBackdrop(size);
        coverflow::StripWorkers workers(3);
        coverflow::layLayers(laid, clip, layers, workers);
        QCOMPARE(laid, expected);
        // Nothing outside the clip changed.
        QCOMPARE(laid.pixelColor(5, 10), QColor(20, 90, 160));
        QCOMPARE(laid.pixelColor(630, 410), QColor(20, 90, 160));
    }

    // The backdrop is laid row by row in its own colours, under the layers
    // and within both its area and the clip; pixels outside keep what was
    // under them, also when no layer is laid at all.
    void theBackdropLiesUnderTheLayers_data()
    {
        QTest::addColumn<bool>("withLayer");
        QTest::newRow("under a layer") << true;
        QTest::newRow("alone") << false;
    }
    void theBackdropLiesUnderTheLayers()
    {
        QFETCH(bool, withLayer);
        const QSize size(300, 200);
        coverflow::StageBackdrop backdrop;
        backdrop.area = QRect(0, 30, 300, 150);
        for (int y = 0; y < backdrop.area.height(); ++y) backdrop.rows.push_back(qRgb(y, 255 - y, 7));
        QList<coverflow::StageLayer> layers;
        const QImage square = layersPattern(40, 40, true);
        if (withLayer) layers.append({square, QTransform::fromTranslate(100, 50), 1, false, 0});
        const QRect clip(10, 0, 280, 170);
        QImage laid = layersBackdrop(size);
        coverflow::StripWorkers workers(3);
        coverflow::layLayers(laid, clip, layers, workers, backdrop);
        const QColor under(20, 90, 160);
        for (int y = 0; y < size.height(); ++y)
            for (const int x : {5, 10, 60, 120, 289, 295}) {
                QRgb expected = under.rgb();
                if (clip.contains(x, y) && backdrop.area.contains(x, y))
                    expected = backdrop.rows[size_t(y - backdrop.area.top())];
                if (withLayer && QRect(100, 50, 40, 40).contains(x, y)) expected = square.pixel(x - 100, y - 50);
                QVERIFY2(laid.pixel(x, y) == expected, qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
            }
    }

    // Whether or not a picture covers the backdrop outright (where it does,
    // the backdrop is not laid under it), the pixels are those of the
    // backdrop laid first and the pictures laid over it one by one.
    void theBackdropShowsAsIfLaidFirst_data()
    {
        QTest::addColumn<QImage>("source");
        QTest::addColumn<QTransform>("map");
        QTest::addColumn<double>("opacity");
        // Taller than the strips the rows are laid in, so that it covers some whole.
        const QImage opaque = layersPattern(90, 130, true);
        QTest::newRow("opaque, on whole px") << opaque << QTransform::fromTranslate(41, 37) << 1.0;
        QTest::newRow("opaque, stretched") << opaque << QTransform(1.3, 0, 0, 1, 20.5, 25) << 1.0;
        QTest::newRow("opaque, turned") << opaque << QTransform(0.9, 0, -0.0011, 0, 1.2, 0, 60, 10, 1) << 1.0;
        QTest::newRow("opaque, faded") << opaque << QTransform::fromTranslate(41, 37) << 0.5;
        QTest::newRow("see-through") << layersPattern(90, 130, false) << QTransform::fromTranslate(41, 37) << 1.0;
    }
    void theBackdropShowsAsIfLaidFirst()
    {
        QFETCH(QImage, source);
        QFETCH(QTransform, map);
        QFETCH(double, opacity);
        const QSize size(300, 200);
        coverflow::StageBackdrop backdrop;
        backdrop.area = QRect(0, 30, 300, 150);
        for (int y = 0; y < backdrop.area.height(); ++y) backdrop.rows.push_back(qRgb(y, 255 - y, 7));
        const QRect clip(10, 0, 280, 170);
        // Over a second picture that the first one covers in part.
        const QList<coverflow::StageLayer> layers{
            {layersPattern(60, 60, true), QTransform::fromTranslate(150, 80), 1, false, 0.2},
            {source, map, opacity, false, 0},
        };
        coverflow::StripWorkers workers(3);
        QImage expected = layersBackdrop(size);
        coverflow::layLayers(expected, clip, {}, workers, backdrop);
        for (const coverflow::StageLayer& layer : layers)
            coverflow::drawProjected(expected, clip, layer.source, layer.toDevice, layer.opacity, layer.smooth,
                                     layer.shade);
        QImage laid = layersBackdrop(size);
        coverflow::layLayers(laid, clip, layers, workers, backdrop);
        QCOMPARE(laid, expected);
    }

    // A picture every column of which reads the same rows is drawn as the
    // painter copies it: a moved copy pixel for pixel, a stretched one with
    // each column from the texel under its centre.
    void aCopyWithoutPerspectiveTakesTheTexelsUnderItsPixels()
    {
        const QImage source = layersPattern(50, 40, true);
        QImage moved = layersBackdrop(QSize(100, 80));
        coverflow::drawProjected(moved, moved.rect(), source, QTransform::fromTranslate(7, 9), 1, false);
        QCOMPARE(moved.copy(7, 9, 50, 40).convertToFormat(QImage::Format_RGB32), source);
        QCOMPARE(moved.pixelColor(6, 9), QColor(20, 90, 160));

        QImage stretched = layersBackdrop(QSize(100, 80));
        coverflow::drawProjected(stretched, stretched.rect(), source, QTransform(0.5, 0, 0, 1, 10, 0), 1, false);
        for (int x = 10; x < 35; ++x) QCOMPARE(stretched.pixel(x, 12), source.pixel(int((x - 10 + 0.5) / 0.5), 12));
        QCOMPARE(stretched.pixelColor(35, 12), QColor(20, 90, 160));
    }

    // Through a perspective (each column reading its own rows, the copy's
    // four-column stride and its ragged top and bottom edges), every drawn
    // pixel holds the texel under its centre and every pixel whose centre
    // lies outside the picture keeps what was under it.
    void aTurnedCopyTakesTheTexelsUnderItsPixels_data()
    {
        QTest::addColumn<QTransform>("map");
        QTest::addColumn<QRect>("clip");
        const QRect whole(0, 0, 400, 300);
        QTest::newRow("turned left, shrunk") << QTransform(0.6, 0, -0.0012, 0, 1, 0, 40, 30, 1) << whole;
        QTest::newRow("turned right, grown") << QTransform(1.3, 0, 0.0009, 0, 1.2, 0, 10, 5, 1) << whole;
        QTest::newRow("mirrored upside down") << QTransform(0.8, 0, -0.0008, 0, -1, 0, 50, 260, 1) << whole;
        QTest::newRow("clipped across its rows and columns")
            << QTransform(0.9, 0, 0.0011, 0, 1.1, 0, 30, 20, 1) << QRect(77, 41, 123, 97);
    }
    void aTurnedCopyTakesTheTexelsUnderItsPixels()
    {
        QFETCH(QTransform, map);
        QFETCH(QRect, clip);
        const QImage source = layersPattern(203, 181, true);
        const QColor under(20, 90, 160);
        QImage laid = layersBackdrop(QSize(400, 300));
        coverflow::drawProjected(laid, clip, source, map, 1, false);
        const QTransform back = map.inverted();
        const auto nearEdge = [](double v) { return std::abs(v - std::round(v)) < 0.01; };
        int drawn = 0;
        for (int y = 0; y < laid.height(); ++y)
            for (int x = 0; x < laid.width(); ++x) {
                const QPointF at = back.map(QPointF(x + 0.5, y + 0.5));
                // Centres on a texel's edge may go either way.
                if (nearEdge(at.x()) || nearEdge(at.y())) continue;
                const bool inside = clip.contains(x, y) && at.x() >= 0 && at.x() < source.width() && at.y() >= 0 &&
                                    at.y() < source.height();
                const QRgb expected = inside ? source.pixel(int(at.x()), int(at.y())) : under.rgb();
                QVERIFY2(laid.pixel(x, y) == expected,
                         qPrintable(QStringLiteral("(%1, %2) reads (%3, %4)").arg(x).arg(y).arg(at.x()).arg(at.y())));
                drawn += inside;
            }
        QVERIFY(drawn > 1000);
    }

    // Read between texels, each pixel mixes the four texels around the point
    // under its centre by how near it lies to each; a copy laid on whole px
    // gives its texels themselves. Wide enough that every column of a run of
    // four reads its own texels and shares.
    void aCopyReadBetweenTexelsMixesTheTexelsAroundEachPixel_data()
    {
        QTest::addColumn<QTransform>("map");
        QTest::newRow("moved by whole px") << QTransform::fromTranslate(6, 4);
        QTest::newRow("stretched sideways") << QTransform(1.37, 0, 0, 1, 3, 2);
        QTest::newRow("shrunk sideways") << QTransform(0.61, 0, 0, 1, 5, 1);
        QTest::newRow("stretched and moved by part of a px") << QTransform(1.21, 0, 0, 1.33, 2.3, 3.6);
    }
    void aCopyReadBetweenTexelsMixesTheTexelsAroundEachPixel()
    {
        QFETCH(QTransform, map);
        const QImage source = layersPattern(57, 23, true);
        QImage laid = layersBackdrop(QSize(100, 50));
        coverflow::drawProjected(laid, laid.rect(), source, map, 1, true);
        const QTransform back = map.inverted();
        const auto texel = [&](int x, int y) {
            return source.pixel(std::clamp(x, 0, source.width() - 1), std::clamp(y, 0, source.height() - 1));
        };
        int drawn = 0;
        for (int y = 0; y < laid.height(); ++y)
            for (int x = 0; x < laid.width(); ++x) {
                const QPointF at = back.map(QPointF(x + 0.5, y + 0.5));
                if (at.x() < 0.01 || at.x() > source.width() - 0.01 || at.y() < 0.01 || at.y() > source.height() - 0.01)
                    continue;
                const double fx = std::max(0.0, at.x() - 0.5);
                const double fy = std::max(0.0, at.y() - 0.5);
                const int x0 = int(fx);
                const int y0 = int(fy);
                const double tx = fx - x0;
                const double ty = fy - y0;
                const auto mixed = [&](int (*channel)(QRgb)) {
                    const double top = channel(texel(x0, y0)) * (1 - tx) + channel(texel(x0 + 1, y0)) * tx;
                    const double bottom = channel(texel(x0, y0 + 1)) * (1 - tx) + channel(texel(x0 + 1, y0 + 1)) * tx;
                    return top * (1 - ty) + bottom * ty;
                };
                const QRgb seen = laid.pixel(x, y);
                const bool near = std::abs(qRed(seen) - mixed(qRed)) <= 3 &&
                                  std::abs(qGreen(seen) - mixed(qGreen)) <= 3 &&
                                  std::abs(qBlue(seen) - mixed(qBlue)) <= 3;
                QVERIFY2(near, qPrintable(QStringLiteral("(%1, %2) reads (%3, %4): %5")
                                              .arg(x)
                                              .arg(y)
                                              .arg(at.x())
                                              .arg(at.y())
                                              .arg(QColor(seen).name())));
                ++drawn;
            }
        QVERIFY(drawn > 500);
    }

    // Each pixel is shaded, faded and laid over what is under it as
    // premultiplied colours are: clear ones leave it, opaque ones cover it.
    void pixelsAreLaidOverWhatIsUnder_data()
    {
        QTest::addColumn<double>("shade");
        QTest::addColumn<double>("opacity");
        QTest::newRow("as they are") << 0.0 << 1.0;
        QTest::newRow("shaded") << 0.4 << 1.0;
        QTest::newRow("faded") << 0.0 << 0.5;
        QTest::newRow("shaded and faded") << 0.3 << 0.25;
    }
    void pixelsAreLaidOverWhatIsUnder()
    {
        QFETCH(double, shade);
        QFETCH(double, opacity);
        // Runs of clear, opaque and translucent pixels, of several lengths.
        QImage source(61, 6, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                const int alpha = x < 13 ? 0 : x < 30 ? 255 : (x * 29 + y * 7) % 256;
                source.setPixel(x, y, qPremultiply(qRgba(200, (x * 11) % 256, 90, alpha)));
            }
        const QColor under(20, 90, 160);
        QImage laid = layersBackdrop(QSize(70, 10));
        coverflow::drawProjected(laid, laid.rect(), source, QTransform::fromTranslate(3, 2), opacity, false, shade);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                const QRgb s = source.pixel(x, y);
                const double a = qAlpha(s) / 255.0 * opacity;
                const auto channel = [&](int src, int dst) { return src * (1 - shade) * opacity + dst * (1 - a); };
                const QColor seen = laid.pixelColor(x + 3, y + 2);
                const QColor expected = QColor::fromRgbF(float(channel(qRed(s), under.red()) / 255),
                                                         float(channel(qGreen(s), under.green()) / 255),
                                                         float(channel(qBlue(s), under.blue()) / 255));
                QVERIFY2(
                    std::abs(seen.red() - expected.red()) <= 3 && std::abs(seen.green() - expected.green()) <= 3 &&
                        std::abs(seen.blue() - expected.blue()) <= 3,
                    qPrintable(
                        QStringLiteral("(%1, %2): %3, expected %4").arg(x).arg(y).arg(seen.name(), expected.name())));
            }
    }

    // Painting into an image, the canvas is that image's px under the
    // painter's transform and clip; a painter that cannot be drawn into
    // directly gets a kept picture, laid where the paint would have landed.
    void theCanvasIsWhatThePainterPaintsOn_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("direct");
        QTest::newRow("an image") << QStringLiteral("image") << true;
        QTest::newRow("a recorded picture") << QStringLiteral("picture") << false;
        QTest::newRow("a clip of two rectangles") << QStringLiteral("two rects") << false;
    }
    void theCanvasIsWhatThePainterPaintsOn()
    {
        QFETCH(QString, device);
        QFETCH(bool, direct);
        const double ratio = 2;
        QImage target(QSize(200, 120) * ratio, QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(ratio);
        target.fill(0);
        QPicture recorded;
        {
            QPainter p;
            if (device == QLatin1String("picture"))
                p.begin(&recorded);
            else
                p.begin(&target);
            if (device == QLatin1String("two rects")) p.setClipRegion(QRegion(0, 0, 200, 50) + QRegion(0, 70, 200, 50));
            p.translate(30, 20);
            coverflow::DeviceCanvas canvas;
            QVERIFY(canvas.begin(p, QRectF(0, 0, 100, 60)));
            QCOMPARE(canvas.direct(), direct);
            if (direct) {
                QCOMPARE(canvas.clip(), QRect(60, 40, 200, 120));
                QCOMPARE(canvas.image().constBits(), target.constBits());
            }
            // A square of 10 x 10 logical px at (5, 5), in the canvas' px.
            const QRect square = canvas.toImage().mapRect(QRectF(5, 5, 10, 10)).toRect();
            QImage red(square.size(), QImage::Format_RGB32);
            red.fill(Qt::red);
            coverflow::drawProjected(canvas.image(), canvas.clip(), red,
                                     QTransform::fromTranslate(square.left(), square.top()), 1, false);
            canvas.end(p);
        }
        if (device == QLatin1String("picture")) {
            QPainter replay(&target);
            recorded.play(&replay);
        }
        // Logical (35..45, 25..35) is red, its surroundings are not.
        QCOMPARE(target.pixelColor(QPoint(36, 26) * ratio), QColor(Qt::red));
        QCOMPARE(target.pixelColor(QPoint(44, 34) * ratio + QPoint(1, 1)), QColor(Qt::red));
        QCOMPARE(target.pixelColor(QPoint(34, 26) * ratio).alpha(), 0);
        QCOMPARE(target.pixelColor(QPoint(46, 36) * ratio).alpha(), 0);
    }

    // The same stage keeps the pictures made for it (the page lays its parts
    // out again whenever its counts change); another stage makes them anew.
    void picturesAreKeptForTheSameStage()
    {
        QWidget owner;
        coverflow::CoverPictures pictures(&owner);
        const coverflow::StageMetrics stage = coverflow::StageMetrics::from(1280, 900);
        pictures.setStage(stage);
        const auto placeholderKey = [&] { return pictures._art(0, QString(), false, stage.side, 1).face.cacheKey(); };
        const qint64 first = placeholderKey();
        pictures.setStage(coverflow::StageMetrics::from(1280, 900));
        QCOMPARE(placeholderKey(), first);
        pictures.setStage(coverflow::StageMetrics::from(1000, 700));
        QVERIFY(placeholderKey() != first);
    }

    // The floor laid by our own loops, alone or shared with workers, gives
    // the px the painter gives filling its fade and its black.
    void theFloorLaysThePxThePainterWould_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("helpers");
        QTest::newRow("ratio 1, alone") << 1.0 << -1;
        QTest::newRow("ratio 2, with workers") << 2.0 << 3;
        QTest::newRow("ratio 1.5, with workers") << 1.5 << 2;
    }
    void theFloorLaysThePxThePainterWould()
    {
        QFETCH(double, ratio);
        QFETCH(int, helpers);
        const QSize size(700, 520);
        const coverflow::StageMetrics m = coverflow::StageMetrics::from(size.width(), size.height());
        QImage under = layersPattern(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)), false)
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        under.setDevicePixelRatio(ratio);

        coverflow::StageFloor floor;
        std::optional<coverflow::StripWorkers> workers;
        if (helpers >= 0) {
            workers.emplace(helpers);
            floor.setStrips(&*workers);
        }
        floor.resize(size);
        floor.setMetrics(m);
        QImage laid = under;
        {
            QPainter p(&laid);
            floor.render(&p, QPoint(), QRegion(), QWidget::RenderFlags());
        }

        QImage expected = under;
        {
            QImage fade(QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(m.floorHeight * ratio))),
                        QImage::Format_ARGB32_Premultiplied);
            fade.setDevicePixelRatio(ratio);
            fade.fill(0);
            QPainter f(&fade);
            QLinearGradient gradient(0, 0, 0, m.floorHeight);
            gradient.setColorAt(0, QColor(0, 0, 0, 0));
            gradient.setColorAt(1, Qt::black);
            f.fillRect(QRectF(0, 0, size.width(), m.floorHeight), gradient);
            f.end();
            QPainter p(&expected);
            p.drawImage(QPointF(0, std::round(m.floorTop * ratio) / ratio), fade);
            p.fillRect(QRectF(0, m.blackTop, size.width(), size.height() - m.blackTop), Qt::black);
        }
        QCOMPARE(laid, expected);
    }

    // The floor's fade is kept as a picture: a wider page fades across its
    // whole width.
    void theFloorFadesAcrossTheWholeWidth()
    {
        coverflow::StageFloor floor;
        const auto fadeAt = [&floor](int width, int x, double share) {
            floor.resize(width, 600);
            floor.setMetrics(coverflow::StageMetrics::from(width, 600));
            QImage drawn(floor.size(), QImage::Format_ARGB32_Premultiplied);
            drawn.fill(0);
            floor.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
            const coverflow::StageMetrics m = coverflow::StageMetrics::from(width, 600);
            return qAlpha(drawn.pixel(x, int(m.floorTop + share * m.floorHeight)));
        };
        QVERIFY(fadeAt(500, 450, 0.9) > 200);
        QVERIFY(fadeAt(500, 450, 0.1) < 60);
        QVERIFY(fadeAt(900, 850, 0.9) > 200);
        QVERIFY(fadeAt(900, 850, 0.1) < 60);
    }
};

QTEST_MAIN(TestCoverflowLayers)
#include "tst_coverflow_layers.moc"
