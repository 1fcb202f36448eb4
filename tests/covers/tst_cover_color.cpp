/*
 * Checks how a palette is derived from a cover's pixels, how CoverColors loads and keeps palettes,
 * and how CoverTone blends to a new one. Pixel tests feed raw bytes straight to CoverPalette;
 * loading tests serve small one-colour images over HTTP or write them to a folder, then compare
 * the seed colour that comes out. Request counts, the changed signal and a step hook show how
 * often a cover was really read. Loads finish only while the event loop runs, so checks made
 * before a wait still see the earlier state.
 */
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <sys/stat.h>

#include "cache/image_cache.h"
#include "core/step_probe.h"
#include "covers/cover_color.h"
#include "covers/cover_tone.h"
#include "support/http_test_server.h"
#include "support/open_reach.h"
#include "support/task_wait.h"
#include "support/test_files.h"

using namespace std::chrono_literals;

namespace {

// Builds raw pixel data in runs, four bytes to a pixel in the order red, green, blue, alpha. Since
// add() returns the object itself, runs can be chained within a table row.
struct Pixels {
    QByteArray bytes;
    Pixels& add(int count, QRgb color, int alpha = 255)
    {
        // The alpha byte comes from the argument; an alpha held in the colour value itself is not
        // used.
        const char pixel[4] = {char(qRed(color)), char(qGreen(color)), char(qBlue(color)), char(alpha)};
        for (int i = 0; i < count; ++i) bytes.append(pixel, 4);
        return *this;
    }
};

// One cover of one colour served over HTTP, and the colours that read it.
struct ServedCoverColors {
    // All members exist before this body runs, so the route can be set and the address asked for
    // here.
    ServedCoverColors(const char* path, QRgb colour)
    {
        server.route(path, HttpTestResponse::ok(png(colour)));
        url = server.url(QString::fromLatin1(path));
    }
    // The order of these members matters twice. CoverColors is built on the image cache and the
    // spy on CoverColors, so each must come after what it uses. The tests also unpack the object
    // by position, so a moved or added member changes what their names refer to.
    HttpTestServer server;
    ImageDiskCache images;
    CoverColors colors{images};
    QSignalSpy changed{&colors, &CoverColors::changed};
    QString url;
};

}  // namespace

class TestCoverColor : public QObject {
    Q_OBJECT

    // The tests' servers are on this computer, which a plug-in reaches only
    // when its permission names it.
    OpenReach reach_;
    // One folder serves several tests, so each fixture needs a file name of its own, and
    // "none.png" must stay uncreated.
    QTemporaryDir dir_;

private slots:
    void paletteFromSeed_data()
    {
        QTest::addColumn<QColor>("seed");
        QTest::addColumn<QColor>("deep");
        QTest::addColumn<QColor>("tone");
        QTest::addColumn<bool>("darkText");
        // Mid grey is kept as the tone, while the rows below show the limits: near white comes
        // down from 250 to 209, and pure red is muted to 219, 36, 36. Both greys end with the same
        // deep colour.
        QTest::newRow("mid grey") << QColor(128, 128, 128) << QColor(51, 51, 51) << QColor(128, 128, 128) << false;
        QTest::newRow("near white") << QColor(250, 250, 250) << QColor(51, 51, 51) << QColor(209, 209, 209) << true;
        QTest::newRow("pure red") << QColor(255, 0, 0) << QColor(132, 21, 21) << QColor(219, 36, 36) << false;
    }

    void paletteFromSeed()
    {
        QFETCH(QColor, seed);
        QFETCH(QColor, deep);
        QFETCH(QColor, tone);
        QFETCH(bool, darkText);
        const CoverPalette palette = CoverPalette::fromColor(seed);
        QCOMPARE(palette.seed, seed);
        QCOMPARE(palette.deep, deep);
        QCOMPARE(palette.tone, tone);
        QCOMPARE(palette.darkText(), darkText);
        // Text on the tone is near black when the palette asks for dark text, and white otherwise.
        QCOMPARE(palette.onTone, darkText ? QColor::fromRgba(0xFF0B0B0D) : QColor(Qt::white));
    }

