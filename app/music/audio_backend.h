#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

#include "music/models.h"

// What the queue needs of the audio output. AudioEngine is the real one over
// libmpv; tests of the queue put a double in its place.
//
// Every operation is started on the main thread and completes there. The
// callbacks are also called on the main thread; an unset callback drops its
// event.
class AudioBackend {
public:
    using Duration = std::chrono::microseconds;

    virtual ~AudioBackend() = default;

    // Plays `stream` in place of whatever was open. Completes once the file is
    // loaded (paused unless `play`), starting at `start` when given; throws
    // when it cannot be opened.
    virtual QCoro::Task<void> open(AudioStream stream, bool play, std::optional<Duration> start) = 0;
    // Resumes; a track that has reached its end starts again from 0.
    virtual QCoro::Task<void> play() = 0;
    virtual QCoro::Task<void> pause() = 0;
    // Stops playback and unloads the track.
    virtual QCoro::Task<void> stop() = 0;
    virtual QCoro::Task<void> seek(Duration position) = 0;
    // `level` is the user's volume, 0..1.
    virtual QCoro::Task<void> setVolume(double level) = 0;
    // Drops the callbacks and releases the output; nothing works afterwards.
    virtual QCoro::Task<void> dispose() = 0;
    // Whether a view shows the position (so by default): while none does,
    // onPosition may come only about once a second.
    virtual void setPositionShown(bool shown) { (void)shown; }

    // The stream of the latest open() has loaded: what is reported next
    // (positions, the end) is of that stream. Reported as soon as the
    // engine learns it, before the open's task completes for its waiter,
    // and in the same pass as anything the engine learns with it (a stream
    // opened near its end may load and end at once).
    std::function<void()> onLoaded;
    // The position of the open track, reported whenever it moves forward.
    // After open() and seek() it never goes back before the position asked
    // for, and otherwise never back at all.
    std::function<void(Duration position)> onPosition;
    // The track that was playing reached its end, once its sound has been
    // played out.
    std::function<void()> onComplete;
    // A playback failure, as a line of text.
    std::function<void(const QString& message)> onError;
};
