#include "music/player.h"

#include <QCoroFuture>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <thread>

#include "core/file_names.h"
#include "music/mpv_player.h"
#include "music/player_error.h"

namespace {

const char* const kAudioOutputVariable = "MELVANTO_AUDIO_OUTPUT";
const QByteArray kLogLevel = QByteArrayLiteral("error");
const QByteArray kProductName = QByteArrayLiteral("Melvanto");
const QByteArray kBufferBytes = QByteArrayLiteral("33554432");  // 32 MiB
const QByteArrayList kProtocolWhitelist = {"udp", "rtp", "tcp", "tls", "data", "file", "http", "https", "crypto"};
// How often the position is read while no view shows it.
constexpr std::chrono::milliseconds kUnshownPositionEvery{1000};

QCoro::Task<void> finished() { co_return; }

QCoro::Task<void> inOrder(std::optional<QCoro::Task<void>> first, QCoro::Task<void> second)
{
    if (first) co_await std::move(*first);
    co_await std::move(second);
}

const QString kEngineClosed = QStringLiteral("the audio engine is closed");

// The libmpv settings every engine starts with.
QList<MpvPlayer::Option> playerOptions(const QString& cacheDir)
{
    const QByteArray lavfOptions = "seg_max_retry=5,strict=experimental,allowed_extensions=ALL,protocol_whitelist=[" +
                                   kProtocolWhitelist.join(',') + "]";
    QList<MpvPlayer::Option> options = {
        {"idle", "yes"},
        {"pause", "yes"},
        {"keep-open", "yes"},
        {"audio-display", "no"},
        {"network-timeout", "5"},
        {"scale", "bilinear"},
        {"dscale", "bilinear"},
        {"dither", "no"},
        {"cache", "yes"},
        {"cache-on-disk", "yes"},
        {"hr-seek", "yes"},
        {"hr-seek-framedrop", "no"},
        {"correct-downscaling", "no"},
        {"linear-downscaling", "no"},
        {"sigmoid-upscaling", "no"},
        {"hdr-compute-peak", "no"},
        {"subs-fallback", "yes"},
        {"subs-with-matching-audio", "yes"},
        {"osc", "no"},
        {"osd-level", "0"},
        {"title", kProductName},
        {"demuxer-max-bytes", kBufferBytes},
        {"demuxer-max-back-bytes", kBufferBytes},
        {"vo", "null"},
        {"demuxer-lavf-o", lavfOptions},
        {"sub-ass", "no"},
        {"sub-visibility", "no"},
        {"secondary-sub-visibility", "no"},
        // libmpv tells the end of a track once it has decoded the last of it,
        // while the output still holds some tenths of a second to be heard:
        // at the end it plays them out rather than pausing, and the next
        // track follows them (AudioEngine::stop).
        {"keep-open-pause", "no"},
        // Only the stream asked for is opened: no subtitle (a .lrc beside a
        // track is one to libmpv, and a big one takes minutes to read), no
        // external audio, no cover image file, and no subtitle track chosen.
        {"autoload-files", "no"},
        {"sub-auto", "no"},
        {"audio-file-auto", "no"},
        {"cover-art-auto", "no"},
        {"sid", "no"},
        {"secondary-sid", "no"},
        // PulseAudio takes the sound in larger portions, so libmpv's threads
        // and the sound server's wake a few times a second rather than some
        // sixty; what they hold then is still played out well within the time
        // a finished track is given to sound out (MpvPlayer::release). The
        // null output keeps its own portions: one larger than the fifth of a
        // second it holds is never played, and at 8 kHz that is 1,600 samples.
        {"audio-buffer", "0.1"},
        {"pulse-buffer", "400"},
    };
    if (!cacheDir.isEmpty()) options.append({"cache-dir", QFile::encodeName(cacheDir)});
    return options;
}

// A callback must not throw into libmpv's event handling.
template <typename Callback, typename... Args>
void report(const Callback& callback, Args&&... args)
{
    if (!callback) return;
    const Callback copy = callback;  // the callback may replace itself
    try {
        copy(std::forward<Args>(args)...);
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("player: ") + errorText(error);
    }
}

// How libmpv is set up for an engine with these options.
MpvPlayer::Setup engineSetup(const AudioEngineOptions& options)
{
    MpvPlayer::Setup setup;
    // No video decoding, never hand a stream that fails to open to an
    // external downloader program, and none of libmpv's own scripts (its
    // statistics overlay, console and profile switcher): each would run a Lua
    // thread of its own for a player that shows none of them.
    setup.creationOptions = {{"vid", "no"},
                             {"ytdl", "no"},
                             {"load-scripts", "no"},
                             {"load-stats-overlay", "no"},
                             {"load-osd-console", "no"},
                             {"load-auto-profiles", "no"}};
    const QString audioOutput =
        options.audioOutput.isEmpty() ? qEnvironmentVariable(kAudioOutputVariable) : options.audioOutput;
    if (!audioOutput.isEmpty()) setup.creationOptions.append({"ao", audioOutput.toUtf8()});
    // Without a folder libmpv cannot make its cache file and says so twice for every file.
    if (!options.cacheDir.isEmpty()) QDir().mkpath(options.cacheDir);
    setup.options = playerOptions(options.cacheDir);
    setup.logLevel = kLogLevel;
    return setup;
}

}  // namespace

