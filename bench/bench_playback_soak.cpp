// Starts the program's player (the application state over the real engine,
// libmpv with the null output) again and again on short generated tracks
// (0.5 to 3 s), each start from a remembered queue of two tracks at a random
// position (half of them within the last 0.35 s of the track), and drives it
// as a hurried user would: play, then a few of play, pause, seek and next at
// random delays, sometimes a seek right after play. Each run lasts until the
// queue has played out. Prints:
//   stuck   runs that ended playing with the position not moving for 3 s
//   lost    seeks that did not land: the track went on from elsewhere, or
//           ended sooner than it could have from the place asked
//   error   the worst distance of a shown position after a seek from where
//           playing could stand (the place asked, plus the time since while
//           playing)
//   failed  runs that showed a playback failure
// Usage: bench_playback_soak [runs, default 1000] [seed, default 1]
#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "bench_args.h"
#include "core/files.h"
#include "music/mpv_player.h"
#include "music/player.h"
#include "state/app_state.h"
#include "support/app_state_test_access.h"
#include "support/fixed_source.h"
#include "support/playback_bench.h"
#include "support/tagged_audio.h"
#include "support/toast_recorder.h"

namespace {

using bench::waitMs;

constexpr int kTracks = 24;
constexpr qint64 kStuckMs = 3000;
// A seek that has not landed this long after the engine could take it is lost.
constexpr qint64 kLandWithinMs = 2500;
// How far libmpv's own position may lie from the place asked and still count
// as there (it tells a paused position less what it has buffered).
constexpr double kLandedSlack = 0.25;
// libmpv tells the end of a track once it has decoded the last of it, while
// the output still holds up to this much of it to be heard: an end told that
// much sooner than playing from the place asked takes is no lost seek.
constexpr double kOutputLead = 0.6;
constexpr qint64 kRunLimitMs = 30'000;

struct GeneratedTrack {
    QString id;
    QString path;
    double seconds = 0;  // what libmpv plays
};

// A seek under watch: where it asked to go, on which queue entry, when.
struct WatchedSeek {
    double asked = 0;
    quint64 entry = 0;
    QElapsedTimer since;
    bool open = true;
};

struct Totals {
    int runs = 0;
    int stuck = 0;
    int failed = 0;
    int seeks = 0;
    int lost = 0;
    double worstErrorMs = 0;
};

class Soak {
public:
    Soak(const QString& folder, quint32 seed) : random_(seed)
    {
        for (int i = 0; i < kTracks; ++i) {
            GeneratedTrack t;
            t.id = QStringLiteral("t%1").arg(i);
            t.path = folder + u'/' + t.id + QStringLiteral(".mp3");
            const int ms = 500 + int(random_.bounded(2501));
            const QByteArray bytes = fixture::silentMp3(ms);
            fixture::writeFile(t.path, bytes);
            // 417-byte frames of 1152 samples at 44.1 kHz.
            t.seconds = double(bytes.size() / 417) * 1152.0 / 44100.0;
            tracks_ << t;
        }
    }