    void dominantColor_data()
    {
        QTest::addColumn<QByteArray>("pixels");
        QTest::addColumn<QColor>("seed");
        // Alpha 127 is just under half of 255. With all 20 pixels left out, the result is the
        // fallback colour, the same as for no pixels at all.
        QTest::newRow("nearly transparent pixels do not count")
            << Pixels().add(20, qRgb(0, 200, 0), 127).bytes << QColor::fromRgba(0xFF7B1D2E);
        // (10 * 100 + 10 * 200) / 20 = 150 in each channel.
        QTest::newRow("greyscale takes the mean")
            << Pixels().add(10, qRgb(100, 100, 100)).add(10, qRgb(200, 200, 200)).bytes << QColor(150, 150, 150);
        // Too few vivid pixels means the mean of everything, rounded down: red is (97 * 128 + 3 *
        // 255) / 100 = 131.81, so 131, and green and blue are 124.16, so 124.
        QTest::newRow("3 % vivid pixels are too few")
            << Pixels().add(97, qRgb(128, 128, 128)).add(3, qRgb(255, 0, 0)).bytes << QColor(131, 124, 124);
        // Once the vivid pixels lead, the grey ones no longer weigh in, so the red comes out
        // unmixed.
        QTest::newRow("5 % vivid pixels lead")
            << Pixels().add(95, qRgb(128, 128, 128)).add(5, qRgb(255, 0, 0)).bytes << QColor(255, 0, 0);
        // Hues 5.7 and 354.3 are neighbours across 0; hue 31.4 is not.
        QTest::newRow("neighbourhood wraps around red")
            << Pixels().add(60, qRgb(230, 40, 20)).add(40, qRgb(230, 20, 40)).add(50, qRgb(230, 130, 20)).bytes
            << QColor(230, 32, 28);
        // The only cell is dark red, and its colour is returned as it is instead of the fallback.
        QTest::newRow("too dark for the neighbourhood keeps the best cell")
            << Pixels().add(10, qRgb(60, 0, 0)).bytes << QColor(60, 0, 0);
        // The length is given because the extra bytes start with a zero, at which a plain C string
        // would end. Three bytes do not make a pixel, so the green in them must not show up.
        QTest::newRow("trailing partial pixel is ignored")
            << (Pixels().add(2, qRgb(255, 0, 0)).bytes + QByteArray("\x00\xff\x00", 3)) << QColor(255, 0, 0);
        QTest::newRow("no pixels") << QByteArray() << QColor::fromRgba(0xFF7B1D2E);
    }

    void dominantColor()
    {
        QFETCH(QByteArray, pixels);
        QFETCH(QColor, seed);
        QCOMPARE(CoverPalette::dominantColor(pixels), seed);
        // Going from pixels to a palette must match taking the dominant colour first and building
        // the palette from it.
        const CoverPalette palette = CoverPalette::fromPixels(pixels);
        const CoverPalette expected = CoverPalette::fromColor(seed);
        QCOMPARE(palette.deep, expected.deep);
        QCOMPARE(palette.tone, expected.tone);
    }

    void tweenBlendsColoursAndSwitchesTextHalfway()
    {
        const auto dark = std::make_shared<const CoverPalette>(CoverPalette::fromColor(QColor(0, 0, 100)));
        const auto light = std::make_shared<const CoverPalette>(CoverPalette::fromColor(QColor(250, 250, 250)));
        const PaletteTween tween{dark, light};
        QCOMPARE(tween.lerp(0).seed, dark->seed);
        QCOMPARE(tween.lerp(1).tone, light->tone);
        // Each channel is halfway between the two seeds: (0 + 250) / 2 = 125 for red and green,
        // (100 + 250) / 2 = 175 for blue.
        QCOMPARE(tween.lerp(0.5).seed, QColor(125, 125, 175));
        // The text colour is not blended, since a mix of dark and white text would be hard to read
        // midway; it switches at exactly 0.5.
        QCOMPARE(tween.lerp(0.49).onTone, dark->onTone);
        QCOMPARE(tween.lerp(0.5).onTone, light->onTone);
        const PaletteTween fromNothing{nullptr, light};
        // Without a palette to start from there is nothing to blend, so the target shows in full
        // already at 0.2.
        QCOMPARE(fromNothing.lerp(0.2).seed, light->seed);
    }

    void networkCoverIsExtractedOnceAndKept()
    {
        ServedCoverColors served("/red.png", 0xFFFF0000);
        // The names are bound to the members of ServedCoverColors by position, not by name.
        auto& [server, images, colors, changed, url] = served;

        QVERIFY(!colors.peek(url));
        // Asked again before the event loop has run, so there is still no palette; the request
        // count below shows that repeated looks do not add requests.
        QVERIFY(!colors.peek(url));
        const CoverPaletteRef palette = waitTask(colors.load(url));
        QCOMPARE(palette->seed, QColor(255, 0, 0));
        QCOMPARE(colors.peek(url), palette);
        QCOMPARE(waitTask(colors.load(url)), palette);
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(changed.count(), 1);
    }