AudioEngine::AudioEngine(const AudioEngineOptions& options)
    : AudioEngine(options, std::make_unique<MpvPlayer>(engineSetup(options)))
{}

QCoro::Task<std::unique_ptr<AudioEngine>> AudioEngine::start(AudioEngineOptions options)
{
    struct Started {
        std::optional<MpvPlayer::Handle> handle;
        QString error;
    };
    QPromise<std::shared_ptr<Started>> promise;
    QFuture<std::shared_ptr<Started>> future = promise.future();
    promise.start();
    std::thread([promise = std::move(promise), setup = engineSetup(options)]() mutable {
        auto started = std::make_shared<Started>();
        try {
            started->handle = MpvPlayer::start(setup);
        } catch (const PlayerError& error) {
            started->error = error.message();
        }
        promise.addResult(std::move(started));
        promise.finish();
    }).detach();
    const std::shared_ptr<Started> started = co_await future;
    if (!started->handle) throw PlayerError(started->error);
    co_return std::unique_ptr<AudioEngine>(
        new AudioEngine(options, std::make_unique<MpvPlayer>(std::move(*started->handle))));
}

AudioEngine::AudioEngine(const AudioEngineOptions& options, std::unique_ptr<MpvPlayer> mpv)
    : player_(std::move(mpv)), streamProxy_(options.streamProxy)
{
    MpvPlayer* player = player_.get();
    subs_ << QObject::connect(player, &MpvPlayer::loaded, [this] { handleLoaded(); });
    subs_ << QObject::connect(player, &MpvPlayer::positionChanged, [this](double seconds) { handlePosition(seconds); });
    subs_ << QObject::connect(player, &MpvPlayer::seekRefused, [this] {
        // The track stays where it was, before or after the place asked for.
        asked_ = Duration{0};
        lastPosition_ = Duration{0};
    });
    subs_ << QObject::connect(player, &MpvPlayer::eofReachedChanged,
                              [this](bool reached) { handleEofReached(reached); });
    subs_ << QObject::connect(player, &MpvPlayer::logMessage,
                              [this](const QByteArray& prefix, const QByteArray& level, const QString& text) {
                                  handleLog(prefix, level, text);
                              });

    if (!options.httpProxy.isEmpty()) player->setPropertyNow("http-proxy", options.httpProxy);
    // libmpv's HTTP layer goes straight to the hosts this lists, around any
    // proxy; the program read it at start for its own clients.
    if (streamProxy_) qunsetenv("no_proxy");
}

AudioEngine::~AudioEngine()
{
    for (const auto& sub : std::exchange(subs_, {})) QObject::disconnect(sub);
}

QCoro::Task<void> AudioEngine::open(AudioStream stream, bool play, std::optional<Duration> start)
{
    if (!player_) return failedPlayerTask(kEngineClosed);
    MpvPlayer::FileSettings settings;
    for (auto it = stream.headers.cbegin(); it != stream.headers.cend(); ++it)
        settings.headerFields << it.key() + QStringLiteral(": ") + it.value();
    if (start) settings.startSeconds = double(start->count()) / 1e6;
    if (streamProxy_) {
        player_->setPropertyNow("http-proxy", streamProxy_(stream));
        settings.webEntriesOnly = true;
    }

    const QUrl url(stream.url);
    const QString target =
        url.isValid() && url.scheme() == QLatin1String("file") ? file_names::localFileOf(url) : stream.url;

    started_ = play;
    asked_ = start.value_or(Duration{0});
    lastPosition_ = Duration{0};
    atEnd_ = false;
    pauseAtEnd_ = false;
    return player_->load(target, std::move(settings), !play);
}

QCoro::Task<void> AudioEngine::play()
{
    if (!player_) return failedPlayerTask(kEngineClosed);
    started_ = true;
    // libmpv keeps a finished file open at its end; playing it again starts
    // over, which is reported at once. Until libmpv says it left the end, what
    // it tells of the position stays unreported: it may still tell the old end
    // position, and the rewind's may come before or after that news.
    std::optional<QCoro::Task<void>> rewind;
    pauseAtEnd_ = false;
    if (atEnd_) {
        rewind = player_->seek(0.0, false);
        atEnd_ = false;
        movedTo(Duration{0});
    }
    return inOrder(std::move(rewind), player_->setFlag(QByteArrayLiteral("pause"), false));
}