    void run(Totals& totals)
    {
        ++totals.runs;
        const GeneratedTrack& first = tracks_.at(int(random_.bounded(kTracks)));
        const GeneratedTrack& second = tracks_.at(int(random_.bounded(kTracks)));
        const bool nearEnd = random_.bounded(2) == 0;
        const double position = nearEnd ? std::max(0.0, first.seconds - random_.generateDouble() * 0.35)
                                        : random_.generateDouble() * first.seconds;
        rememberQueue({first, second}, position);

        AppStateOptions options;
        options.streamDelay = std::chrono::milliseconds(0);
        AppState app(options);
        auto source = std::make_shared<FixedSource>(QStringLiteral("demo"));
        for (const GeneratedTrack& t : std::as_const(tracks_)) {
            AudioStream stream;
            stream.url = QUrl::fromLocalFile(t.path).toString();
            source->streams.insert(t.id, stream);
        }
        internals(app).sources.add(source);
        ToastRecorder toasts;

        QList<WatchedSeek> seeks;
        double worstError = 0;
        // Playing can stand no earlier than the place asked, and no further
        // on from it than the time gone by.
        auto watchShown = [&seeks, &worstError, &app, &totals](double shown) {
            // 0 is where the queue moves when the track ends (told just before
            // the queue's change settles the seek).
            if (shown == 0.0 || seeks.isEmpty() || !seeks.last().open || app.track().entry != seeks.last().entry)
                return;
            const WatchedSeek& seek = seeks.last();
            const double latest = seek.asked + double(seek.since.elapsed()) / 1000.0;
            const double error = shown < seek.asked ? seek.asked - shown : shown > latest ? shown - latest : 0.0;
            if (error > 0.02) {
                QTextStream(stderr) << "shown " << shown << " s after a seek to " << seek.asked << " s "
                                    << seek.since.elapsed() << " ms before: run " << totals.runs << "\n";
            }
            worstError = std::max(worstError, error * 1000.0);
        };
        QObject::connect(&app.positionNotifier(), &DoubleNotifier::changed, &app, watchShown);
        // The queue moves on (or stops at its end) when a track ends: the
        // seeks on it are settled then.
        QObject::connect(&app, &AppState::queueChanged, &app, [this, &seeks, &app, &totals] {
            for (WatchedSeek& seek : seeks) {
                if (seek.open) settleAtEnd(app, seek, totals);
            }
        });

        // The user's actions, at their times from now.
        struct Action {
            qint64 at = 0;
            int kind = 0;  // 0 play, 1 toggle, 2 seek, 3 next
            double share = 0;
        };
        QList<Action> actions{{qint64(random_.bounded(50)), 0, 0}};
        const int more = int(random_.bounded(5));
        qint64 at = actions.first().at;
        for (int i = 0; i < more; ++i) {
            const quint32 pick = random_.bounded(100);
            // A seek right after a play, as a click on the bar after Play.
            const bool rightAfter = i > 0 && actions.last().kind == 0 && pick < 40;
            at += rightAfter ? qint64(random_.bounded(60)) : qint64(random_.bounded(700));
            const int kind = rightAfter || pick < 45 ? 2 : pick < 60 ? 3 : pick < 80 ? 1 : 0;
            actions << Action{at, kind, random_.generateDouble()};
        }

        QElapsedTimer clock;
        clock.start();
        qsizetype done = 0;
        double lastPosition = -1;
        qint64 positionSince = 0;
        qint64 stoppedSince = -1;
        bool stuck = false;
        while (clock.elapsed() < kRunLimitMs) {
            while (done < actions.size() && actions.at(done).at <= clock.elapsed()) {
                const Action& action = actions.at(done++);
                // A later seek or next takes the place of the seeks before.
                if (action.kind >= 2) {
                    for (WatchedSeek& seek : seeks) seek.open = false;
                }
                switch (action.kind) {
                    case 0: app.play(); break;
                    case 1: app.togglePlay(); break;
                    case 2:
                        seeks << WatchedSeek{action.share * double(app.track().seconds), 0, {}, true};
                        seeks.last().since.start();
                        app.seek(action.share);
                        // The seek gives the entries of a restored queue their identities.
                        seeks.last().entry = app.track().entry;
                        break;
                    default: app.next(); break;
                }
            }
            waitMs(5);
            judgeSeeks(app, seeks, totals);

            const double shown = app.position();
            if (shown != lastPosition || !app.playing()) {
                lastPosition = shown;
                positionSince = clock.elapsed();
            } else if (clock.elapsed() - positionSince > kStuckMs) {
                stuck = true;
                break;
            }
            if (done == actions.size() && !app.playing()) {
                if (stoppedSince < 0) stoppedSince = clock.elapsed();
                if (clock.elapsed() - stoppedSince > 300) break;
            } else {
                stoppedSince = -1;
            }
        }
        judgeSeeks(app, seeks, totals, true);
        totals.seeks += int(seeks.size());
        totals.worstErrorMs = std::max(totals.worstErrorMs, worstError);
        if (stuck) {
            ++totals.stuck;
            QTextStream err(stderr);
            err << "stuck: run " << totals.runs << " restored at " << position << " of " << first.seconds
                << " s, index " << app.index() << ", position " << app.position() << "; did";
            for (const Action& action : std::as_const(actions))
                err << " " << action.at << "ms:"
                    << "PTSN"[action.kind] << (action.kind == 2 ? action.share : 0.0);
            // What libmpv says it is doing.
            if (const auto* engine = dynamic_cast<const AudioEngine*>(internals(app).engine.get());
                engine && engine->player()) {
                for (const char* name : {"path", "time-pos", "duration", "eof-reached", "pause", "core-idle",
                                         "idle-active", "playlist-count", "playlist-pos"})
                    err << "; " << name << " " << engine->player()->propertyString(name);
            }
            err << "\n";
        }
        if (!toasts.texts.isEmpty()) {
            ++totals.failed;
            QTextStream(stderr) << "failed: run " << totals.runs << ": " << toasts.texts.join(u'|') << "\n";
        }
        app.dispose();
        waitMs(1);
    }

private:
    void rememberQueue(const QList<GeneratedTrack>& queue, double position)
    {
        Json tracks = Json::array();
        for (const GeneratedTrack& t : queue) {
            FixedSource source(QStringLiteral("demo"));
            tracks.push_back(source.track(t.id, t.id, qint64(std::ceil(t.seconds))).toJson());
        }
        Json file = Json::object();
        file["tracks"] = std::move(tracks);
        file["index"] = 0;
        file["position"] = position;
        file["from"] = "";
        file["name"] = "";
        file["shuffle"] = false;
        file["repeat"] = false;
        files::writeWhole(AppState::_playerPath(), QByteArray::fromStdString(json::dump(file)));
    }