    // A look-up that starts nothing, for callers that ask for the load
    // later: known() reads no cover, request() starts one load however
    // often it is made, and nothing once the palette is known.
    void aKnownLookUpStartsNothingAndARequestLoadsOnce()
    {
        ServedCoverColors served("/blue.png", 0xFF0000FF);
        auto& [server, images, colors, changed, url] = served;

        QVERIFY(!colors.known(url));
        QVERIFY(!colors.loading(url));
        colors.request(url);
        QVERIFY(colors.loading(url));
        colors.request(url);
        // Nothing has run the event loop since the request, so the palette cannot have arrived
        // yet.
        QVERIFY(!colors.known(url));
        // Runs the event loop until the load is announced; by then the palette is stored and the
        // cover no longer counts as loading.
        QVERIFY(changed.wait());
        QVERIFY(!colors.loading(url));
        QCOMPARE(colors.known(url)->seed, QColor(0, 0, 255));
        // With the palette known, this request must leave the loading state, the request count and
        // the signal count as they are.
        colors.request(url);
        QVERIFY(!colors.loading(url));
        QCOMPARE(colors.peek(url), colors.known(url));
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(changed.count(), 1);
    }

    void failuresKeepTheFallbackPalette()
    {
        HttpTestServer server;
        server.route("/clear.png", HttpTestResponse::ok(png(0x10FFFFFF)));
        ImageDiskCache images;
        CoverColors colors(images);
        const QString missing = server.url(QStringLiteral("/missing.png"));
        const QString fifo = dir_.filePath(QStringLiteral("pipe.png"));
        // A pipe with no writer would block a plain open for reading, so a load that returns at
        // all shows that it was turned away.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

        QCOMPARE(waitTask(colors.load(missing)), CoverPalette::fallback());
        QCOMPARE(waitTask(colors.load(missing)), CoverPalette::fallback());
        // Two loads but one request: the failure is remembered and not tried again.
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(waitTask(colors.load(fifo)), CoverPalette::fallback());
        QCOMPARE(waitTask(colors.load(dir_.filePath(QStringLiteral("none.png")))), CoverPalette::fallback());

        // Transparent pixels give the fallback colour, in a palette of its own.
        const CoverPaletteRef clear = waitTask(colors.load(server.url(QStringLiteral("/clear.png"))));
        QVERIFY(clear != CoverPalette::fallback());
        QCOMPARE(clear->seed, QColor::fromRgba(0xFF7B1D2E));
    }