QCoro::Task<void> AudioEngine::pause()
{
    if (!player_) return failedPlayerTask(kEngineClosed);
    if (atEnd_ && started_) {
        // Nothing is left to play but what the output still holds, which a
        // pause would hold back: the pause waits for a seek.
        pauseAtEnd_ = true;
        return finished();
    }
    return player_->setFlag(QByteArrayLiteral("pause"), true);
}

QCoro::Task<void> AudioEngine::stop()
{
    if (!player_) return failedPlayerTask(kEngineClosed);
    const bool soundOut = atEnd_ && started_ && !pauseAtEnd_;
    started_ = false;
    asked_ = Duration{0};
    lastPosition_ = Duration{0};
    atEnd_ = false;
    pauseAtEnd_ = false;
    // A track played to its end sounds out what the output still holds; the
    // next one opened follows it without a gap.
    if (soundOut) {
        player_->release();
        return finished();
    }
    return player_->stop();
}

QCoro::Task<void> AudioEngine::seek(Duration position)
{
    if (!player_) return failedPlayerTask(kEngineClosed);
    // A seek the user asks for lands exactly where asked, not on the frame or
    // packet before it (a lyric line tapped must become the current one), and
    // the asked position is told at once. A track sought back from its end
    // plays on from there.
    std::optional<QCoro::Task<void>> paused;
    if (std::exchange(pauseAtEnd_, false)) paused = player_->setFlag(QByteArrayLiteral("pause"), true);
    QCoro::Task<void> landed = player_->seek(double(position.count()) / 1e6, true);
    atEnd_ = false;
    movedTo(position);
    return inOrder(std::move(paused), std::move(landed));
}

QCoro::Task<void> AudioEngine::setVolume(double level)
{
    if (!player_) return failedPlayerTask(kEngineClosed);
    return player_->setProperty(QByteArrayLiteral("volume"), mpvVolume(level));
}

QCoro::Task<void> AudioEngine::dispose()
{
    for (const auto& sub : std::exchange(subs_, {})) QObject::disconnect(sub);
    if (player_) {
        player_->dispose();
        // This may run inside one of the player's own signals.
        player_.release()->deleteLater();
    }
    return finished();
}

void AudioEngine::setPositionShown(bool shown)
{
    if (player_) player_->setPositionReadEvery(shown ? std::chrono::milliseconds{0} : kUnshownPositionEvery);
}

double AudioEngine::mpvVolume(double level)
{
    const double x = std::isnan(level) ? 0.0 : std::clamp(level, 0.0, 1.0);
    // From 0.1 up the level spans -40 dB..0 dB; below it a straight line
    // from silence meets that curve at 0.1.
    const double kneeGain = std::pow(10.0, -1.8);
    const double gain = x >= 0.1 ? std::pow(10.0, (1.0 - x) * -40.0 / 20.0) : x * 10.0 * kneeGain;
    const double clamped = std::clamp(gain, 0.0, 1.0);
    return clamped >= 1.0 ? 100.0 : 100.0 * std::cbrt(clamped);
}

std::optional<QString> AudioEngine::playbackError(QByteArrayView prefix, QByteArrayView level, const QString& text)
{
    if (level != "error") return std::nullopt;
    const bool playbackPart =
        prefix == "file" || prefix == "vd" || prefix == "ad" || prefix == "cplayer" || prefix == "stream";
    const bool connectionFailure = prefix == "ffmpeg" && text.startsWith(QLatin1String("tcp:"));
    if (!playbackPart && !connectionFailure) return std::nullopt;
    return text.trimmed();
}

void AudioEngine::handleLoaded()
{
    // The start asked for is where the file stands, even when libmpv tells
    // the beginning of the audio frame that holds it.
    if (asked_ > Duration{0}) reportPosition(asked_);
    report(onLoaded);
}

void AudioEngine::handlePosition(double seconds)
{
    if (!atEnd_) reportPosition(Duration{std::llround(seconds * 1e6)});
}

void AudioEngine::reportPosition(Duration position)
{
    if (position < asked_ || position <= lastPosition_) return;
    lastPosition_ = position;
    report(onPosition, position);
}

void AudioEngine::movedTo(Duration position)
{
    asked_ = position;
    if (position == lastPosition_) return;
    lastPosition_ = position;
    report(onPosition, position);
}

void AudioEngine::handleEofReached(bool reached)
{
    atEnd_ = reached;
    if (reached && started_) report(onComplete);
}

void AudioEngine::handleLog(const QByteArray& prefix, const QByteArray& level, const QString& text)
{
    if (const auto message = playbackError(prefix, level, text)) report(onError, *message);
}
