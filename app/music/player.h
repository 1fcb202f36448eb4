#pragma once

#include <QByteArrayView>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "music/audio_backend.h"

class MpvPlayer;

struct AudioEngineOptions {
    // "http://host:port" of the HTTP proxy libmpv goes through; empty for
    // direct connections.
    QString httpProxy;
    // libmpv's audio output ("null" plays silently in real time). Empty: the
    // environment variable MELVANTO_AUDIO_OUTPUT, else libmpv's own choice.
    QString audioOutput;
    // The proxy a stream is opened through, when every request it makes
    // (redirects, playlist entries, media segments) must pass a check there:
    // called for each stream opened, its answer replaces httpProxy. The
    // entries a stream expands into then open only when they are web
    // addresses, which go through the proxy too.
    std::function<QString(const AudioStream& stream)> streamProxy;
    // The folder where libmpv keeps what it buffers of a stream, in files it
    // removes as soon as it has made them; created when missing. Empty:
    // libmpv buffers in memory.
    QString cacheDir;
};

// The program's only audio output: plays one AudioStream at a time through
// libmpv, applies the volume curve and reports the load, position, completion
// and playback errors through the callbacks of AudioBackend.
//
// libmpv tells positions it has not played yet: after a paused seek the
// position less what it has buffered, and now and then a little back after a
// start or a seek. The engine tells the position asked for at once and from
// then on only positions that move forward from it.
//
// Create it on the main thread after MpvPlayer::prepareProcess(). The
// constructor throws PlayerError when libmpv cannot create a player.
class AudioEngine final : public AudioBackend {
public:
    explicit AudioEngine(const AudioEngineOptions& options = {});
    // Starts libmpv on a thread of its own (loading it and starting its
    // threads takes a tenth of a second or more, too long to hold the
    // window) and completes on the calling thread with the engine. Throws
    // PlayerError like the constructor.
    static QCoro::Task<std::unique_ptr<AudioEngine>> start(AudioEngineOptions options);
    ~AudioEngine() override;
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    QCoro::Task<void> open(AudioStream stream, bool play, std::optional<Duration> start) override;
    QCoro::Task<void> play() override;
    QCoro::Task<void> pause() override;
    QCoro::Task<void> stop() override;
    QCoro::Task<void> seek(Duration position) override;
    QCoro::Task<void> setVolume(double level) override;
    QCoro::Task<void> dispose() override;
    void setPositionShown(bool shown) override;

    // The volume curve: the user's level 0..1 to libmpv's volume in percent.
    static double mpvVolume(double level);
    // The text of a libmpv log message that reports a playback failure, or
    // none for messages that do not.
    static std::optional<QString> playbackError(QByteArrayView prefix, QByteArrayView level, const QString& text);

    // The player underneath, for diagnostics and tests; null after dispose().
    MpvPlayer* player() const { return player_.get(); }

private:
    AudioEngine(const AudioEngineOptions& options, std::unique_ptr<MpvPlayer> mpv);
    void handlePosition(double seconds);
    void handleLoaded();
    // Tells the position when it lies past the last one told and not before
    // the place asked for.
    void reportPosition(Duration position);
    // The track moves to `position` (a seek, a rewind): told at once, and
    // later positions must move forward from it.
    void movedTo(Duration position);
    void handleEofReached(bool reached);
    void handleLog(const QByteArray& prefix, const QByteArray& level, const QString& text);

    std::unique_ptr<MpvPlayer> player_;
    std::function<QString(const AudioStream& stream)> streamProxy_;
    QList<QMetaObject::Connection> subs_;
    // Completion counts only once playback was asked for on the open file.
    bool started_ = false;
    // The place asked for last (the start of the open file or the target
    // of a seek) and the last position told.
    Duration asked_{0};
    Duration lastPosition_{0};
    // The open file sits at its end: what libmpv still reports about the
    // position there comes after the completion and is not news.
    bool atEnd_ = false;
    // A pause asked at the end, where the output still sounds out: applied
    // before a seek, if one comes.
    bool pauseAtEnd_ = false;
};
