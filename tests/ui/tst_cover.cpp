/*
 * Drives cover art from address to painted pixels and checks the decode width, the load states and
 * the picture. Most tests give the shared ImageService a loader that sends a two-coloured image
 * through a gate, so a test decides when a load ends. A cover asks for its image when it is
 * painted, so tests grab it first, let the event loop run until the state settles, then grab again
 * to read pixels. The service and the gate outlive a single test, and cleanup resets both. Tests
 * without a loader of their own use real files and addresses.
 */
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "support/gate.h"
#include "ui/cover.h"
#include "ui/image_service.h"
#include "ui/theme.h"

namespace {

// The right half takes what integer division leaves, so an odd width has no gap: 5 pixels split
// into 2 and 3. That matters because a new QImage starts with undefined pixels and only these two
// fills set them.
QImage halves(QColor left, QColor right, QSize size = QSize(200, 100))
{
    QImage image(size, QImage::Format_ARGB32);
    QPainter p(&image);
    p.fillRect(0, 0, size.width() / 2, size.height(), left);
    p.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), right);
    return image;
}

// A loader that hands out a fixed image after the gate lets it through.
QCoro::Task<QImage> gatedLoad(Gate* gate, QImage image)
{
    // The image is a by-value parameter, so the coroutine keeps its own copy while suspended here.
    // The gate is only a pointer and must outlive the load. A null image becomes an exception
    // after the gate, which is how a test produces a failed load.
    co_await gate->pass();
    if (image.isNull()) throw std::runtime_error("no image");
    co_return image;
}

// Grabbing paints the widget even if it was never shown, so reading a pixel can also start a load.
// The point is in image pixels, which equal widget coordinates at a device ratio of 1.
QColor pixelOf(QWidget* widget, QPoint at) { return widget->grab().toImage().pixelColor(at); }

}  // namespace

