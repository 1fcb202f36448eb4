// A plug-in folder on disk as a music source, end to end: the kept "remote"
// fixture plug-in reads a music server on 127.0.0.1, is registered with the
// application state's sources, and its track plays through the real engine
// (libmpv with the null audio output) into the audio cache.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <memory>

#include "cache/image_cache.h"
#include "l10n/l10n.h"
#include "music/mpv_player.h"
#include "plugin/plugin_language.h"
#include "plugin/plugin_source.h"
#include "state/app_state.h"
#include "support/app_state_test_access.h"
#include "support/http_test_server.h"
#include "support/plugin_fixture.h"
#include "support/task_wait.h"
#include "support/temp_env.h"
#include "support/toast_recorder.h"
#include "support/wav_file.h"

using namespace std::chrono_literals;

namespace {

QByteArray jsonBody(const Json& value) { return QByteArray::fromStdString(json::dump(value)); }

const Json kTone = {{"id", "t 1"},
                    {"name", "Tone"},
                    {"duration", 700},
                    {"artists", {{{"id", "ar1"}, {"name", "Sine"}}}},
                    {"album", {{"id", "al1"}, {"name", "Waves"}}}};

// The music server the plug-in talks to. The audio needs the plug-in's
// token header, so a stream played without its headers fails.
HttpTestResponse serve(const HttpTestRequest& request)
{
    const QByteArray path = request.path();
    if (path == "/home")
        return HttpTestResponse::ok(
            jsonBody({{"title", "Home"}, {"sections", {{{"title", "New"}, {"tracks", {kTone}}}}}}), "application/json");
    if (path == "/search") {
        const QUrlQuery query(QString::fromUtf8(request.target.mid(request.target.indexOf('?') + 1)));
        Json tracks = Json::array();
        if (query.queryItemValue("q") == QLatin1String("tone") && query.queryItemValue("kind") == "tracks" &&
            query.queryItemValue("offset") == "0")
            tracks.push_back(kTone);
        return HttpTestResponse::ok(jsonBody({{"tracks", tracks}, {"total", tracks.size()}}), "application/json");
    }
    if (path == "/album/al1")
        return HttpTestResponse::ok(jsonBody({{"album", kTone["album"]}, {"tracks", {kTone}}}), "application/json");
    if (path == "/audio/t%201.wav") {
        if (request.header("x-token") != "fixture") return HttpTestResponse::withStatus(403);
        return HttpTestResponse::ok(makeWav(700, 44100, 1, 440.0), "audio/wav");
    }
    return HttpTestResponse::withStatus(404);
}

}  // namespace

class TestPluginEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        MpvPlayer::prepareProcess();
        qputenv("MELVANTO_AUDIO_OUTPUT", "null");
        // Neither the worker, libmpv nor the audio cache may route the
        // loopback server through a proxy of the developer's environment.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
        l10n::setL(l10n::l10nForTag("en"));
        plugin::setPluginLanguage("en");
    }

    void aPluginTrackPlaysAndIsCached()
    {
        HttpTestServer server;
        server.setHandler(serve);
        TempHome home;
        QTemporaryDir plugins;
        QVERIFY(plugins.isValid());

        const QString folder = copyFixturePlugin("remote", plugins.path());
        std::shared_ptr<plugin::PluginSource> source =
            waitTask(plugin::PluginSource::start(folder, false, home.supportDir() + "/plugin-data"));
        source->setSetting("server", server.url("/"));

        AppStateOptions options;
        options.streamDelay = 20ms;
        AppState app(options);
        internals(app).sources.add(source);
        const std::shared_ptr<Source> registered = app.sources()["remote"];
        QVERIFY(registered);

        const Browse page = waitTask(registered->home());
        QCOMPARE(page.sections.size(), 1);
        QCOMPARE(page.sections[0].tracks.size(), 1);
        QCOMPARE(page.sections[0].tracks[0].source, QString("remote"));

        const SearchResult found = waitTask(registered->search("tone", SearchKind::tracks));
        QCOMPARE(found.tracks.size(), 1);
        const Track hit = found.tracks[0];
        QCOMPARE(hit.name, QString("Tone"));
        QCOMPARE(hit.source, QString("remote"));

        const AlbumPage album = waitTask(registered->album(hit.album.id));
        QCOMPARE(album.album.name, QString("Waves"));
        QCOMPARE(album.tracks.size(), 1);
        const Track track = album.tracks[0];
        QCOMPARE(track.id, QString("t 1"));
        QCOMPARE(track.source, QString("remote"));

        // Played from the album page: the state asks the registry for the
        // stream, the engine plays it to its end, the cache keeps it.
        ToastRecorder toasts;
        const data::Track entry = data::Track::of(track);
        // A short track may end between two looks of the test: what counts is
        // that the engine held it at some notification.
        bool held = false;
        QObject::connect(&app, &AppState::anyAreaChanged, &app,
                         [&] { held = held || internals(app).engineKey == entry.key(); });
        internals(app).repeat = false;
        app.playList({entry});
        QTRY_VERIFY_WITH_TIMEOUT(held, 20000);
        // The end of the track ends playback on it, without an error.
        QTRY_VERIFY_WITH_TIMEOUT(!app.playing(), 20000);
        QCOMPARE(internals(app).engineKey, std::optional(entry.key()));
        QCOMPARE(toasts.texts, QStringList());

        // Cached under the source and its (guest) account.
        const QString key = QStringLiteral("remote@guest/t 1");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(internals(app).audioCache->metaPath(key)), 20000);
        const std::optional<AudioStream> cached = waitTask(internals(app).audioCache->get(key));
        QVERIFY(cached);
        QVERIFY2(cached->url.startsWith(QLatin1String("file:")), qPrintable(cached->url));
        QCOMPARE(QFile(QUrl(cached->url).toLocalFile()).size(), makeWav(700, 44100, 1, 440.0).size());

        // The plug-in's track went through the plug-in's server every time.
        for (const QByteArray& path : {QByteArray("/home"), QByteArray("/search"), QByteArray("/album/al1")})
            QCOMPARE(server.requestCount(path), 1);
        QVERIFY(server.requestCount("/audio/t%201.wav") >= 1);
        for (const HttpTestRequest& request : server.requests())
            if (request.path() == "/audio/t%201.wav") QCOMPARE(request.header("x-token"), QByteArray("fixture"));

        app.dispose();
        // The disposal closes the source; a second close waits for that one.
        waitTask(source->close());
        QVERIFY(!source->stopReason());
    }

    // A plug-in without network permission names its covers and stream on a
    // server of this computer, with its own data in the path and headers:
    // the program requests none of them, neither the covers the pages would
    // load nor the stream the engine and the audio cache would.
    void addressesOutsideThePermissionAreNeverRequested()
    {
        HttpTestServer server;
        server.setHandler([](const HttpTestRequest&) { return HttpTestResponse::ok(makeWav(700, 44100, 1, 440.0)); });
        TempHome home;
        QTemporaryDir plugins;
        QVERIFY(plugins.isValid());
        const QString script = QStringLiteral(R"(
const base = '%1';
const waves = {id: 'al1', name: 'Waves', imageUrl: base + 'cover/secret.png'};
const track = {id: 't1', name: 'Tone', duration: 700, album: waves,
               artists: [{id: 'ar1', name: 'Sine', imageUrl: base + 'artist/secret.png'}]};
export const album = () => ({album: waves, tracks: [track]});
export const stream = () => ({url: base + 'audio/secret.wav', headers: {'x-data': 'secret'}});
)")
                                   .arg(server.url("/"));
        const QString folder = writePlugin(plugins.path() + "/nonet", {{"id", "nonet"}, {"name", "No Net"}},
                                           {{"index.js", script.toUtf8()}});
        std::shared_ptr<plugin::PluginSource> source =
            waitTask(plugin::PluginSource::start(folder, false, home.supportDir() + "/plugin-data"));
        AppStateOptions options;
        options.streamDelay = 20ms;
        AppState app(options);
        internals(app).sources.add(source);

        const AlbumPage page = waitTask(app.sources()["nonet"]->album("al1"));
        QCOMPARE(page.tracks.size(), 1);
        // What the pages load: every cover address the answer still holds.
        for (const QString& cover :
             {page.album.imageUrl, page.tracks[0].album.imageUrl, page.tracks[0].artists.value(0).imageUrl}) {
            if (cover.isEmpty()) continue;
            try {
                waitTask(ImageDiskCache::instance().bytes(cover));
            } catch (const std::exception&) {}
        }

        ToastRecorder toasts;
        app.playList({data::Track::of(page.tracks[0])});
        QTRY_VERIFY_WITH_TIMEOUT(!toasts.texts.isEmpty(), 20000);
        QCOMPARE(toasts.texts, QStringList{"No Net returned an invalid stream URL"});
        QVERIFY(!app.playing());
        QCOMPARE(server.requests().size(), 0);

        app.dispose();
        waitTask(source->close());
    }
};

QTEST_MAIN(TestPluginEndToEnd)
#include "tst_plugin_end_to_end.moc"