    void localCoversAsPathsAndFileUris()
    {
        // The blank in the name must survive both as a plain path and as a file address.
        const QString path = dir_.filePath(QStringLiteral("blue cover.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(png(0xFF0000FF));
        file.close();
        ImageDiskCache images;
        CoverColors colors(images);
        QCOMPARE(waitTask(colors.load(path))->seed, QColor(0, 0, 255));
        QCOMPARE(waitTask(colors.load(QUrl::fromLocalFile(path).toString()))->seed, QColor(0, 0, 255));
    }

    void preloadLoadsEachDistinctCoverOnce()
    {
        HttpTestServer server;
        server.route("/a.png", HttpTestResponse::ok(png(0xFF00FF00)));
        server.route("/b.png", HttpTestResponse::ok(png(0xFF0000FF)));
        ImageDiskCache images;
        CoverColors colors(images);
        QSignalSpy changed(&colors, &CoverColors::changed);
        const QString a = server.url(QStringLiteral("/a.png")), b = server.url(QStringLiteral("/b.png"));

        waitTask(colors.preload({a, a, b}));
        QVERIFY(colors.peek(a));
        QVERIFY(colors.peek(b));
        QCOMPARE(server.requestCount(), 2);
        // Covers from the network are announced one by one, so two covers give two signals.
        QCOMPARE(changed.count(), 2);
    }

    // Cover files are read in batches on worker threads: each distinct text
    // once, a missing file keeps the fallback, a text repeated many times or
    // already loading is awaited and not read again, and a load asked for
    // while the preload runs shares its batch.
    void preloadReadsEachDistinctCoverFileOnceInBatches()
    {
        QTemporaryDir folder;
        QList<QString> covers;
        for (int i = 0; i < 40; ++i) {
            covers << folder.filePath(QStringLiteral("%1.png").arg(i));
            // The red channel identifies the cover: i * 6 differs for each one and reaches 39 * 6
            // = 234, within 255.
            writeBytes(covers.last(), png(qRgb(i * 6, 0, 255)));
        }
        const QString missing = folder.filePath(QStringLiteral("missing.png"));
        // The same file as covers[1] under another text; texts are what is told apart, so it is
        // read a second time.
        const QString uri = QUrl::fromLocalFile(covers[1]).toString();
        QList<QString> urls = covers + QList<QString>(20, covers[0]);
        urls << missing << uri;
        // The hook's lambda captures nothing, so the counter has to be static, and atomic because
        // worker threads raise it. A static keeps its value, hence the reset.
        static std::atomic<int> reads;
        reads = 0;
        probe::setStepHook([](const char* step) {
            if (QByteArrayView(step) == "cover palette") ++reads;
        });
        // Removes the hook on every way out, including a failed check that returns early.
        const auto unhook = qScopeGuard([] { probe::setStepHook(nullptr); });
        ImageDiskCache images;
        CoverColors colors(images);
        QSignalSpy changed(&colors, &CoverColors::changed);

        // A QCoro task runs at once up to its first wait, so covers[5] is already loading when the
        // preload starts, and the preload is under way when covers[2] is asked for.
        QCoro::Task<CoverPaletteRef> early = colors.load(covers[5]);
        QCoro::Task<void> preloading = colors.preload(urls);
        QCoro::Task<CoverPaletteRef> during = colors.load(covers[2]);
        waitTask(std::move(preloading));

        for (int i = 0; i < covers.size(); ++i) QCOMPARE(colors.peek(covers[i])->seed, QColor(i * 6, 0, 255));
        QCOMPARE(colors.peek(uri)->seed, QColor(6, 0, 255));
        QCOMPARE(colors.peek(missing), CoverPalette::fallback());
        QCOMPARE(waitTask(std::move(during)), colors.peek(covers[2]));
        QCOMPARE(waitTask(std::move(early)), colors.peek(covers[5]));
        // Every distinct text but the one loading already, read once.
        QCOMPARE(reads.load(), 41);
        // A batch is announced once.
        QVERIFY(changed.count() >= 1 && changed.count() < 42);
    }

    void onlyTheToneWhosePaletteArrivedAnimates()
    {
        HttpTestServer server;
        server.route("/red.png", HttpTestResponse::ok(png(0xFFFF0000)));
        HttpTestResponse held = HttpTestResponse::ok(png(0xFF00FF00));
        // The answer is kept back until releaseHeld(), so the second tone has no palette while the
        // first one blends.
        held.hold = true;
        server.route("/slow.png", held);
        ImageDiskCache images;
        CoverColors colors(images);
        CoverTone red(server.url(QStringLiteral("/red.png")), colors, nullptr, 80ms);
        CoverTone slow(server.url(QStringLiteral("/slow.png")), colors, nullptr, 80ms);
        QSignalSpy slowChanged(&slow, &CoverTone::paletteChanged);
        // A short blend may run from start to end between two looks of a
        // waiting test, so each tone notes whether it ever changed while
        // animating.
        bool redAnimated = false;
        // Both notes are connected before the event loop runs, so no change of palette can be
        // missed.
        bool slowAnimated = false;
        connect(&red, &CoverTone::paletteChanged, &red, [&] { redAnimated = redAnimated || red.isAnimating(); });
        connect(&slow, &CoverTone::paletteChanged, &slow, [&] { slowAnimated = slowAnimated || slow.isAnimating(); });

        QCOMPARE(red.palette().seed, CoverPalette::fallback()->seed);
        QTRY_VERIFY(redAnimated);
        QVERIFY(!slowAnimated);
        QTRY_VERIFY(!red.isAnimating());
        QCOMPARE(red.palette().seed, QColor(255, 0, 0));
        QCOMPARE(red.palette().tone, CoverPalette::fromColor(QColor(255, 0, 0)).tone);
        QCOMPARE(slow.palette().seed, CoverPalette::fallback()->seed);
        QCOMPARE(slowChanged.count(), 0);

        // A new cover eases over from what is shown.
        red.setUrl(server.url(QStringLiteral("/slow.png")));
        // Released only after red has moved to the slow cover, so one answer now sets both tones
        // going: red from red, slow from the fallback.
        server.releaseHeld();
        QTRY_VERIFY(slowAnimated);
        QTRY_COMPARE(red.palette().seed, QColor(0, 255, 0));
        QTRY_COMPARE(slow.palette().seed, QColor(0, 255, 0));
    }
};

QTEST_GUILESS_MAIN(TestCoverColor)
#include "tst_cover_color.moc"
