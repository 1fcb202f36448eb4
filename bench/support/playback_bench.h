// What the benchmarks that play a tone through the real engine share: a
// source that streams one local file with the lyrics it is given, waits that
// keep the event loop running, and CPU clocks.
#pragma once

#include <QEvent>
#include <QHash>
#include <QObject>
#include <QString>
#include <ctime>
#include <functional>

#include "music/source.h"

class AppState;

namespace bench {

class ToneSource : public Source {
public:
    ToneSource(QString file, Lyrics lyrics);
    SourceInfo info() const override;
    QSet<QString> ops() const override;
    QCoro::Task<Browse> home() override;
    QCoro::Task<SearchResult> search(QString, SearchKind, qint64) override;
    QCoro::Task<SearchResult> library(SearchKind, qint64) override;
    QCoro::Task<AlbumPage> album(QString) override;
    QCoro::Task<ArtistPage> artist(QString) override;
    QCoro::Task<Lyrics> lyrics(QString) override;
    QCoro::Task<AudioStream> stream(QString) override;

private:
    QString file_;
    Lyrics lyrics_;
};

// Writes a 220 Hz tone of `seconds` to `path`, has `app` stream it from a
// ToneSource with `lyrics` and starts playing it as a track called `name`.
// False when the file cannot be written.
bool playTone(AppState& app, const QString& path, int seconds, int sampleRate, Lyrics lyrics, const QString& name);

// Timed lyric lines spread over a track of `trackSeconds`, every other one
// with a translation line.
Lyrics timedLyrics(int trackSeconds, int lines);

// A headless run whose settings and caches live in `home`: the offscreen
// platform and the silent audio output unless the caller chose others. Call
// before the QApplication is made.
void prepareHeadlessRun(const QString& home);

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    QHash<QObject*, int> counts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++counts[watched];
        return false;
    }
};

// Runs the event loop for `ms` milliseconds.
void waitMs(int ms);
// Runs the event loop until `done` holds; false after `ms` milliseconds.
bool waitFor(const std::function<bool()>& done, int ms);
// Seconds of CPU time on `clock` (the process's by default).
double cpuSeconds(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID);

}  // namespace bench
