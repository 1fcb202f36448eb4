/*
 * Tests an on-disk image cache from end to end, with HTTP servers and a temporary folder that live
 * in the test process. Each test starts with a fresh cache, server and folder, scripts the
 * server's answers, loads through the cache and then checks the bytes, the number of requests and
 * the files left on disk. Servers and client share one thread, so tests wait by running the event
 * loop, with waitTask or the QTRY macros. A load can finish before its save does, so many tests
 * wait for the file to appear or for the cache to stop being busy before they look at the folder.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "cache/image_cache.h"
#include "cache/image_cache_errors.h"
#include "core/errors.h"
#include "support/http_test_server.h"
#include "support/open_reach.h"
#include "support/task_wait.h"
#include "support/test_files.h"

using namespace std::chrono_literals;

namespace {

// The message a load failed with, or "" when it succeeded.
QString failureOf(QCoro::Task<QByteArray>&& load)
{
    try {
        // The loaded bytes are dropped, because callers of this helper only care how the load
        // failed.
        waitTask(std::move(load));
        // Empty text stands for success, so a caller expecting a failure must compare with a real
        // message or check that the text is not empty.
        return {};
    } catch (const ImageDownloadError& error) {
        // Handlers are tried in order, so the specific download error has to come before the
        // general one for its own message to be used.
        return error.message();
    } catch (const std::exception& error) {
        return errorText(error);
    }
}

// Marks a file as last used `age` ago.
void makeOlder(const QString& path, std::chrono::seconds age)
{
    // The age is subtracted by adding its negative: an age of 60 seconds gives a modification time
    // one minute before now. Tests set times this way because files written moments apart would be
    // too close in age to order reliably.
    setModified(path, QDateTime::currentDateTimeUtc().addSecs(-age.count()));
}

void writeFile(const QString& path, qint64 length, std::chrono::seconds age)
{
    writeBytes(path, QByteArray(length, 'x'));
    // Has to follow the write, since writing sets the modification time to now and would undo the
    // ageing.
    makeOlder(path, age);
}

// Answers every request with a header and then a body without end, sent as
// fast as the reader takes it.
class EndlessServer : public QObject {
public:
    explicit EndlessServer(QByteArray header) : header_(std::move(header))
    {
        // No port is given, so the system picks a free one; url() reads it back, which is why it
        // gives a usable address only after this call.
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/endless.png").arg(server_.serverPort()); }
    // Connections the reader has closed.
    int closed() const { return closed_; }

private:
    void serve(QTcpSocket* socket)
    {
        // A request can arrive in several pieces and readyRead fires for each, so the "answering"
        // property on the socket keeps the header from being sent a second time in the middle of
        // the body.
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            if (!socket->readAll().contains("\r\n\r\n") || socket->property("answering").toBool()) return;
            socket->setProperty("answering", true);
            socket->write(header_);
            pump(socket);
        });
        // Each time the system takes some bytes the buffer is topped up again, which keeps the
        // body going for as long as the client reads.
        connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { pump(socket); });
        // The socket is the sender of this signal, so it is removed with deleteLater rather than
        // deleted while its own signal is still running.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            ++closed_;
            socket->deleteLater();
        });
    }
    // Fills the socket's buffer to 256 KiB, four chunks of 64 KiB, and stops there. Without that
    // bound the loop would never return to the event loop and memory would grow without end. The
    // state check ends the refilling once the client has gone.
    static void pump(QTcpSocket* socket)
    {
        static const QByteArray chunk(64 * 1024, 'z');
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * chunk.size())
            socket->write(chunk);
    }

    QTcpServer server_;
    QByteArray header_;
    int closed_ = 0;
};

// Used both as the limit given to the cache and for the body lengths in the test data, so the
// "exactly" and "one byte over" rows stay true if the value changes.
constexpr qint64 kImageLimit = 256 * 1024;

}  // namespace

class TestImageCache : public QObject {
    Q_OBJECT

    // The tests' servers are on this computer, which a plug-in reaches only
    // when its permission names it.
    OpenReach reach_;
    // Replaced by each init(), which also deletes the previous test's folder with everything in
    // it.
    std::unique_ptr<QTemporaryDir> dir_;
    // Created in init() and deleted in cleanup(). A test may delete the server earlier, but must
    // then set this to null so that cleanup() does not delete it twice.
    HttpTestServer* server_ = nullptr;
    ImageDiskCache* cache_ = nullptr;

    // Only names the folder. init() does not create it, so tests can check that the cache made it,
    // or that it did not.
    QString root() const { return dir_->path() + QStringLiteral("/images"); }

private slots:
    // Qt Test runs this before every test function and every data row, and cleanup() after each,
    // so no row sees files or request counts from another.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        server_ = new HttpTestServer(this);
        cache_ = new ImageDiskCache(this);
        cache_->setRoot(root());
        cache_->setTrimDelay(1h);  // no timed trim unless a test asks for one
    }

    void cleanup()
    {
        // Saves and trims run on after a load returns; let them end before
        // the cache goes, and the touches of read files too.
        QTRY_VERIFY(!cache_->busy());
        QThreadPool::globalInstance()->waitForDone();
        delete cache_;
        delete server_;
    }

    void downloadsOnceThenReadsTheFileNamedByTheUrlsSha1()
    {
        const QByteArray image = png(0xFF336699);
        server_->route("/cover.png", HttpTestResponse::ok(image, "image/png"));
        const QString url = server_->url(QStringLiteral("/cover.png"));

        QCOMPARE(waitTask(cache_->bytes(url)), image);
        // value(0) gives a default request when none arrived, so a missing request fails the
        // comparison instead of reading past the end of the list.
        QCOMPARE(server_->requests().value(0).header("user-agent"), QByteArray(ImageDiskCache::kUserAgent));

        const QString hash = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex();
        // The first two hex digits of the hash name a subfolder: a hash beginning "3fa9" is stored
        // as 3f/3fa9….img.
        const QString expected = root() + u'/' + hash.left(2) + u'/' + hash + QStringLiteral(".img");
        QCOMPARE(cache_->pathOf(url), expected);
        QTRY_VERIFY(QFile::exists(expected));
        QFile file(expected);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), image);
        // Exactly one file below the root also shows that the save left no temporary file beside
        // it.
        QCOMPARE(filesBelow(root()), QStringList{QDir(root()).relativeFilePath(expected)});

        // From here on the server answers with an error, so the second load can only return the
        // image if it comes from the file.
        server_->route("/cover.png", HttpTestResponse::withStatus(500));
        QCOMPARE(waitTask(cache_->bytes(url)), image);
        QCOMPARE(server_->requestCount(), 1);
    }

    void urlsAreKeysExactlyAsGiven()
    {
        const QString base = server_->url(QStringLiteral("/a"));
        // The same query in another order, and the same address in capitals. Any tidying of the
        // URL before hashing could make two of them share a path, and the set would then hold
        // fewer than three.
        const QStringList urls{base + QStringLiteral("?x=1&y=2"), base + QStringLiteral("?y=2&x=1"),
                               base.toUpper() + QStringLiteral("?x=1&y=2")};
        QSet<QString> paths;
        for (const QString& url : urls) paths.insert(cache_->pathOf(url));
        QCOMPARE(paths.size(), 3);
    }

    void concurrentLoadsOfOneUrlShareOneDownload()
    {
        const QByteArray image = png(0xFF00FF00);
        HttpTestResponse held = HttpTestResponse::ok(image, "image/png");
        // The answer is held back until releaseHeld(), so the second load is certain to start
        // while the first is still under way.
        held.hold = true;
        server_->route("/same.png", held);
        const QString url = server_->url(QStringLiteral("/same.png"));

        auto first = cache_->bytes(url);
        auto second = cache_->bytes(url);
        QTRY_COMPARE(server_->heldCount(), 1);
        server_->releaseHeld();
        QCOMPARE(waitTask(first), image);
        QCOMPARE(waitTask(second), image);
        QCOMPARE(server_->requestCount(), 1);
    }

    void atMostEightDownloadsRunAndAFailureFreesItsSlot()
    {
        // The first answer is an error, so the ninth download may only start
        // once slots are freed by failures as well as successes.
        server_->setHandler([](const HttpTestRequest& request) {
            // Only the load of "/0" fails. The others get images that differ by the last character
            // of the path, for example 0xFF000031 for "/1".
            HttpTestResponse response = request.path() == "/0"
                                            ? HttpTestResponse::withStatus(404)
                                            : HttpTestResponse::ok(png(0xFF000000 | request.path().back()));
            response.hold = true;
            return response;
        });
        // Qt opens at most six connections to one address, so the URLs take
        // turns between two addresses of the server.
        const QString origins[] = {
            server_->url(QString()),
            QStringLiteral("http://127.0.0.2:%1").arg(server_->listenAlso(QHostAddress("127.0.0.2")))};
        std::vector<QCoro::Task<QByteArray>> loads;
        // Even numbers go to the first address and odd ones to the second, so the first eight
        // loads put four on each, below Qt's six. The limit of eight seen here is therefore the
        // cache's own.
        for (int i = 0; i < 9; ++i) loads.push_back(cache_->bytes(origins[i % 2] + u'/' + QString::number(i)));

        QTRY_COMPARE(server_->heldCount(), 8);
        // Gives a ninth request time to show up if the cache would wrongly send one; checking at
        // once could miss it.
        QTest::qWait(50);
        QCOMPARE(server_->requestCount(), 8);

        server_->releaseHeld();
        // All eight held answers, the 404 among them, have gone out, and the one now held is the
        // ninth download that was waiting for a slot.
        QTRY_COMPARE(server_->heldCount(), 1);
        QCOMPARE(server_->requestCount(), 9);
        server_->releaseHeld();

        QCOMPARE(failureOf(std::move(loads[0])), QStringLiteral("图片下载失败（HTTP 404）"));
        for (int i = 1; i < 9; ++i) QVERIFY(!waitTask(loads[i]).isEmpty());
        QCOMPARE(server_->maxHeld(), 8);
    }

    void failedDownloads_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("not found") << 404 << QByteArray("gone") << QStringLiteral("图片下载失败（HTTP 404）");
        QTest::newRow("server error") << 500 << QByteArray() << QStringLiteral("图片下载失败（HTTP 500）");
        // A successful status with no bytes counts as a failure too, with a message of its own.
        QTest::newRow("empty body") << 200 << QByteArray() << QStringLiteral("图片是空的");
    }

    void failedDownloads()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        server_->route("/bad.png", HttpTestResponse::withStatus(status, body));
        const QString url = server_->url(QStringLiteral("/bad.png"));

        QCOMPARE(failureOf(cache_->bytes(url)), message);
        QTRY_VERIFY(!cache_->busy());  // a save would have ended by now
        QVERIFY(filesBelow(root()).isEmpty());

        // Nothing is remembered: the next load asks again.
        const QByteArray image = png(0xFFFF0000);
        server_->route("/bad.png", HttpTestResponse::ok(image, "image/png"));
        QCOMPARE(waitTask(cache_->bytes(url)), image);
        // One request for the failure and one for the retry.
        QCOMPARE(server_->requestCount(), 2);
    }

    void answersPastTheImageLimitAreStopped_data()
    {
        // An empty header selects the ordinary test server. In the endless rows the header text
        // alone decides whether a length is announced.
        QTest::addColumn<QByteArray>("endlessHeader");  // empty: a body of `length` bytes
        QTest::addColumn<qint64>("length");
        QTest::addColumn<bool>("saysItsLength");
        QTest::addColumn<bool>("kept");
        QTest::newRow("exactly the limit") << QByteArray() << kImageLimit << false << true;
        QTest::newRow("one byte over, length not said") << QByteArray() << kImageLimit + 1 << false << false;
        QTest::newRow("one byte over, length said") << QByteArray() << kImageLimit + 1 << true << false;
        QTest::newRow("without end") << QByteArray(
                                            "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n")
                                     << qint64(0) << false << false;
        // The announced length does not fit in 32 bits, so this row also covers lengths that need
        // a 64-bit count.
        QTest::newRow("without end, said to be huge")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 100000000000\r\n\r\n")
            << qint64(0) << true << false;
    }
    void answersPastTheImageLimitAreStopped()
    {
        QFETCH(QByteArray, endlessHeader);
        QFETCH(qint64, length);
        QFETCH(bool, saysItsLength);
        QFETCH(bool, kept);
        cache_->setMaxImageBytes(kImageLimit);
        std::unique_ptr<EndlessServer> endless;
        QString url;
        const QByteArray image(length, 'i');
        if (endlessHeader.isEmpty()) {
            HttpTestResponse response = HttpTestResponse::ok(image, "image/png");
            // Without a Content-Length the cache cannot refuse from the header and has to count
            // the bytes as they arrive.
            response.omitContentLength = !saysItsLength;
            response.chunkSize = 16 * 1024;
            server_->route("/big.png", response);
            url = server_->url(QStringLiteral("/big.png"));
        } else {
            endless = std::make_unique<EndlessServer>(endlessHeader);
            url = endless->url();
        }

        if (kept) {
            QCOMPARE(waitTask(cache_->bytes(url)), image);
            QCOMPARE(filesBelow(root()), QStringList{QDir(root()).relativeFilePath(cache_->pathOf(url))});
            return;
        }
        QCOMPARE(failureOf(cache_->bytes(url)), QStringLiteral("Image too large"));
        // The server sees the connection close only if the client really drops the download. A
        // client that reported the error but kept reading would leave this at 0.
        if (endless) QTRY_COMPARE(endless->closed(), 1);
        // Nothing of it stays behind, not even the part that arrived.
        QCOMPARE(filesBelow(root()), QStringList());
    }

    void aSavePastTheBoundTrimsAtOnce()
    {
        // One file of 100 bytes fits within 150, but the second save brings the total to 200, and
        // the file made 60 seconds older is the one to go.
        cache_->setMaxBytes(150);
        QCOMPARE(waitTask(cache_->size()), 0);  // the folder's size is known
        QStringList urls;
        for (const char* name : {"/1.png", "/2.png"}) {
            server_->route(name, HttpTestResponse::ok(QByteArray(100, 'p')));
            urls.append(server_->url(QString::fromLatin1(name)));
        }
        waitTask(cache_->bytes(urls[0]));
        makeOlder(cache_->pathOf(urls[0]), std::chrono::seconds(60));
        waitTask(cache_->bytes(urls[1]));
        // The timed trim is an hour away.
        QTRY_VERIFY(!QFile::exists(cache_->pathOf(urls[0])));
        QVERIFY(QFile::exists(cache_->pathOf(urls[1])));
    }

    void slowAnswerTimesOut()
    {
        HttpTestResponse held = HttpTestResponse::ok(png(0xFF000000));
        // The answer is never released, so only a time limit can end this load.
        held.hold = true;
        server_->route("/slow.png", held);
        cache_->setTimeouts(5s, 100ms);
        QCOMPARE(failureOf(cache_->bytes(server_->url(QStringLiteral("/slow.png")))), QStringLiteral("图片下载超时"));
    }

    void aHostThatTakesNoConnectionFailsAtTheConnectionTimeOut()
    {
        // A listening socket whose one-place queue is full: the system
        // answers no further connection, like a dead host.
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(listener >= 0);
        // The port stays zero, which lets the system choose one at bind; getsockname below reads
        // back the choice.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        QCOMPARE(::listen(listener, 0), 0);
        socklen_t length = sizeof address;
        QCOMPARE(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
        const quint16 port = ntohs(address.sin_port);
        QTcpSocket filler;
        filler.connectToHost(QHostAddress::LocalHost, port);
        // The filler must be connected before the load begins, because it is what takes the only
        // place in the queue. Nothing ever accepts it, so the place stays taken.
        QVERIFY(filler.waitForConnected(5000));

        // These limits are far above the 300 ms set next, so the failure has to come from the
        // connection time-out, as its message confirms.
        cache_->setTimeouts(60s, 60s);
        cache_->setConnectionTimeouts(300ms, 10s);
        QCOMPARE(failureOf(cache_->bytes(QStringLiteral("http://127.0.0.1:%1/a.png").arg(port))),
                 QStringLiteral("Connection timed out"));
        ::close(listener);
    }

    void anIdleConnectionIsClosedAfterTheIdleTimeOut()
    {
        // A bare server, to see when the client lets the connection go.
        QTcpServer bare;
        QVERIFY(bare.listen(QHostAddress::LocalHost));
        bool closed = false;
        const QByteArray image = png(0xFF445566);
        connect(&bare, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* socket = bare.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, image] {
                if (!socket->readAll().contains("\r\n\r\n")) return;
                socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: keep-alive\r\n"
                    "Content-Length: " +
                    QByteArray::number(image.size()) + "\r\n\r\n" + image);
            });
            connect(socket, &QTcpSocket::disconnected, this, [&closed] { closed = true; });
        });
        cache_->setConnectionTimeouts(15s, 1s);
        QCOMPARE(waitTask(cache_->bytes(QStringLiteral("http://127.0.0.1:%1/a.png").arg(bare.serverPort()))), image);
        // Still open right after the answer, so the close seen below comes from idling and not
        // from the end of the download.
        QVERIFY(!closed);
        // The idle limit is one second; the longer wait leaves room for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(closed, 10000);
    }

    void connectionFailureReachesTheCaller()
    {
        // The address is taken while the server still runs. Deleting the server then leaves a port
        // where nobody listens.
        const QString url = server_->url(QStringLiteral("/x.png"));
        delete server_;
        server_ = nullptr;
        // Only the presence of a message is checked, since its wording is not fixed by this test.
        QVERIFY(!failureOf(cache_->bytes(url)).isEmpty());
    }

    void onlyHttpAddressesAreFetched()
    {
        QFile secret(dir_->path() + QStringLiteral("/secret.png"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        // A real image is written, so the load cannot fail merely because the file is missing or
        // empty; the refusal has to come from the kind of address.
        secret.write(png(0xFF000000));
        secret.close();
        const QString url = QUrl::fromLocalFile(secret.fileName()).toString();
        QVERIFY_THROWS_EXCEPTION(ArgumentError, waitTask(cache_->bytes(url)));
    }

    void withoutRootEveryLoadDownloadsAndNothingIsSaved()
    {
        cache_->setRoot(std::nullopt);
        const QByteArray image = png(0xFF0000FF);
        server_->route("/n.png", HttpTestResponse::ok(image));
        const QString url = server_->url(QStringLiteral("/n.png"));
        QCOMPARE(waitTask(cache_->bytes(url)), image);
        QCOMPARE(waitTask(cache_->bytes(url)), image);
        // Two loads one after the other make two requests, because there is no file for the second
        // to read.
        QCOMPARE(server_->requestCount(), 2);
        QCOMPARE(waitTask(cache_->size()), 0);
        QVERIFY(!QDir(root()).exists());
    }

    void emptyCachedFileIsDownloadedAgain()
    {
        const QString url = server_->url(QStringLiteral("/e.png"));
        // Plants a file of no bytes where the cache looks for this URL, as if an earlier image had
        // been stored empty.
        writeFile(cache_->pathOf(url), 0, 0s);
        const QByteArray image = png(0xFF00FFFF);
        server_->route("/e.png", HttpTestResponse::ok(image));
        QCOMPARE(waitTask(cache_->bytes(url)), image);
        QCOMPARE(server_->requestCount(), 1);
        // The save replaces the empty file, so the next load would find the full image there.
        QTRY_COMPARE(QFileInfo(cache_->pathOf(url)).size(), qint64(image.size()));
    }

    void saveFailureIsLoggedAndTheBytesStillArrive()
    {
        QFile blocker(root());
        QVERIFY(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
        blocker.close();
        const QByteArray image = png(0xFF123456);
        server_->route("/f.png", HttpTestResponse::ok(image));
        // Must be set before the load. Qt Test also fails the test if the announced warning never
        // arrives, so this checks the logging as well as silencing it.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^image cache: Creation of folder failed")));
        QCOMPARE(waitTask(cache_->bytes(server_->url(QStringLiteral("/f.png")))), image);
        // The save runs on the pool after the bytes arrive; its warning comes
        // back to this thread once it ends.
        QTRY_VERIFY(!cache_->busy());
    }

    void sizeCountsImageAndTemporaryFiles()
    {
        QCOMPARE(waitTask(cache_->size()), 0);  // no folder yet
        writeFile(root() + QStringLiteral("/ab/one.img"), 300, 0s);
        writeFile(root() + QStringLiteral("/cd/two.img.40.tmp"), 40, 0s);
        // 300 bytes of image and 40 of an unfinished save make 340, so leftovers of saves count
        // towards the size too.
        QCOMPARE(waitTask(cache_->size()), 340);
    }

    void trimDeletesLeastRecentlyUsedFiles_data()
    {
        QTest::addColumn<int>("extraBytes");
        QTest::addColumn<QStringList>("remaining");
        // Ten files of 100 bytes, "f0" the oldest, against a limit of 1000.
        QStringList all;
        for (int i = 0; i < 10; ++i) all.append(QStringLiteral("aa/f%1.img").arg(i));
        // Exactly 1000 bytes is not over the limit, so all ten files stay.
        QTest::newRow("at the limit") << 0 << all;
        // One byte over: the oldest go until at most 900 bytes remain.
        QTest::newRow("one byte over") << 1 << (QStringList(all.mid(2)) << QStringLiteral("zz/newest.img"));
    }

    void trimDeletesLeastRecentlyUsedFiles()
    {
        QFETCH(int, extraBytes);
        QFETCH(QStringList, remaining);
        cache_->setMaxBytes(1000);
        // The ages run from 100 seconds for f0 down to 91 for f9, which makes the order of
        // deletion certain.
        for (int i = 0; i < 10; ++i)
            writeFile(root() + QStringLiteral("/aa/f%1.img").arg(i), 100, std::chrono::seconds(100 - i));
        if (extraBytes > 0) writeFile(root() + QStringLiteral("/zz/newest.img"), extraBytes, 0s);

        waitTask(cache_->trim());
        // The comparison is by position, so the expected names are put in sorted order first.
        remaining.sort();
        QCOMPARE(filesBelow(root()), remaining);
        QCOMPARE(waitTask(cache_->size()), extraBytes == 0 ? 1000 : 801);
    }

    void aRecentlyReadFileSurvivesTheTrim()
    {
        QStringList urls;
        for (const char* name : {"/a.png", "/b.png", "/c.png"}) {
            server_->route(name, HttpTestResponse::ok(QByteArray(100, 'p')));
            urls.append(server_->url(QString::fromLatin1(name)));
        }
        for (const QString& url : urls) waitTask(cache_->bytes(url));
        // The files become 300, 200 and 100 seconds old. Each must exist before its time can be
        // set, hence the wait for its save.
        for (int i = 0; i < 3; ++i) {
            QTRY_VERIFY(QFile::exists(cache_->pathOf(urls[i])));
            makeOlder(cache_->pathOf(urls[i]), std::chrono::seconds(300 - i * 100));
        }
        // Reading the first, oldest file marks it as used now.
        const QDateTime before = QFileInfo(cache_->pathOf(urls[0])).lastModified();
        waitTask(cache_->bytes(urls[0]));
        // The touch may happen after the load returns, so this waits for it. The file was 300
        // seconds old, so a time more than 100 seconds later can only come from the new read.
        QTRY_VERIFY(QFileInfo(cache_->pathOf(urls[0])).lastModified() > before.addSecs(100));
        QCOMPARE(server_->requestCount(), 3);

        // 300 bytes against a limit of 250: a file has to go. The first was just used, which
        // leaves the second, 200 seconds old, as the least recently used.
        cache_->setMaxBytes(250);
        waitTask(cache_->trim());
        QVERIFY(QFile::exists(cache_->pathOf(urls[0])));
        QVERIFY(!QFile::exists(cache_->pathOf(urls[1])));
        QVERIFY(QFile::exists(cache_->pathOf(urls[2])));
    }

    void trimFollowsTheLastSaveAfterTheDelay()
    {
        // Unlike in aSavePastTheBoundTrimsAtOnce, size() is not asked for first, so passing the
        // bound with the second save leaves the trimming to the timer.
        cache_->setMaxBytes(150);
        QStringList urls;
        for (const char* name : {"/1.png", "/2.png"}) {
            server_->route(name, HttpTestResponse::ok(QByteArray(100, 'p')));
            urls.append(server_->url(QString::fromLatin1(name)));
        }
        waitTask(cache_->bytes(urls[0]));
        QTRY_VERIFY(QFile::exists(cache_->pathOf(urls[0])));
        makeOlder(cache_->pathOf(urls[0]), std::chrono::seconds(60));
        waitTask(cache_->bytes(urls[1]));
        QTRY_VERIFY(QFile::exists(cache_->pathOf(urls[1])));
        QTRY_VERIFY(!cache_->busy());            // both saves have ended; the trim is due in an hour
        QCOMPARE(filesBelow(root()).size(), 2);  // not trimmed on the spot

        cache_->setTrimDelay(20ms);  // restarts the waiting trim with the shorter delay
        QTRY_VERIFY(!QFile::exists(cache_->pathOf(urls[0])));
        QVERIFY(QFile::exists(cache_->pathOf(urls[1])));
    }

    void evictWaitsForTheRunningSave()
    {
        const QByteArray image(4 * 1024 * 1024, 'i');  // large enough that its save takes a moment
        server_->route("/big.png", HttpTestResponse::ok(image));
        const QString url = server_->url(QStringLiteral("/big.png"));
        QCOMPARE(waitTask(cache_->bytes(url)), image);
        // Called while the save may still be writing. If the eviction did not wait, it could find
        // no file to delete and the save would then put the image back.
        waitTask(cache_->evict(url));
        QTRY_VERIFY(!cache_->busy());  // the save has ended and left nothing behind
        QCOMPARE(filesBelow(root()), QStringList());
    }

    void clearDeletesTheFolder()
    {
        server_->route("/c.png", HttpTestResponse::ok(png(0xFF000000)));
        const QString url = server_->url(QStringLiteral("/c.png"));
        waitTask(cache_->bytes(url));
        // Waits for the save, so that there is a folder with a file in it to clear.
        QTRY_VERIFY(QFile::exists(cache_->pathOf(url)));
        waitTask(cache_->clear());
        // The root folder itself goes, not just its contents, and size() then reports 0 for the
        // absent folder.
        QVERIFY(!QDir(root()).exists());
        QCOMPARE(waitTask(cache_->size()), 0);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The include after it brings in
// the moc output, which a class with Q_OBJECT defined in a .cpp file needs.
QTEST_GUILESS_MAIN(TestImageCache)
#include "tst_image_cache.moc"