class TestCover : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // The loaders capture the test object or a test's local variables by reference, so they
        // must not stay installed once the test is over. The gate is opened because a test may end
        // with it closed.
        ImageService::instance().setLoader({});
        gate_.open();
    }

    void decodeWidthFollowsTheDeviceRatio_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<std::optional<double>>("ratio");
        QTest::addColumn<int>("decoded");
        QTest::newRow("1x") << 36.0 << std::optional<double>(1.0) << 36;
        QTest::newRow("1.5x") << 36.0 << std::optional<double>(1.5) << 54;
        // 10 x 2.25 is 22.5, which becomes 23: rounding down would decode a pixel too few for the
        // box.
        QTest::newRow("2.25x rounds up") << 10.0 << std::optional<double>(2.25) << 23;
        QTest::newRow("fraction rounds up") << 33.3 << std::optional<double>(1.0) << 34;
        QTest::newRow("unknown ratio counts as 2") << 36.0 << std::optional<double>() << 72;
    }
    void decodeWidthFollowsTheDeviceRatio()
    {
        QFETCH(double, width);
        QFETCH(std::optional<double>, ratio);
        QFETCH(int, decoded);
        QCOMPARE(covers::decodeWidth(width, ratio), decoded);
    }

    void coverAsksForItsShownWidthAtThePaintersRatio()
    {
        QList<int> widths;
        ImageService::instance().setLoader([&](QString, int width) {
            widths << width;
            return gatedLoad(&gate_, halves(Qt::red, Qt::blue));
        });
        QWidget owner;
        CoverArt art(&owner);
        art.setUrl(QStringLiteral("cover-a"));
        QImage target(200, 200, QImage::Format_ARGB32_Premultiplied);
        // The ratio comes from the paint target, not from the owner widget: 50 logical units at
        // ratio 2 need 100 pixels.
        target.setDevicePixelRatio(2);
        QPainter painter(&target);
        art.paint(painter, QRectF(0, 0, 50, 50), 8);
        QCOMPARE(widths, QList<int>{100});
        // Painting again at the same size asks for nothing more.
        art.paint(painter, QRectF(0, 0, 50, 50), 8);
        QCOMPARE(widths, QList<int>{100});
    }

    void realFilesDecodeAtTheRequestedWidth()
    {
        QTemporaryDir dir;
        const QString wide = dir.filePath(QStringLiteral("wide.png"));
        QVERIFY(halves(Qt::red, Qt::blue, QSize(400, 200)).save(wide));
        ImageService& service = ImageService::instance();
        // No loader is installed here, so the service reads the file itself. It is cleared first
        // so that the loads below start fresh.
        service.clear();

        QWidget owner;
        ImageSlot narrow(&owner);
        narrow.request(wide, 100);
        QTRY_COMPARE(narrow.state(), ImageSlot::State::loaded);
        QCOMPARE(narrow.pixmap().size(), QSize(100, 50));
        // Never wider than the image itself.
        ImageSlot large(&owner);
        // The same file is now named by a file URL instead of a plain path, and both forms have to
        // load.
        large.request(QUrl::fromLocalFile(wide).toString(), 1000);
        QTRY_COMPARE(large.state(), ImageSlot::State::loaded);
        QCOMPARE(large.pixmap().size(), QSize(400, 200));

        // A second view of the same address and width takes the cached pixmap at once.
        const int loads = service.loadsStarted();
        ImageSlot again(&owner);
        again.request(wide, 100);
        // Read without waiting: a cache hit must be ready when request returns, and the unchanged
        // counter shows that no load was started.
        QCOMPARE(again.state(), ImageSlot::State::loaded);
        QCOMPARE(service.loadsStarted(), loads);
    }

    void failedCoverFillsItsClippedBox_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("empty address") << QString();
        QTest::newRow("missing file") << QStringLiteral("/no/such/folder/cover.jpg");
        QTest::newRow("not an image") << QStringLiteral("garbage");
        QTest::newRow("unreachable server") << QStringLiteral("http://127.0.0.1:1/cover.jpg");
    }
    void failedCoverFillsItsClippedBox()
    {
        QFETCH(QString, url);
        QTemporaryDir dir;
        if (url == QLatin1String("garbage")) {
            url = dir.filePath(QStringLiteral("garbage.jpg"));
            // The file object ends with this block, which closes it and writes out its buffer
            // before the cover tries to read it.
            QFile file(url);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("this is no image");
        }
        Cover cover(url, 80, 60, 16);
        QCOMPARE(cover.size(), QSize(80, 60));
        cover.grab();  // paints, which asks for the image
        // The wait is longer than the usual five seconds of QTRY_COMPARE, since a network failure
        // can take a while to be reported.
        QTRY_COMPARE_WITH_TIMEOUT(cover.state(), ImageSlot::State::failed, 20000);
        QCOMPARE(pixelOf(&cover, QPoint(40, 30)), QColor::fromRgba(theme::P.surface2));
        QCOMPARE(pixelOf(&cover, QPoint(0, 0)).alpha(), 0);  // clipped corner
    }

    void loadedCoverCoversItsBoxClipped()
    {
        ImageService::instance().setLoader(
            [this](QString, int) { return gatedLoad(&gate_, halves(Qt::red, Qt::blue)); });
        Cover cover(QStringLiteral("wide"), 100, 100, 20);
        cover.grab();
        QTRY_COMPARE(cover.state(), ImageSlot::State::loaded);
        // A 2:1 image in a square: scaled to the height and centred, so the
        // seam runs down the middle.
        QCOMPARE(pixelOf(&cover, QPoint(25, 50)), QColor(Qt::red));
        // The 200 x 100 image keeps its size in the 100 x 100 box and loses 50 pixels on each
        // side, so x = 75 shows image column 125, in the blue half.
        QCOMPARE(pixelOf(&cover, QPoint(75, 50)), QColor(Qt::blue));
        QCOMPARE(pixelOf(&cover, QPoint(0, 0)).alpha(), 0);
        // Halfway down, the left edge is straight, so a point 3 pixels in must be opaque although
        // the corner is clear.
        QVERIFY(pixelOf(&cover, QPoint(3, 50)).alpha() == 255);
    }

    void previousImageStaysWhileTheNextLoads()
    {
        ImageService::instance().setLoader([this](QString url, int) {
            return gatedLoad(&gate_, url == QLatin1String("red")    ? halves(Qt::red, Qt::red)
                                     : url == QLatin1String("blue") ? halves(Qt::blue, Qt::blue)
                                                                    : QImage());
        });
        Cover cover(QStringLiteral("red"), 40, 40, 8);
        cover.grab();
        QTRY_COMPARE(cover.state(), ImageSlot::State::loaded);
        QCOMPARE(pixelOf(&cover, QPoint(20, 20)), QColor(Qt::red));

        gate_.closed = true;
        cover.setUrl(QStringLiteral("blue"));
        // This grab paints the cover with its new address, so it has to come before the checks
        // that a load is running and waiting at the gate.
        QCOMPARE(pixelOf(&cover, QPoint(20, 20)), QColor(Qt::red));
        QCOMPARE(cover.state(), ImageSlot::State::loading);
        QCOMPARE(gate_.waiting(), 1);
        gate_.release();
        QTRY_COMPARE(cover.state(), ImageSlot::State::loaded);
        QCOMPARE(pixelOf(&cover, QPoint(20, 20)), QColor(Qt::blue));

        // A later failure replaces the image with the fill.
        cover.setUrl(QStringLiteral("broken"));
        // The loader returns a null image for this address, but the failure is held at the gate,
        // so blue stays until the release.
        QCOMPARE(pixelOf(&cover, QPoint(20, 20)), QColor(Qt::blue));
        gate_.release();
        QTRY_COMPARE(cover.state(), ImageSlot::State::failed);
        QCOMPARE(pixelOf(&cover, QPoint(20, 20)), QColor::fromRgba(theme::P.surface2));
    }

    void onlyTheLatestAddressCounts()
    {
        ImageService::instance().setLoader([this](QString url, int) {
            return gatedLoad(&gate_,
                             url == QLatin1String("first") ? halves(Qt::red, Qt::red) : halves(Qt::green, Qt::green));
        });
        gate_.closed = true;
        Cover cover(QStringLiteral("first"), 40, 40, 8);
        cover.grab();
        cover.setUrl(QStringLiteral("second"));
        // Each address is painted before the next step, so both loads really start. The count of 2
        // proves that the older one is still under way when the gate opens, and its red image must
        // not win.
        cover.grab();
        QCOMPARE(gate_.waiting(), 2);
        gate_.open();
        QTRY_COMPARE(cover.state(), ImageSlot::State::loaded);
        QCOMPARE(pixelOf(&cover, QPoint(20, 20)), QColor(Qt::green));
    }

private:
    Gate gate_;
};

QTEST_MAIN(TestCover)
#include "tst_cover.moc"