    double realSeconds(const data::Track& t) const
    {
        for (const GeneratedTrack& g : tracks_) {
            if (t.track && g.id == t.track->id) return g.seconds;
        }
        return 0;
    }

    // Settles the open seeks that have landed or are lost; `last` settles the
    // rest as lost when they had their time.
    void judgeSeeks(AppState& app, QList<WatchedSeek>& seeks, Totals& totals, bool last = false)
    {
        for (WatchedSeek& seek : seeks) {
            if (!seek.open) continue;
            const data::Track current = app.track();
            const double elapsed = double(seek.since.elapsed()) / 1000.0;
            if (current.entry != seek.entry) {
                settleAtEnd(app, seek, totals);
                continue;
            }
            const auto* engine = dynamic_cast<const AudioEngine*>(internals(app).engine.get());
            if (engine && internals(app).player._engineOnTrack()) {
                const double at = engine->player()->propertyString("time-pos").toDouble();
                const double length = realSeconds(current);
                const double target = std::min(seek.asked, length);
                if (at >= target - kLandedSlack && at <= target + elapsed + kLandedSlack) {
                    seek.open = false;
                    continue;
                }
                if (seek.since.elapsed() > kLandWithinMs || last) lose(seek, "elsewhere", totals);
            } else if (last && seek.since.elapsed() > kLandWithinMs) {
                lose(seek, "never opened", totals);
            }
        }
    }

    // The track of the seek ended: the seek is lost when the end came sooner
    // than playing from the place asked could have taken.
    void settleAtEnd(AppState& app, WatchedSeek& seek, Totals& totals) const
    {
        seek.open = false;
        const double length = realSeconds(queueEntry(app, seek.entry));
        const double elapsed = double(seek.since.elapsed()) / 1000.0;
        if (length > 0 && elapsed < length - seek.asked - kOutputLead) lose(seek, "ended early", totals);
    }

    static data::Track queueEntry(AppState& app, quint64 entry)
    {
        for (const data::Track& t : app.queue()) {
            if (t.entry == entry) return t;
        }
        return {};
    }

    static void lose(WatchedSeek& seek, const char* how, Totals& totals)
    {
        seek.open = false;
        ++totals.lost;
        QTextStream(stderr) << "lost seek (" << how << "): run " << totals.runs << ", asked " << seek.asked << " s\n";
    }

    QRandomGenerator random_;
    QList<GeneratedTrack> tracks_;
};

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<long> args =
        bench::counts(argc, argv, "bench_playback_soak [runs, default 1000] [seed, default 1]", {1000, 1}, 2);
    const long runs = args.at(0);
    const quint32 seed = args.size() > 1 ? quint32(args.at(1)) : 1u;
    // The program's debug lines (one per libmpv option it lacks, for every start) are not figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg) QTextStream(stderr) << message << "\n";
    });
    QTemporaryDir home;
    bench::prepareHeadlessRun(home.path());
    QApplication application(argc, argv);
    MpvPlayer::prepareProcess();

    Soak soak(home.filePath(QStringLiteral("music")), seed);
    Totals totals;
    QElapsedTimer clock;
    clock.start();
    for (long i = 0; i < runs; ++i) {
        soak.run(totals);
        if ((i + 1) % 100 == 0) QTextStream(stderr) << (i + 1) << " runs, " << clock.elapsed() / 1000 << " s\n";
    }
    QTextStream out(stdout);
    out << "runs   " << totals.runs << "\n"
        << "stuck  " << totals.stuck << "\n"
        << "seeks  " << totals.seeks << "\n"
        << "lost   " << totals.lost << "\n"
        << "error  " << QString::number(totals.worstErrorMs, 'f', 1) << " ms (worst shown position after a seek)\n"
        << "failed " << totals.failed << "\n";
    return 0;
}
