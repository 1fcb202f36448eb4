/*
 * Exercises the audio disk cache against a local HTTP server, a settable clock and a temporary
 * folder. Before each test init empties the cache folder, resets the clock and starts a new
 * server; a test that needs a cache then routes its answers, builds a cache of its own on that
 * folder and runs downloads and lookups to their end through waitTask. Results are checked through
 * lookups and by listing the folder, where a complete entry is an audio file and a JSON sidecar
 * that share one stem. Tests about age move the clock or the files' modification times instead of
 * waiting.
 */
#include <QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

#include "cache/audio_cache.h"
#include "cache/audio_extension.h"
#include "support/fake_clock.h"
#include "support/http_test_server.h"
#include "support/open_reach.h"
#include "support/task_wait.h"
#include "support/test_files.h"

// Lets a whole server answer be a column of test data, as refusedAnswersLeaveNothing needs it. The
// macro specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(HttpTestResponse)

using namespace std::chrono_literals;

namespace {

// How long a test waits for an event before it gives up. Generous, so that a
// busy machine cannot fail a test; a passing test waits only as long as the
// event takes.
constexpr int kEventTimeoutMs = 20000;

// Without a type the cache has to work out the file's extension from the URL's path or from the
// answer's MIME type.
AudioStream streamAt(const QString& url, const QString& type = {})
{
    AudioStream stream;
    stream.url = url;
    stream.type = type;
    return stream;
}

// Equal arguments give equal bytes, so a test calls this again to get the content it expects in a
// stored file. Each 97th byte, from index 0 on, is replaced by its index modulo 251 (index 291
// gets 40), so that shifted or reordered content shows up where a uniform fill would hide it.
QByteArray audioBytes(int size, char fill = 'a')
{
    QByteArray bytes(size, fill);
    for (int i = 0; i < size; i += 97) bytes[i] = char(i % 251);
    return bytes;
}

// A .tmp file is the sign that a body is being received; stoppingADownloadStoresNothing waits for
// it before it steps in.
bool anyTemporaryFile(const QString& root)
{
    const QStringList names = filesBelow(root);
    return std::any_of(names.cbegin(), names.cend(),
                       [](const QString& name) { return name.endsWith(QLatin1String(".tmp")); });
}

// <namespace>/<stem> of a key, relative to the cache folder.
QString relativeStem(const AudioDiskCache& cache, const QString& key)
{
    // The stem has no extension yet: callers append .json or the audio file's extension and
    // compare the result with the relative names that filesBelow lists.
    return QDir(cache.root()).relativeFilePath(cache.stemPath(key));
}

}  // namespace

class TestAudioCache : public QObject {
    Q_OBJECT

private:
    // The tests' servers are on this computer, which a plug-in reaches only
    // when its permission names it.
    OpenReach reach_;
    // One temporary folder serves the whole run; init empties just the audio folder below it.
    QTemporaryDir dir_;
    // Caches get the time through clock_.fn(), so a test that sets now after building its cache
    // still changes the age the cache sees.
    FakeClock clock_;
    std::unique_ptr<HttpTestServer> server_;

    // A folder below the temporary one, so that clear can delete the cache folder itself, as one
    // test expects, and leave dir_ in place.
    QString root() const { return dir_.path() + QStringLiteral("/audio"); }
    // The real time-outs: a loaded machine may take a while to answer.
    // The tests of the time-outs set short ones of their own.
    static AudioCacheLimits testLimits()
    {
        AudioCacheLimits limits;
        limits.trimDelay = 1h;  // no trim unless a test asks for one
        return limits;
    }
    // The test server has ended every connection (it keeps them as its
    // children): it has sent all it had or seen the client go away.
    bool serverConnectionsClosed() const { return server_->findChildren<QTcpSocket*>().isEmpty(); }
    // Returns when the task has finished, whether or not it stored anything. A refused or broken
    // download does not fail here, so callers have to check the folder or a lookup afterwards.
    void download(AudioDiskCache& cache, const QString& key, const AudioStream& stream)
    {
        waitTask(cache.cache(key, stream));
    }

private slots:
    // QtTest calls this before every test function and again before every data row, so rows cannot
    // see each other's files.
    void init()
    {
        // Done here and not just at the end, because a failed check returns from the test at once
        // and may leave files behind.
        QDir(root()).removeRecursively();
        // Files written during a test get their modification times from the system, so the clock
        // starts at the real time and sees them as new.
        clock_ = FakeClock(QDateTime::currentDateTime());
        server_ = std::make_unique<HttpTestServer>();
    }

    // QtTest runs this after a failed test too, so an answer still held or being sent does not
    // reach into the next test.
    void cleanup() { server_.reset(); }

