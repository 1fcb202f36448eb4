// The mini player pages: the bar in both forms over a real application state
// that plays a tone the page writes as a WAV file, through the real audio
// engine (silent: libmpv's null output unless MELVANTO_AUDIO_OUTPUT says
// otherwise). "mini-player-hover" also rests the pointer on the seek segment
// and the volume of the normal form, so the lyric line and the tall volume
// tile show.
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <memory>

#include "gallery.h"
#include "music/local/library_paths.h"
#include "music/mpv_player.h"
#include "music/source.h"
#include "state/app_state.h"
#include "support/app_state_test_access.h"
#include "support/wav_file.h"
#include "ui/image_service.h"
#include "ui/lyric_seg.h"
#include "ui/mini_player.h"
#include "ui/scrubber.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/volume_seg.h"

namespace {

// Builds a playable application state out of nothing but files in a temporary folder and shows two
// MiniPlayer widgets over it, one in each form. The constructor first points the environment at
// that folder, then writes a tone and a cover for each track, registers a ToneSource that hands
// out those files, and starts playback; the widgets come last because they take the finished
// state. Both widgets share the one AppState, so they show the same track and volume. The folder
// has to outlive the state, and the state has to outlive the widgets. This length in seconds sets
// the tone files, the track durations and the number of lyric lines.
constexpr int kSeconds = 40;
constexpr int kRate = 22050;

// Derives the two gradient hues from the seed, so each track gets its own colours: seed 1 gives
// hues 357 and 117, seed 2 gives 94 and 214. The modulo keeps the hue within the 0 to 359 that
// fromHsv accepts.
QImage artwork(int seed)
{
    QImage image(256, 256, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 256, 256);
    fill.setColorAt(0, QColor::fromHsv((seed * 97 + 260) % 360, 160, 235));
    fill.setColorAt(1, QColor::fromHsv((seed * 97 + 20) % 360, 190, 90));
    p.fillRect(image.rect(), fill);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 80));
    p.drawEllipse(QPointF(150, 100), 70, 70);
    return image;
}

// The page's own source: two tracks whose streams are files of the page.
class ToneSource : public Source {
public:
    // The folder must already hold, or be about to receive, toneN.wav and coverN.png for each
    // track number N that is asked for; the source only puts paths together and doesn't check that
    // the files exist.
    ToneSource(QString dir) : dir_(std::move(dir)) {}

    Track track(int n, const QString& name, const QString& artist) const
    {
        Track t;
        // The id is the bare track number, and stream() builds the file name from it, so it must
        // match the number in the name of the written tone file.
        t.id = QString::number(n);
        t.name = name;
        t.source = QStringLiteral("gallery");
        t.artists = {Artist{QStringLiteral("a") + t.id, artist, {}}};
        t.album.name = name;
        t.album.imageUrl = dir_ + QStringLiteral("/cover%1.png").arg(n);
        // Milliseconds: 40 s gives 40000, the same length the page passes to writeWav.
        t.duration = kSeconds * 1000;
        return t;
    }

    SourceInfo info() const override
    {
        return SourceInfo{QStringLiteral("gallery"), QStringLiteral("Gallery"), QStringLiteral("1.0"), {}, {}};
    }
    // Names only the two operations that return real content here; the browsing and search methods
    // below answer with empty results.
    QSet<QString> ops() const override { return {QStringLiteral("stream"), QStringLiteral("lyrics")}; }
    QCoro::Task<Browse> home() override { co_return Browse{}; }
    QCoro::Task<SearchResult> search(QString, SearchKind, qint64) override { co_return SearchResult{}; }
    QCoro::Task<SearchResult> library(SearchKind, qint64) override { co_return SearchResult{}; }
    QCoro::Task<AlbumPage> album(QString) override { co_return AlbumPage{}; }
    QCoro::Task<ArtistPage> artist(QString) override { co_return ArtistPage{}; }
    QCoro::Task<Lyrics> lyrics(QString) override
    {
        Lyrics lyrics;
        const QStringList lines{
            QStringLiteral("Lanterns drift across the harbour"), QStringLiteral("Every window hums a quiet tune"),
            QStringLiteral("We kept the light on for the morning"), QStringLiteral("And the tide came home too soon")};
        // One line every two seconds, cycling through the four texts: i = 0 gives [00:00.00], i =
        // 5 gives [00:10.00] with the second text, and the last, i = 19, gives [00:38.00]. The
        // minute is fixed at 00, so kSeconds must not exceed 60.
        for (int i = 0; i < kSeconds / 2; ++i)
            lyrics.lrc += QStringLiteral("[00:%1.00]%2\n").arg(i * 2, 2, 10, QLatin1Char('0')).arg(lines.at(i % 4));
        co_return lyrics;
    }
    QCoro::Task<AudioStream> stream(QString id) override
    {
        AudioStream stream;
        // Turns the path into a file URI; id "2" leads to tone2.wav in the page's folder.
        stream.url = local::fileUri(dir_ + QStringLiteral("/tone") + id + QStringLiteral(".wav"));
        stream.type = QStringLiteral("wav");
        co_return stream;
    }

private:
    QString dir_;
};

