// A plug-in's stream played with the real engine from a server of this
// process, opened directly and through the stream gate (which checks every
// request the stream makes against the plug-in's network permission). Prints,
// for each way, the median of the rounds: from the open to the first
// position past 0 (play to sound), from a seek to 20 s to the position
// there, and from a seek to 1 s before the end to the end.
// Usage: bench_stream_gate [rounds]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "bench_args.h"
#include "music/mpv_player.h"
#include "music/player.h"
#include "net/hop_check.h"
#include "net/stream_gate.h"
#include "plugin/network_permission.h"
#include "support/http_test_server.h"
#include "support/tagged_audio.h"

namespace {

using Duration = AudioBackend::Duration;
constexpr double kTrackSeconds = 30.0;

struct Round {
    double toSound = 0;
    double seek = 0;
    double toEnd = 0;
};

// Runs the event loop until `done` holds; false after 20 s.
bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 20000) return false;
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

std::optional<Round> play(const QString& url, net::StreamGate* gate, const net::ReachPtr& permission)
{
    AudioEngineOptions options;
    if (gate) {
        options.streamProxy = [gate, permission](const AudioStream&) {
            return gate->admit(net::HopCheck({permission}));
        };
    }
    AudioEngine engine(options);
    Duration position{0};
    bool ended = false;
    engine.onPosition = [&](Duration at) { position = at; };
    engine.onComplete = [&] { ended = true; };
    AudioStream stream;
    stream.url = url;
    stream.headers = {{QStringLiteral("Authorization"), QStringLiteral("Bearer token")}};

    Round round;
    QElapsedTimer clock;
    clock.start();
    auto opening = engine.open(stream, true, std::nullopt);
    if (!waitFor([&] { return position > Duration{0}; })) return std::nullopt;
    round.toSound = double(clock.nsecsElapsed()) / 1e6;

    const Duration target = std::chrono::seconds(20);
    clock.restart();
    auto seeking = engine.seek(target);
    // The seek reports its target at once; the engine's own next tick past
    // it says playback is there.
    position = Duration{0};
    if (!waitFor([&] { return position > target; })) return std::nullopt;
    round.seek = double(clock.nsecsElapsed()) / 1e6;

    clock.restart();
    auto nearEnd = engine.seek(std::chrono::seconds(int(kTrackSeconds) - 1));
    if (!waitFor([&] { return ended; })) return std::nullopt;
    round.toEnd = double(clock.nsecsElapsed()) / 1e6;
    auto disposing = engine.dispose();
    return round;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const long rounds = bench::counts(argc, argv, "bench_stream_gate [rounds]", {5}).front();
    QCoreApplication app(argc, argv);
    MpvPlayer::prepareProcess();
    qputenv("MELVANTO_AUDIO_OUTPUT", "null");
    qunsetenv("http_proxy");

    const QByteArray audio = fixture::silentMp3(int(kTrackSeconds * 1000));
    HttpTestServer server(QHostAddress(QStringLiteral("127.0.0.2")));
    server.setHandler(
        [&audio](const HttpTestRequest& request) { return HttpTestResponse::ranged(request, audio, "audio/mpeg"); });
    const QString url = server.url(QStringLiteral("/track.mp3"));
    plugin::PluginManifest manifest;
    manifest.network = {QStringLiteral("127.0.0.2")};
    const net::ReachPtr permission =
        std::make_shared<const plugin::NetworkPermission>(manifest, false, QMap<QString, QString>{});
    net::StreamGate gate;

    std::printf("%ld rounds of a %.0f s MP3 stream from 127.0.0.2, medians in ms:\n", rounds, kTrackSeconds);
    std::printf("%-10s %14s %14s %14s\n", "way", "play to sound", "seek to 20 s", "last 1 s");
    for (net::StreamGate* way : {static_cast<net::StreamGate*>(nullptr), &gate}) {
        std::vector<double> toSound, seek, toEnd;
        for (long i = 0; i < rounds; ++i) {
            const std::optional<Round> round = play(url, way, permission);
            if (!round) {
                std::fprintf(stderr, "a round did not finish\n");
                return 1;
            }
            toSound.push_back(round->toSound);
            seek.push_back(round->seek);
            toEnd.push_back(round->toEnd);
        }
        std::printf("%-10s %14.1f %14.1f %14.1f\n", way ? "gate" : "direct", median(toSound), median(seek),
                    median(toEnd));
    }
    return 0;
}