    // Only http and https streams qualify, and neither the type nor the path may name an HLS or
    // DASH playlist, which lists segments instead of holding the audio itself.
    void cacheableStreams_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("cacheable");
        QTest::newRow("http") << "http://host/a.mp3"
                              << "" << true;
        QTest::newRow("https with a type") << "https://host/get?id=1"
                                           << "flac" << true;
        // Blanks around the type and its letter case must not matter.
        QTest::newRow("hls type") << "https://host/a"
                                  << " HLS " << false;
        QTest::newRow("m3u8 type") << "https://host/a"
                                   << "m3u8" << false;
        QTest::newRow("dash type") << "https://host/a"
                                   << "dash" << false;
        QTest::newRow("mpd type") << "https://host/a"
                                  << "mpd" << false;
        // The query has to be left out before the path's ending is judged, and upper case counts
        // as well.
        QTest::newRow("m3u8 path") << "https://host/list.M3U8?x=1"
                                   << "" << false;
        QTest::newRow("mpd path") << "https://host/manifest.mpd"
                                  << "" << false;
        QTest::newRow("file URI") << "file:///music/a.mp3"
                                  << "" << false;
        QTest::newRow("other scheme") << "ftp://host/a.mp3"
                                      << "" << false;
        // The unclosed bracket makes the URL invalid although its text begins with http, so a test
        // of the prefix alone would accept it.
        QTest::newRow("not a URL") << "http://[bad"
                                   << "" << false;
    }

    void cacheableStreams()
    {
        QFETCH(QString, url);
        QFETCH(QString, type);
        QFETCH(bool, cacheable);
        QCOMPARE(AudioDiskCache::isCacheable(streamAt(url, type)), cacheable);
    }

    // The sources are tried in a fixed order: the stream's type, the last extension of the URL's
    // path, the MIME type, and at last the word audio. Most rows make a source unusable and expect
    // the next usable one to decide.
    void extensions_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("extension");
        // Path and MIME type both say flac, so mp3 can come from the type alone.
        QTest::newRow("type before path") << "MP3"
                                          << "http://h/a.flac"
                                          << "audio/flac"
                                          << "mp3";
        QTest::newRow("type with a dot and blanks") << " .Opus "
                                                    << "http://h/get"
                                                    << ""
                                                    << "opus";
        // Twelve characters are too many for an extension, so the path decides, and its FLAC is
        // turned to lower case.
        QTest::newRow("type too long") << "flacflacflac"
                                       << "http://h/a.FLAC"
                                       << ""
                                       << "flac";
        // The hyphen rules the type out and the path has no extension, which leaves audio/mpeg to
        // give mp3.
        QTest::newRow("type with other characters") << "mp-3"
                                                    << "http://h/get"
                                                    << "audio/mpeg"
                                                    << "mp3";
        // The .mp3 stands in the query and does not count; of the path's two dots the last one
        // decides.
        QTest::newRow("last extension of the path") << ""
                                                    << "http://h/a.tar.gz?x=y.mp3"
                                                    << ""
                                                    << "gz";
        // The dot belongs to the folder x.y, while the last segment, get, has none.
        QTest::newRow("dot folder is not an extension") << ""
                                                        << "http://h/x.y/get"
                                                        << "audio/ogg"
                                                        << "ogg";
        // A leading dot starts a name and not an extension. With audio/aac as the MIME type a
        // wrong reading would give mp3 instead of aac.
        QTest::newRow("hidden-file name") << ""
                                          << "http://h/.mp3"
                                          << "audio/aac"
                                          << "aac";
        // An empty type and a path without a dot leave the MIME type as the one source. The last
        // two rows show that an unlisted type and an absent one both end in audio.
        for (const auto& [mime, extension] :
             std::initializer_list<std::pair<const char*, const char*>>{{"audio/mpeg", "mp3"},
                                                                        {"audio/flac", "flac"},
                                                                        {"audio/x-flac", "flac"},
                                                                        {"audio/mp4", "m4a"},
                                                                        {"audio/x-m4a", "m4a"},
                                                                        {"audio/ogg", "ogg"},
                                                                        {"audio/wav", "wav"},
                                                                        {"audio/x-wav", "wav"},
                                                                        {"audio/aac", "aac"},
                                                                        {"audio/opus", "opus"},
                                                                        {"audio/webm", "webm"},
                                                                        {"application/octet-stream", "audio"},
                                                                        {"", "audio"}})
            QTest::addRow("MIME %s", mime) << ""
                                           << "http://h/get" << mime << extension;
    }

    void extensions()
    {
        QFETCH(QString, type);
        QFETCH(QString, url);
        QFETCH(QString, mime);
        QFETCH(QString, extension);
        QCOMPARE(audio_cache::extensionFor(type, QUrl(url), mime), extension);
    }

    // Parameters after the semicolon are cut off and the rest is put in lower case, so later
    // comparisons see plain types. An empty header stays empty, which extensionFor accepts as
    // having no MIME type.
    void mimeTypes()
    {
        QCOMPARE(audio_cache::mimeTypeOf("Audio/MPEG; charset=binary"), QStringLiteral("audio/mpeg"));
        QCOMPARE(audio_cache::mimeTypeOf(""), QString());
        QVERIFY(audio_cache::isUnsupportedMime(QStringLiteral("application/x-mpegurl")));
        QVERIFY(!audio_cache::isUnsupportedMime(QStringLiteral("audio/mpeg")));
    }

    // The last two columns differ on purpose: extension is the ending of the file on disk,
    // storedType is what a later lookup reports as the stream's type.
    void downloadsAreStoredUnderTheirExtension_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("announceLength");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("storedType");
        // The stream's own type outranks both the path and the header, which say flac. It is
        // lowered for the file name but reported as it was given, MP3.
        QTest::newRow("stream type") << "MP3"
                                     << "/a.flac" << QByteArray("audio/flac") << true << "mp3"
                                     << "MP3";
        QTest::newRow("MIME type") << ""
                                   << "/get" << QByteArray("audio/x-m4a") << true << "m4a"
                                   << "audio/x-m4a";
        // The parameters must be gone from the stored type too, not just from the choice of the
        // extension.
        QTest::newRow("MIME type with parameters")
            << ""
            << "/get" << QByteArray("Audio/MPEG; charset=binary") << true << "mp3"
            << "audio/mpeg";
        QTest::newRow("unlisted MIME type") << ""
                                            << "/get" << QByteArray("application/octet-stream") << true << "audio"
                                            << "application/octet-stream";
        // Without a Content-Length the cache cannot know the size beforehand and must still store
        // the whole body.
        QTest::newRow("no announced length") << ""
                                             << "/song.ogg" << QByteArray("audio/ogg") << false << "ogg"
                                             << "audio/ogg";
    }

    void downloadsAreStoredUnderTheirExtension()
    {
        QFETCH(QString, type);
        QFETCH(QString, path);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, announceLength);
        QFETCH(QString, extension);
        QFETCH(QString, storedType);
        HttpTestResponse response = HttpTestResponse::ok(audioBytes(5000), contentType);
        response.omitContentLength = !announceLength;
        server_->route(path.toUtf8(), response);
        AudioDiskCache cache(root(), clock_.fn(), testLimits());
        const QString key = QStringLiteral("demo@guest/42");

        download(cache, key, streamAt(server_->url(path), type));

        const QString stem = relativeStem(cache, key);
        QStringList expected = {stem + QLatin1Char('.') + extension, stem + QStringLiteral(".json")};
        // The expected names are sorted because the comparison depends on order: .audio and .flac
        // come before .json, but .mp3 comes after it.
        expected.sort();
        QCOMPARE(filesBelow(root()), expected);
        QCOMPARE(fileBytes(cache.stemPath(key) + QLatin1Char('.') + extension), audioBytes(5000));
        // The lookup has to give a file URL for the stored copy and not the address it was
        // downloaded from.
        const std::optional<AudioStream> found = waitTask(cache.get(key));
        QVERIFY(found);
        QCOMPARE(found->url, QUrl::fromLocalFile(cache.stemPath(key) + QLatin1Char('.') + extension).toString());
        QCOMPARE(found->type, storedType);
    }

    // The key belongs to the first address, but the audio comes from the second. Nothing in /play
    // names an extension, so the .mp3 of the stored file stems from the redirect's target, by its
    // path or by its MIME type.
    void redirectedStreamIsStored()
    {
        HttpTestResponse moved = HttpTestResponse::withStatus(302);
        moved.headers.append(qMakePair(QByteArray("Location"), server_->url(QStringLiteral("/cdn/a.mp3")).toUtf8()));
        server_->route("/play", moved);
        server_->route("/cdn/a.mp3", HttpTestResponse::ok(audioBytes(600), "audio/mpeg"));
        AudioDiskCache cache(root(), clock_.fn(), testLimits());

        download(cache, QStringLiteral("demo@guest/8"), streamAt(server_->url(QStringLiteral("/play"))));

        QCOMPARE(server_->requestCount("/cdn/a.mp3"), 1);
        QCOMPARE(fileBytes(cache.stemPath(QStringLiteral("demo@guest/8")) + QStringLiteral(".mp3")), audioBytes(600));
    }

    // An empty userAgent means that the stream brings no such header; the cache then sends its own
    // kUserAgent. A header of the stream's own replaces that default.
    void sidecarDescribesTheStreamAndRequestCarriesItsHeaders_data()
    {
        QTest::addColumn<QString>("userAgent");
        QTest::addColumn<QByteArray>("sentUserAgent");
        QTest::newRow("browser user agent") << "" << QByteArray(AudioDiskCache::kUserAgent);
        QTest::newRow("the stream's own") << "Player/1.0" << QByteArray("Player/1.0");
    }

    void sidecarDescribesTheStreamAndRequestCarriesItsHeaders()
    {
        QFETCH(QString, userAgent);
        QFETCH(QByteArray, sentUserAgent);
        server_->route("/track", HttpTestResponse::ok(audioBytes(1234), "audio/flac"));
        // A fixed time lets the sidecar's "at" field be written out literally below. It has to be
        // set before the download, which records it.
        clock_.now = QDateTime::fromMSecsSinceEpoch(1700000000123);
        AudioDiskCache cache(root(), clock_.fn(), testLimits());
        AudioStream stream = streamAt(server_->url(QStringLiteral("/track")));
        stream.quality = QStringLiteral("lossless");
        stream.bitRate = 900;
        // Both 0.5 and -6.5 have exact binary forms, so they print in JSON just as they are
        // written here.
        stream.peak = 0.5;
        stream.gain = -6.5;
        stream.headers.insert(QStringLiteral("X-Token"), QStringLiteral("abc"));
        if (!userAgent.isEmpty()) stream.headers.insert(QStringLiteral("User-Agent"), userAgent);

        download(cache, QStringLiteral("demo@guest/7"), stream);

        QCOMPARE(server_->requestCount(), 1);
        const HttpTestRequest request = server_->requests().first();
        QCOMPARE(request.header("user-agent"), sentUserAgent);
        QCOMPARE(request.header("x-token"), QByteArray("abc"));
        const QString stem = QFileInfo(cache.stemPath(QStringLiteral("demo@guest/7"))).fileName();
        // The sidecar is compared byte for byte, so the order of its fields and the absence of
        // blanks are fixed as well; a change of the format has to be made here too. The type is
        // the answer's MIME type because the stream has none, and size is the 1234 bytes of the
        // body. The request headers, with their token, are not written to disk.
        QCOMPARE(fileBytes(cache.metaPath(QStringLiteral("demo@guest/7"))),
                 "{\"v\":1,\"key\":\"demo@guest/7\",\"at\":1700000000123,\"file\":\"" + stem.toUtf8() +
                     ".flac\",\"type\":\"audio/flac\",\"quality\":\"lossless\",\"bitRate\":900,\"size\":1234,"
                     "\"peak\":0.5,\"gain\":-6.5}");

        const std::optional<AudioStream> found = waitTask(cache.get(QStringLiteral("demo@guest/7")));
        QVERIFY(found);
        // Everything the sidecar describes must come back from the lookup, with the local file's
        // URL in place of the server's.
        AudioStream expected;
        expected.url =
            QUrl::fromLocalFile(cache.stemPath(QStringLiteral("demo@guest/7")) + QStringLiteral(".flac")).toString();
        expected.type = QStringLiteral("audio/flac");
        expected.quality = QStringLiteral("lossless");
        expected.bitRate = 900;
        expected.peak = 0.5;
        expected.gain = -6.5;
        QVERIFY(*found == expected);  // no request headers on a local file
    }

    // Each row pairs an answer that must not be stored with the size limit in force, chosen so
    // that a single property of the answer is the reason for the refusal.
    void refusedAnswersLeaveNothing_data()
    {
        QTest::addColumn<HttpTestResponse>("response");
        QTest::addColumn<qint64>("maxBytes");
        // An acceptable answer of the given size, which the rows below change in one respect.
        const auto audio = [](int size) { return HttpTestResponse::ok(audioBytes(size), "audio/mpeg"); };
        QTest::newRow("HTML page") << HttpTestResponse::ok("<html>sign in</html>", "text/html; charset=utf-8")
                                   << qint64(1000);
        QTest::newRow("JSON answer") << HttpTestResponse::ok("{\"error\":1}", "application/json") << qint64(1000);
        QTest::newRow("HLS playlist") << HttpTestResponse::ok("#EXTM3U", "application/vnd.apple.mpegurl")
                                      << qint64(1000);
        // The 500 bytes are below the limit and the MIME type is fine, so just the status 206 can
        // cause the refusal. A partial body stored as a whole file would play as a cut track.
        HttpTestResponse partial = audio(500);
        partial.status = 206;
        QTest::newRow("partial content") << partial << qint64(1000);
        HttpTestResponse missing = audio(500);
        missing.status = 404;
        QTest::newRow("not found") << missing << qint64(1000);
        // The header announces 1500 bytes against a limit of 1000, so the excess is known before
        // the body arrives.
        QTest::newRow("announced length above the limit") << audio(1500) << qint64(1000);
        // The same 1500 bytes without an announced length: the excess shows only by counting what
        // arrives.
        HttpTestResponse growing = audio(1500);
        growing.omitContentLength = true;
        QTest::newRow("body beyond the limit") << growing << qint64(1000);
        // The server's own length header is left out and a false one added: 1000 bytes announced,
        // 999 sent. The limit of 5000 keeps the size itself from being the reason.
        HttpTestResponse shorter = audio(999);
        shorter.omitContentLength = true;
        shorter.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("1000")));
        QTest::newRow("shorter than announced") << shorter << qint64(5000);
        QTest::newRow("empty body") << audio(0) << qint64(1000);
    }

    void refusedAnswersLeaveNothing()
    {
        QFETCH(HttpTestResponse, response);
        QFETCH(qint64, maxBytes);
        server_->route("/a.mp3", response);
        AudioCacheLimits limits = testLimits();
        limits.maxBytes = maxBytes;
        // Declared before the cache, so that it outlives the client whose signal changes it
        // through a reference.
        int sent = 0;
        AudioDiskCache cache(root(), clock_.fn(), limits);
        // Counted at the cache's own client: when a body runs until the server
        // closes the connection, Qt may send the request again by itself on a
        // new connection, which the server counts too.
        auto* client = cache.findChild<QNetworkAccessManager*>();
        // This relies on the cache keeping its network client among its QObject children; without
        // that the count below would have nothing to attach to.
        QVERIFY(client);
        // The signal comes once for each finished reply, failed ones included, so a second attempt
        // by the cache would raise the count to 2.
        connect(client, &QNetworkAccessManager::finished, this, [&sent] { ++sent; });

        download(cache, QStringLiteral("demo@guest/1"), streamAt(server_->url(QStringLiteral("/a.mp3"))));

        QCOMPARE(sent, 1);  // refused once, never asked again
        QVERIFY(server_->requestCount() >= 1);
        // The list covers temporary files as well, so a refusal in the middle of a body has to
        // clean up what it had received.
        QCOMPARE(filesBelow(root()), QStringList());
        QVERIFY(!waitTask(cache.get(QStringLiteral("demo@guest/1"))));
    }

    // The key fixes the stem but the answer fixes the extension, so the second download writes to
    // another name. The old .mp3 is not simply overwritten: the cache has to delete it, or it
    // would stay behind without a sidecar.
    void downloadingAgainReplacesTheOldFile()
    {
        server_->route("/one", HttpTestResponse::ok(audioBytes(3000, 'x'), "audio/mpeg"));
        server_->route("/two", HttpTestResponse::ok(audioBytes(2000, 'y'), "audio/flac"));
        AudioDiskCache cache(root(), clock_.fn(), testLimits());
        const QString key = QStringLiteral("demo@guest/9");
        const QString stem = relativeStem(cache, key);

        download(cache, key, streamAt(server_->url(QStringLiteral("/one"))));
        // The extra parentheses keep the macro from splitting the list at its comma.
        QCOMPARE(filesBelow(root()), (QStringList{stem + QStringLiteral(".json"), stem + QStringLiteral(".mp3")}));
        download(cache, key, streamAt(server_->url(QStringLiteral("/two"))));

        QCOMPARE(filesBelow(root()), (QStringList{stem + QStringLiteral(".flac"), stem + QStringLiteral(".json")}));
        QCOMPARE(fileBytes(cache.stemPath(key) + QStringLiteral(".flac")), audioBytes(2000, 'y'));
        // The sidecar must have been rewritten as well, since it names the audio file that a
        // lookup opens.
        QVERIFY(fileBytes(cache.metaPath(key)).contains(".flac\""));
        QCOMPARE(waitTask(cache.get(key))->type, QStringLiteral("audio/flac"));
    }

    // Thirty days are 30 times 86400000, or 2592000000 ms, which does not fit in 32 bits, hence
    // qint64. An entry of exactly that age is still valid, and one second more ends it. Playing an
    // entry does not extend its life.
    void entriesExpireThirtyDaysAfterTheirDownload_data()
    {
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<bool>("playedYesterday");
        QTest::addColumn<bool>("found");
        QTest::newRow("30 days") << qint64(2592000000) << false << true;
        QTest::newRow("30 days and 1 s") << qint64(2592001000) << false << false;
        QTest::newRow("30 days and 1 s, played yesterday") << qint64(2592001000) << true << false;
    }

    void entriesExpireThirtyDaysAfterTheirDownload()
    {
        QFETCH(qint64, ageMs);
        QFETCH(bool, playedYesterday);
        QFETCH(bool, found);
        server_->route("/a.mp3", HttpTestResponse::ok(audioBytes(800), "audio/mpeg"));
        AudioDiskCache cache(root(), clock_.fn(), testLimits());
        const QString key = QStringLiteral("demo@guest/3");
        download(cache, key, streamAt(server_->url(QStringLiteral("/a.mp3"))));
        const QDateTime downloaded = clock_.now;

        // The lookup comes one day before the final age: 2592001000 less 86400000 ms is 29 days
        // and one second, so the entry is still found. If a lookup renewed the download time, the
        // entry would wrongly survive the check below.
        if (playedYesterday) {
            clock_.now = downloaded.addMSecs(ageMs - 86400000);
            QVERIFY(waitTask(cache.get(key)));
        }
        clock_.now = downloaded.addMSecs(ageMs);
        QCOMPARE(bool(waitTask(cache.get(key))), found);
        // The lookup itself deletes an expired entry, so the folder holds either the audio and its
        // sidecar or nothing.
        QCOMPARE(filesBelow(root()).size(), found ? 2 : 0);
    }

    // Each row spoils one thing in an otherwise valid entry, and no row may be found by a lookup.
    // What differs is the clean-up: a sidecar that is readable but wrong is deleted, while one
    // that cannot be judged is left as it is. An audioSize of -1 means that no audio file is
    // written.
    void lookupsDropBrokenSidecars_data()
    {
        QTest::addColumn<QByteArray>("sidecar");
        QTest::addColumn<int>("audioSize");
        QTest::addColumn<bool>("sidecarKept");
        QTest::addColumn<bool>("audioKept");
        // The placeholders stand for values known only once the cache and the clock exist; the
        // test fills them in. Rows work on a copy because replace changes the array it is called
        // on.
        const QByteArray good = "{\"v\":1,\"key\":\"%KEY%\",\"at\":%AT%,\"file\":\"%FILE%\",\"size\":10}";
        QTest::newRow("other version") << QByteArray(good).replace("\"v\":1", "\"v\":2") << 10 << false << true;
        QTest::newRow("other key") << QByteArray(good).replace("%KEY%", "demo@guest/other") << 10 << false << true;
        QTest::newRow("at not an integer") << QByteArray(good).replace("%AT%", "\"soon\"") << 10 << false << true;
        // A name with a folder part could lead out of the cache folder, so the sidecar is dropped
        // and the file it names is not used.
        QTest::newRow("file with a folder") << QByteArray(good).replace("%FILE%", "../x.mp3") << 10 << false << true;
        QTest::newRow("audio missing") << good << -1 << false << false;
        // An empty audio file is useless, so it is deleted together with its sidecar; in the rows
        // above that drop the sidecar for its content, the audio stays.
        QTest::newRow("audio empty") << good << 0 << false << false;
        QTest::newRow("size not a number: kept as it is")
            << QByteArray(good).replace("\"size\":10", "\"size\":\"10\"") << 10 << true << true;
        QTest::newRow("not JSON: kept as it is") << QByteArray("{\"v\":1,") << 10 << true << true;
        // Beyond the dates a time can hold, either way.
        QTest::newRow("at far in the future: kept as it is")
            << QByteArray(good).replace("%AT%", "9000000000000000") << 10 << true << true;
        QTest::newRow("at far in the past: kept as it is")
            << QByteArray(good).replace("%AT%", "-9000000000000000") << 10 << true << true;
    }

    void lookupsDropBrokenSidecars()
    {
        QFETCH(QByteArray, sidecar);
        QFETCH(int, audioSize);
        QFETCH(bool, sidecarKept);
        QFETCH(bool, audioKept);
        AudioDiskCache cache(root(), clock_.fn(), testLimits());
        const QString key = QStringLiteral("demo@guest/5");
        const QString audio = cache.stemPath(key) + QStringLiteral(".mp3");
        // A row that has already replaced a placeholder leaves nothing for the matching call to
        // find, so its own value stands.
        sidecar.replace("%KEY%", key.toUtf8())
            .replace("%AT%", QByteArray::number(clock_.now.toMSecsSinceEpoch()))
            .replace("%FILE%", QFileInfo(audio).fileName().toUtf8());
        writeBytes(cache.metaPath(key), sidecar);
        if (audioSize >= 0) writeBytes(audio, audioBytes(audioSize));

        QVERIFY(!waitTask(cache.get(key)));
        QCOMPARE(QFile::exists(cache.metaPath(key)), sidecarKept);
        QCOMPARE(QFile::exists(audio), audioKept && audioSize >= 0);
    }

    // Two calls share a key while a third uses another key with the same URL. Two requests in all
    // show that downloads are joined by key and not by address, and that the joined call still
    // finishes.
    void oneDownloadRunsPerKey()
    {
        HttpTestResponse held = HttpTestResponse::ok(audioBytes(700), "audio/mpeg");
        held.hold = true;
        server_->route("/a.mp3", held);
        AudioDiskCache cache(root(), clock_.fn(), testLimits());
        const AudioStream stream = streamAt(server_->url(QStringLiteral("/a.mp3")));

        // Calling cache starts the download at once; the waits come later, so the second call
        // finds the first one still running.
        auto first = cache.cache(QStringLiteral("demo@guest/1"), stream);
        auto second = cache.cache(QStringLiteral("demo@guest/1"), stream);
        auto other = cache.cache(QStringLiteral("demo@guest/2"), stream);
        // Both requests must have reached the server before the answers are let go, which proves
        // that they ran at the same time.
        QTRY_COMPARE_WITH_TIMEOUT(server_->heldCount(), 2, kEventTimeoutMs);
        server_->releaseHeld();
        waitTask(first);
        waitTask(second);
        waitTask(other);

        QCOMPARE(server_->requestCount(), 2);
        QVERIFY(waitTask(cache.get(QStringLiteral("demo@guest/1"))));
        QVERIFY(waitTask(cache.get(QStringLiteral("demo@guest/2"))));
    }

    void stoppingADownloadStoresNothing_data()
    {
        QTest::addColumn<QString>("action");
        // The row's name is also the action the test compares against. Its last branch takes
        // whatever is not matched before as dispose, so a further action needs a branch of its
        // own.
        for (const char* action : {"cancel", "cancelAll", "invalidate", "clear", "dispose"})
            QTest::newRow(action) << QString::fromLatin1(action);
    }

    void stoppingADownloadStoresNothing()
    {
        QFETCH(QString, action);
        // Long enough that receiving is still under way when the test looks.
        HttpTestResponse slow = HttpTestResponse::ok(audioBytes(4000), "audio/mpeg");
        // The 4000 bytes leave in eight chunks of 500, 250 ms apart, which takes nearly two
        // seconds.
        slow.chunkSize = 500;
        slow.chunkDelayMs = 250;
        server_->route("/slow.mp3", slow);
        server_->route("/fast.mp3", HttpTestResponse::ok(audioBytes(900), "audio/mpeg"));
        AudioDiskCache cache(root(), clock_.fn(), testLimits());
        const QString key = QStringLiteral("demo@guest/1");

        auto running = cache.cache(key, streamAt(server_->url(QStringLiteral("/slow.mp3"))));
        // Without this wait the action could come before any byte was received, and the removal of
        // a half-written file would go untested.
        QTRY_VERIFY_WITH_TIMEOUT(anyTemporaryFile(root()), kEventTimeoutMs);  // receiving has begun
        if (action == QLatin1String("cancel"))
            cache.cancel(key);
        else if (action == QLatin1String("cancelAll"))
            cache.cancelAll();
        else if (action == QLatin1String("invalidate"))
            cache.invalidate(QStringLiteral("demo@"));
        else if (action == QLatin1String("clear"))
            waitTask(cache.clear());
        else
            cache.dispose();
        // A stopped download still has to finish its task, or whoever waits for it would hang.
        waitTask(running);
        // Nothing more can arrive once the server has let go of the connection.
        QTRY_VERIFY_WITH_TIMEOUT(serverConnectionsClosed(), kEventTimeoutMs);

        QCOMPARE(filesBelow(root()), QStringList());
        // Clearing removes the cache folder itself and not just its contents.
        if (action == QLatin1String("clear")) QVERIFY(!QFileInfo::exists(root()));
        QVERIFY(!waitTask(cache.get(key)));

        // A later request for the key downloads it again (a disposed cache refuses).
        download(cache, key, streamAt(server_->url(QStringLiteral("/fast.mp3"))));
        QCOMPARE(bool(waitTask(cache.get(key))), action != QLatin1String("dispose"));
    }

    // The answer is held and not released, so the response time-out of 300 ms has to end the
    // download.
    void unansweredRequestIsDroppedQuietly()
    {
        HttpTestResponse silent = HttpTestResponse::ok(audioBytes(100), "audio/mpeg");
        silent.hold = true;
        server_->route("/silent.mp3", silent);
        AudioCacheLimits limits = testLimits();
        limits.responseTimeout = 300ms;
        AudioDiskCache cache(root(), clock_.fn(), limits);

        // Turns a warning that mentions the audio cache into a failure of this test. It has to be
        // set before the download: a server that does not answer is dropped silently, unlike a
        // body that stalls.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("audio cache")));
        download(cache, QStringLiteral("demo@guest/1"), streamAt(server_->url(QStringLiteral("/silent.mp3"))));
        QCOMPARE(filesBelow(root()), QStringList());
    }

    // Here the answer begins but its body stops coming, so the idle limit applies and not the
    // response time-out. This case is worth a warning, and the part received so far has to be
    // deleted.
    void stalledBodyIsLoggedAndLeavesNothing()
    {
        HttpTestResponse stalling = HttpTestResponse::ok(audioBytes(1000), "audio/mpeg");
        stalling.chunkSize = 100;
        stalling.chunkDelayMs = 60000;  // far beyond the idle limit, however slow the machine
        server_->route("/stalling.mp3", stalling);
        AudioCacheLimits limits = testLimits();
        limits.idleTimeout = 300ms;
        AudioDiskCache cache(root(), clock_.fn(), limits);

        // The expected text contains the limit set above, 300 ms written as 0.3 s, so the two
        // change together. QtTest also fails the test when the announced message does not appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^audio cache: No data for 0.3 s")));
        download(cache, QStringLiteral("demo@guest/1"), streamAt(server_->url(QStringLiteral("/stalling.mp3"))));
        QCOMPARE(filesBelow(root()), QStringList());
    }

    // A prefix is compared as plain text and not by parts of the key, so demo@guest/1 also takes
    // demo@guest/10. The source prefix demo@ covers both of its namespaces, while the one ending
    // in a slash spares demo@acct. The remaining keys are listed in sorted order, as the test
    // compares them.
    void invalidateDeletesByPrefix_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("remaining");
        QTest::newRow("whole key drops longer keys too")
            << "demo@guest/1" << QStringList{"demo@acct/3", "demo@guest/2", "other@guest/4"};
        QTest::newRow("source") << "demo@" << QStringList{"other@guest/4"};
        QTest::newRow("namespace folder") << "demo@guest/" << QStringList{"demo@acct/3", "other@guest/4"};
    }

    void invalidateDeletesByPrefix()
    {
        QFETCH(QString, prefix);
        QFETCH(QStringList, remaining);
        server_->route("/a.mp3", HttpTestResponse::ok(audioBytes(300), "audio/mpeg"));
        AudioDiskCache cache(root(), clock_.fn(), testLimits());
        const QStringList keys = {"demo@guest/1", "demo@guest/10", "demo@guest/2", "demo@acct/3", "other@guest/4"};
        for (const QString& key : keys) download(cache, key, streamAt(server_->url(QStringLiteral("/a.mp3"))));
        QCOMPARE(filesBelow(root()).size(), 2 * keys.size());

        cache.invalidate(prefix);
        // There is no task to wait for here, so the test polls the folder until two files are left
        // for each remaining key. In the source row that means from ten files down to two.
        QTRY_COMPARE_WITH_TIMEOUT(filesBelow(root()).size(), 2 * remaining.size(), kEventTimeoutMs);
        QStringList found;
        // The number of files does not tell which entries survived, so each key is looked up as
        // well.
        for (const QString& key : keys) {
            if (waitTask(cache.get(key))) found.append(key);
        }
        // The keys above have demo@guest before demo@acct, so what was found needs sorting before
        // the comparison.
        found.sort();
        QCOMPARE(found, remaining);
    }

    // The position in the list is the number in the key. Four files of 1000 bytes exceed the limit
    // of 3000, and trimming goes on down to 90 percent, 2700. In the first row entry 1 (400 s)
    // goes first, but 3000 bytes are still too many, so entry 0 (300 s) follows. In the second row
    // just entry 0 is old enough to go, and the other three stay although they exceed the target.
    void trimDropsTheLeastRecentlyPlayedDownToNinetyPercent_data()
    {
        QTest::addColumn<QList<int>>("agesInSeconds");
        QTest::addColumn<QList<int>>("kept");
        QTest::newRow("oldest first, down to 90 %") << QList<int>{300, 400, 100, 200} << QList<int>{2, 3};
        QTest::newRow("audio played within a minute stays") << QList<int>{400, 30, 20, 10} << QList<int>{1, 2, 3};
    }

    void trimDropsTheLeastRecentlyPlayedDownToNinetyPercent()
    {
        QFETCH(QList<int>, agesInSeconds);
        QFETCH(QList<int>, kept);
        server_->route("/a.mp3", HttpTestResponse::ok(audioBytes(1000), "audio/mpeg"));
        AudioCacheLimits limits = testLimits();
        limits.maxBytes = 3000;
        AudioDiskCache cache(root(), clock_.fn(), limits);
        const auto keyOf = [](int i) { return QStringLiteral("demo@guest/%1").arg(i); };
        for (int i = 0; i < agesInSeconds.size(); ++i) {
            download(cache, keyOf(i), streamAt(server_->url(QStringLiteral("/a.mp3"))));
            // The audio file's modification time tells when it was last played. The downloads have
            // all just been written, so the ages have to be set by hand.
            setModified(cache.stemPath(keyOf(i)) + QStringLiteral(".mp3"), clock_.now.addSecs(-agesInSeconds[i]));
        }
        // The entries already exceed the limit, yet all are still there: the trim delay of one
        // hour keeps the cache from trimming before the call below.
        QCOMPARE(filesBelow(root()).size(), 2 * agesInSeconds.size());

        waitTask(cache.trim());

        QList<int> remaining;
        for (int i = 0; i < agesInSeconds.size(); ++i) {
            // An entry counts as kept only with both of its files; the file count at the end then
            // reveals any half that was left over.
            if (QFile::exists(cache.metaPath(keyOf(i))) &&
                QFile::exists(cache.stemPath(keyOf(i)) + QStringLiteral(".mp3")))
                remaining.append(i);
        }
        QCOMPARE(remaining, kept);
        QCOMPARE(filesBelow(root()).size(), 2 * kept.size());
    }

    // Fills one namespace folder by hand with a sample of each state a file can be in, then trims
    // once. No size limit is set here, so the condition and age of each file decide and not the
    // total.
    void trimRemovesLeftoversBrokenAndExpiredEntries()
    {
        AudioDiskCache cache(root(), clock_.fn(), testLimits());
        const QDateTime now = clock_.now;
        const QString folder = root() + QStringLiteral("/demo@guest");
        // The key k matches none of the file names, and good.json survives all the same: trimming
        // goes by the file and time fields and does not compare the key with the place.
        const auto sidecar = [](const QString& file, const QDateTime& at) {
            return "{\"v\":1,\"key\":\"k\",\"at\":" + QByteArray::number(at.toMSecsSinceEpoch()) + ",\"file\":\"" +
                   file.toUtf8() + "\"}";
        };
        // The age given here is the file's modification time, which is separate from the download
        // time inside a sidecar.
        const auto place = [&](const QString& name, const QByteArray& bytes, int ageSeconds) {
            writeBytes(folder + QLatin1Char('/') + name, bytes);
            setModified(folder + QLatin1Char('/') + name, now.addSecs(-ageSeconds));
        };
        place(QStringLiteral("good.mp3"), audioBytes(100), 600);
        place(QStringLiteral("good.json"), sidecar(QStringLiteral("good.mp3"), now.addDays(-29)), 600);
        // The sidecar's time of 31 days ago decides; that both files were changed ten seconds ago
        // does not save them.
        place(QStringLiteral("expired.mp3"), audioBytes(100), 10);
        place(QStringLiteral("expired.json"), sidecar(QStringLiteral("expired.mp3"), now.addDays(-31)), 10);
        // Empty audio and its sidecar both go, and so does a sidecar whose audio is absent.
        place(QStringLiteral("empty.mp3"), QByteArray(), 600);
        place(QStringLiteral("empty.json"), sidecar(QStringLiteral("empty.mp3"), now), 600);
        place(QStringLiteral("noaudio.json"), sidecar(QStringLiteral("noaudio.mp3"), now), 600);
        // Trimming deletes an unreadable sidecar, whereas a lookup leaves such a file alone.
        place(QStringLiteral("broken.json"), "{\"v\":1,", 600);
        place(QStringLiteral("nofile.json"), "{\"v\":1,\"key\":\"k\",\"at\":1}", 600);
        // Audio without a sidecar is deleted at an age of two minutes but kept at ten seconds.
        place(QStringLiteral("orphan-old.mp3"), audioBytes(100), 120);
        place(QStringLiteral("orphan-young.mp3"), audioBytes(100), 10);
        // Temporary files are given more time: two hours is old enough to be deleted, ten minutes
        // is not.
        place(QStringLiteral("x.mp3.3.tmp"), audioBytes(100), 7200);
        place(QStringLiteral("y.mp3.4.tmp"), audioBytes(100), 600);
        // Times no date can hold: neither expired nor valid, so nothing of them is deleted.
        const auto outOfRange = [](const QString& file, const char* at) {
            return "{\"v\":1,\"key\":\"k\",\"at\":" + QByteArray(at) + ",\"file\":\"" + file.toUtf8() + "\"}";
        };
        place(QStringLiteral("future.mp3"), audioBytes(100), 600);
        place(QStringLiteral("future.json"), outOfRange(QStringLiteral("future.mp3"), "9000000000000000"), 600);
        place(QStringLiteral("past.mp3"), audioBytes(100), 600);
        place(QStringLiteral("past.json"), outOfRange(QStringLiteral("past.mp3"), "-9000000000000000"), 600);

        waitTask(cache.trim());

        QCOMPARE(filesBelow(root()),
                 (QStringList{"demo@guest/future.json", "demo@guest/future.mp3", "demo@guest/good.json",
                              "demo@guest/good.mp3", "demo@guest/orphan-young.mp3", "demo@guest/past.json",
                              "demo@guest/past.mp3", "demo@guest/y.mp3.4.tmp"}));
        const auto sizeOf = [&](const char* name) { return QFileInfo(folder + QLatin1Char('/') + name).size(); };
        // Four audio files of 100 bytes are left: future, good, past and the young orphan, which
        // counts although it has no sidecar. The three sidecars are measured on disk because their
        // length depends on the time written into them.
        QCOMPARE(waitTask(cache.size()),  // the .tmp is not counted
                 sizeOf("good.json") + sizeOf("future.json") + sizeOf("past.json") + 4 * 100);
    }
};

// Starts the tests with a QCoreApplication, which supplies the event loop that network and timers
// need but no display. The class is defined in this source file, so the generated meta-object code
// has to be included after it.
QTEST_GUILESS_MAIN(TestAudioCache)
#include "tst_audio_cache.moc"
