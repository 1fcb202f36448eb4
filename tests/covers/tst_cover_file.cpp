/*
 * Checks that cover files are read only when they are regular files within a size cap, and that
 * images claiming huge dimensions are refused at decoding. Fixtures are small PNGs, pipes and
 * links in a temporary folder. Plain functions hand their failure back as text next to an empty
 * result, while the awaited ones throw ImageError, and both forms are tested.
 */
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/stat.h>

#include "covers/cover_file.h"
#include "covers/image_decoding.h"
#include "support/task_wait.h"
#include "support/test_files.h"

namespace {

// Computes the checksum PNG puts after each chunk, bit by bit and without a table, which is fast
// enough for a few bytes.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        // 0 - (crc & 1) is all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// A valid small PNG whose header claims other dimensions, as a decompression
// bomb would.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray bytes = png(0xFF000000, {1, 1});
    // Offsets count from the chunk's type: 4 bytes of type, then 13 of data that begin with width
    // and height, then the checksum.
    const qsizetype ihdr = bytes.indexOf("IHDR");
    qToBigEndian(width, bytes.data() + ihdr + 4);
    qToBigEndian(height, bytes.data() + ihdr + 8);
    // Must come after both sizes are written, as it covers them. With a stale checksum the file
    // could be rejected as damaged and the size limit would not be tested.
    qToBigEndian(crc32(bytes.mid(ihdr, 4 + 13)), bytes.data() + ihdr + 4 + 13);
    return bytes;
}

QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // QVERIFY cannot be used in a function that returns a value, so a failure ends the whole run.
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write fixture");
    file.write(bytes);
    return path;
}

}  // namespace

class TestCoverFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void readsRegularFilesOnly_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<QString>("error");  // a part of it; empty: the read succeeds

        const QString file = writeFile(dir_.filePath(QStringLiteral("cover.png")), png(0xFF102030, {3, 3}));
        const QString fifo = dir_.filePath(QStringLiteral("pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString link = dir_.filePath(QStringLiteral("link.png"));
        QVERIFY(QFile::link(file, link));

        QTest::newRow("regular file") << file << images::kMaxCoverFileBytes << QString();
        QTest::newRow("link to a regular file") << link << images::kMaxCoverFileBytes << QString();
        // A PNG signature alone takes 8 bytes, so the whole file is surely over 10. The cast
        // matches the column's type, which QTest checks.
        QTest::newRow("larger than the cap") << file << qint64(10) << QStringLiteral("is larger than 10 bytes");
        QTest::newRow("pipe") << fifo << images::kMaxCoverFileBytes << QStringLiteral("is not a regular file");
        // This device has no end, so it must be refused by its kind and not by reading up to the
        // cap.
        QTest::newRow("device") << QStringLiteral("/dev/zero") << images::kMaxCoverFileBytes
                                << QStringLiteral("is not a regular file");
        QTest::newRow("folder") << dir_.path() << images::kMaxCoverFileBytes << QStringLiteral("is not a regular file");
        QTest::newRow("missing") << dir_.filePath(QStringLiteral("none.png")) << images::kMaxCoverFileBytes
                                 << QStringLiteral("No such file");
        QTest::newRow("no path") << QString() << images::kMaxCoverFileBytes << QStringLiteral("no file path");
    }

    void readsRegularFilesOnly()
    {
        QFETCH(QString, path);
        QFETCH(qint64, maxBytes);
        QFETCH(QString, error);
        const images::FileRead read = images::readCoverFile(path, maxBytes);
        QVERIFY2(read.error.contains(error), qPrintable(read.error));
        // An empty expected text is contained in any error, so for the rows that should succeed it
        // is this line and the next that decide.
        QCOMPARE(read.bytes.isEmpty(), !error.isEmpty());
        if (error.isEmpty()) QCOMPARE(read.bytes, png(0xFF102030, {3, 3}));
    }

    void fileImageLoadsAndDecodes()
    {
        const QString path = writeFile(dir_.filePath(QStringLiteral("a.png")), png(0xFF405060, {5, 2}));
        const QImage image = waitTask(images::FileImage(path).load());
        QCOMPARE(image.size(), QSize(5, 2));
        // The last pixel of the 5 by 2 image, as positions count from 0.
        QCOMPARE(image.pixel(4, 1), QRgb(0xFF405060));
    }

    void fileImageRefusesAPipeWithoutBlocking()
    {
        // Needs another name than the table's pipe, since mkfifo fails on a path that exists.
        const QString fifo = dir_.filePath(QStringLiteral("other-pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY_THROWS_EXCEPTION(images::ImageError, waitTask(images::FileImage(fifo).load()));
    }

    void decodingRefusesImagesBeyondTheAllocationLimit()
    {
        // 30000 * 30000 pixels at 4 bytes each would need 3.6 GB, although the file itself holds a
        // single pixel.
        const images::Decoded bomb = images::decode(pngClaiming(30000, 30000));
        QVERIFY(bomb.image.isNull());
        QVERIFY2(bomb.error.contains(QStringLiteral("too large")), qPrintable(bomb.error));

        // An ordinary size must still pass, so the refusal above comes from the claimed
        // dimensions.
        const images::Decoded fine = images::decode(png(0xFF000000, {64, 64}));
        QCOMPARE(fine.image.size(), QSize(64, 64));
        QVERIFY(fine.error.isEmpty());

        QVERIFY(images::decode("not an image").image.isNull());
        QVERIFY_THROWS_EXCEPTION(images::ImageError, waitTask(images::decodeInBackground("not an image")));
    }
};

QTEST_GUILESS_MAIN(TestCoverFile)
#include "tst_cover_file.moc"
