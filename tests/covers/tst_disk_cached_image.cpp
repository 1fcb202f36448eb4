/*
 * Checks loading an image by URL through the process-wide disk cache, with a local HTTP server as
 * the source. The cache root is set once to a temporary folder, so all tests share one cache, and
 * files left by one test are there for the next. Loads run as tasks that each test waits on, and
 * the server's request count tells a cached answer from a download.
 */
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "cache/image_cache.h"
#include "covers/disk_cached_image.h"
#include "covers/image_decoding.h"
#include "support/http_test_server.h"
#include "support/open_reach.h"
#include "support/task_wait.h"
#include "support/test_files.h"

namespace {}  // namespace

class TestDiskCachedImage : public QObject {
    Q_OBJECT

    // The tests' servers are on this computer, which a plug-in reaches only
    // when its permission names it.
    OpenReach reach_;
    QTemporaryDir dir_;

private slots:
    void initTestCase() { ImageDiskCache::instance().setRoot(dir_.path()); }

    void equalByUrl()
    {
        QCOMPARE(DiskCachedImage(QStringLiteral("https://h/a.png")),
                 DiskCachedImage(QStringLiteral("https://h/a.png")));
        // The two URLs differ only in the case of one letter, so equality must not fold case.
        QVERIFY(DiskCachedImage(QStringLiteral("https://h/a.png")) !=
                DiskCachedImage(QStringLiteral("https://h/A.png")));
        QCOMPARE(qHash(DiskCachedImage(QStringLiteral("https://h/a.png"))), qHash(QStringLiteral("https://h/a.png")));
    }

    void loadsThroughTheProcessWideCacheAndDecodes()
    {
        HttpTestServer server;
        server.route("/c.png", HttpTestResponse::ok(png(0xFF2040A0, {6, 3}), "image/png"));
        const DiskCachedImage source(server.url(QStringLiteral("/c.png")));

        const QImage image = waitTask(source.load());
        QCOMPARE(image.size(), QSize(6, 3));
        // The last pixel of a 6 by 3 image, so a truncated decode would show here.
        QCOMPARE(image.pixel(5, 2), QRgb(0xFF2040A0));
        QCOMPARE(image.devicePixelRatio(), 1.0);
        // Polled, because the file may appear only after the load has handed over its image.
        QTRY_VERIFY(QFile::exists(ImageDiskCache::instance().pathOf(source.url())));
        // Counts files in the shared root, so it holds only while no earlier test has stored one.
        QCOMPARE(filesBelow(dir_.path()).size(), 1);
        waitTask(source.load());
        // Still one request after two loads: the second came from the cache.
        QCOMPARE(server.requestCount(), 1);
    }

    void undecodableBytesAreEvictedSoTheNextLoadDownloadsAgain()
    {
        HttpTestServer server;
        server.route("/broken.png", HttpTestResponse::ok("<html>not an image</html>", "text/html"));
        const DiskCachedImage source(server.url(QStringLiteral("/broken.png")));
        const QString file = ImageDiskCache::instance().pathOf(source.url());

        QVERIFY_THROWS_EXCEPTION(images::ImageError, waitTask(source.load()));
        // Checked without polling: the bad file must be gone by the time the error reaches the
        // caller.
        QVERIFY(!QFile::exists(file));

        server.route("/broken.png", HttpTestResponse::ok(png(0xFF00FF00, {2, 2})));
        QCOMPARE(waitTask(source.load()).pixel(0, 0), QRgb(0xFF00FF00));
        // Two requests show that the second load did not reuse the broken bytes.
        QCOMPARE(server.requestCount(), 2);
        QTRY_VERIFY(QFile::exists(file));
    }

    void downloadFailureReachesTheCaller()
    {
        HttpTestServer server;
        const DiskCachedImage source(server.url(QStringLiteral("/missing.png")));
        QVERIFY_THROWS_EXCEPTION(std::exception, waitTask(source.load()));
    }
};

QTEST_GUILESS_MAIN(TestDiskCachedImage)
#include "tst_disk_cached_image.moc"
