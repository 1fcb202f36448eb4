#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "music/audio_backend.h"
#include "music/player_error.h"
#include "support/gate.h"

// An audio engine that plays nothing: it records what the application asked
// of it, and the test reports position, completion and errors through it.
// Like the real engine it reports the latest open's stream loaded just before
// that open completes, unless the test reported it earlier (loadAndEnd).
class EngineDouble : public AudioBackend {
public:
    struct Open {
        AudioStream stream;
        bool play = false;
        std::optional<Duration> start;
    };

    // What was asked, in order: "open <url>", "play", "pause", "stop",
    // "seek <ms>", "volume <level>", "dispose".
    QStringList calls;
    QList<Open> opens;
    // Non-empty: open() fails with this text.
    QString openFailure;
    // Closed: open() and seek() wait until the test releases them.
    Gate openGate;
    Gate seekGate;

    // Reports the stream of the latest open loaded and at its end in one
    // pass, while that open still waits at the open gate: what libmpv does
    // for a stream opened near its end, before the open's waiter resumes.
    void loadAndEnd()
    {
        loadedEarly_ = opened_;
        if (onLoaded) onLoaded();
        reportCompletion();
    }

    QCoro::Task<void> open(AudioStream stream, bool play, std::optional<Duration> start) override;
    QCoro::Task<void> play() override;
    QCoro::Task<void> pause() override;
    QCoro::Task<void> stop() override;
    QCoro::Task<void> seek(Duration position) override;
    QCoro::Task<void> setVolume(double level) override;
    QCoro::Task<void> dispose() override;
    void setPositionShown(bool shown) override { positionShown = shown; }
    // Whether a view shows the position, as last told.
    bool positionShown = true;

    // The calls that begin with the word, such as "open".
    QStringList callsOf(const QString& word) const
    {
        QStringList found;
        for (const QString& call : calls)
            if (call == word || call.startsWith(word + u' ')) found << call;
        return found;
    }

    void reportPosition(Duration position)
    {
        if (onPosition) onPosition(position);
    }
    void reportCompletion()
    {
        if (onComplete) onComplete();
    }
    void reportError(const QString& message)
    {
        if (onError) onError(message);
    }

private:
    int opened_ = 0;
    int loadedEarly_ = 0;
};

// The options' engine factory hands its engine here, so the test can reach it.
struct EngineSlot {
    EngineDouble* engine = nullptr;
    int made = 0;
    // Non-empty: no engine can be made (PlayerError with this text), as
    // without libmpv.
    QString unavailable;
    std::function<std::unique_ptr<AudioBackend>()> factory()
    {
        return [this]() -> std::unique_ptr<AudioBackend> {
            if (!unavailable.isEmpty()) throw PlayerError(unavailable);
            auto made = std::make_unique<EngineDouble>();
            engine = made.get();
            ++this->made;
            return made;
        };
    }
};