class MiniPlayerPage : public QWidget {
public:
    explicit MiniPlayerPage(bool hover)
    {
        // The environment is set before prepareProcess() and before the AppState is built, so that
        // both start with these values.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Settings, caches and the player file of this state stay in the page's folder.
        for (const char* name : {"APPDATA", "LOCALAPPDATA", "XDG_CACHE_HOME"}) qputenv(name, dir_.path().toUtf8());
        // An output already chosen in the environment wins; the silent one is only the default.
        if (qEnvironmentVariableIsEmpty("MELVANTO_AUDIO_OUTPUT")) qputenv("MELVANTO_AUDIO_OUTPUT", "null");
        MpvPlayer::prepareProcess();
        ImageService::instance().setLoader({});

        for (int n : {1, 2}) {
            // The file names must follow the patterns used in ToneSource, and the files must be
            // there before playList() below starts the first track.
            writeWav(dir_.filePath(QStringLiteral("tone%1.wav").arg(n)), kSeconds * 1000, kRate, 1, n == 1 ? 220 : 247);
            artwork(n).save(dir_.filePath(QStringLiteral("cover%1.png").arg(n)));
        }
        auto source = std::make_shared<ToneSource>(dir_.path());
        AppStateOptions options;
        options.streamDelay = std::chrono::milliseconds(0);
        app_ = std::make_unique<AppState>(options);
        // The source is added before playList(), since the tracks refer to it only by the name
        // "gallery".
        internals(*app_).sources.add(source);
        internals(*app_).shuffle = true;
        app_->playList({data::Track::of(source->track(1, QStringLiteral("Harbour Lights at Dusk"),
                                                      QStringLiteral("The Quiet Tides, Mira Holm"))),
                        data::Track::of(source->track(2, QStringLiteral("Morning"), QStringLiteral("Quiet Tides")))});
        app_->setVolume(0.62);
        app_->toggleLike();

        normal_ = new MiniPlayer(*app_, false, false, this);
        cover_ = new MiniPlayer(*app_, true, true, this);
        // The delay lets the widgets be shown and laid out first, because the pointer positions
        // are given in their coordinates.
        if (hover) QTimer::singleShot(300, this, [this] { restPointer(); });
    }

    // The widgets are deleted by hand because they refer to the state. Left to the QWidget
    // destructor, they would go only after the members, and so after app_. The state is disposed
    // of once nothing shows it any more.
    ~MiniPlayerPage() override
    {
        delete normal_;
        delete cover_;
        app_->dispose();
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // The normal form keeps a fixed distance from the top, while the cover form is tied to the
        // bottom edge with 40 px below it, so it stays in the black half as the height changes.
        normal_->setGeometry(0, 60, width(), MiniPlayer::kHeight);
        cover_->setGeometry(0, height() - MiniPlayer::kHeight - 40, width(), MiniPlayer::kHeight);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgba(theme::P.bg));
        // The cover form sits on the cover flow's black.
        p.fillRect(QRect(0, height() / 2, width(), height() - height() / 2), Qt::black);
        const auto caption = [&](const QString& text, int y) {
            theme::tx(text, 13, theme::Ts().w(600).c(QColor::fromRgba(theme::P.text2)))
                .paint(p, QRectF(24, y, 600, 20));
        };
        caption(QStringLiteral("Normal form (beside the rail)"), 24);
        caption(QStringLiteral("Cover form with the collapse segment"), height() / 2 + 24);
    }

private:
    // Moves the pointer over the seek segment and the volume of the normal form.
    void restPointer()
    {
        // Sends an enter event and then a move, the order a real pointer produces. sendEvent()
        // delivers at once, so events on the stack are enough. The point is in the target's own
        // coordinates and is mapped for the window and the screen.
        const auto move = [](QWidget* target, QPointF at) {
            QEnterEvent enter(at, target->mapTo(target->window(), at), target->mapToGlobal(at));
            QApplication::sendEvent(target, &enter);
            QMouseEvent moved(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(target, &moved);
        };
        move(normal_->lyricSeg()->scrubber(), QPointF(190, 30));
        move(normal_->volumeSeg(), QPointF(26, 140));
        // The tip fades in and the volume box springs up.
        gallery::delayShot(this, 600);
    }

    // Declared first and so destroyed last: the folder is removed only after app_ has gone.
    QTemporaryDir dir_;
    std::unique_ptr<AppState> app_;
    MiniPlayer* normal_;
    MiniPlayer* cover_;
};

// Runs during static initialization and only registers the page; the widget is created when the
// function is called, as widgets need a running QApplication.
const bool miniPlayerRegistered = gallery::addPage(QStringLiteral("mini-player"),
                                                   QStringLiteral("the mini player in both forms over a playing state"),
                                                   [] { return new MiniPlayerPage(false); });
const bool miniPlayerRegisteredHover =
    gallery::addPage(QStringLiteral("mini-player-hover"),
                     QStringLiteral("the mini player with the pointer on the seek segment and the volume"),
                     [] { return new MiniPlayerPage(true); });

}  // namespace
