// The lyric page: two lyric panes of the now-playing view, each over a state
// of its own with the view fixture's source and an engine that stays where
// the page puts it. Above, a timed lyric without translations, following its
// third line; below, the LRC lyric with its Chinese translation, following
// its fourth line. Both panes are as tall as they are in a 900 px window.
#include <QPainter>
#include <memory>

#include "gallery.h"
#include "music/lrc.h"
#include "pages/now_playing/lyrics.h"
#include "support/app_state_test_access.h"
#include "support/engine_double.h"
#include "support/fixture_texts.h"
#include "support/view_fixture.h"
#include "ui/text.h"
#include "ui/theme.h"

namespace {

using theme::Ts;

constexpr int kLeft = 40;
constexpr int kPaneWidth = 780;
constexpr int kPaneHeight = 400;
constexpr int kTops[] = {40, 480};

std::unique_ptr<FixtureApp> stillApp(EngineSlot& slot)
{
    AppStateOptions options;
    options.makeEngine = slot.factory();
    options.streamDelay = std::chrono::milliseconds(0);
    return std::make_unique<FixtureApp>(std::move(options));
}

class LyricsPage : public QWidget {
public:
    LyricsPage() : timed_(stillApp(timedEngine_)), translated_(stillApp(translatedEngine_))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);

        // Timed lines alone: the word-timed lyric's lines without their
        // translations, put in place of the lines the source gives.
        FixtureApp& timed = *timed_;
        timed->playList(timed.fixture.entries({view_fixture::kWordTimedTrack}));
        QList<data::LyricLine> lines;
        for (const LyricLine& line :
             lrc::lyricLines(::Lyrics::fromJson(view_fixture::lyrics(view_fixture::kWordTimedTrack))))
            lines << data::LyricLine{line.text, QString(), line.start};
        timed->setPosition(double(lines.value(2).start) / 1000.0 + 0.2);
        connect(&*timed, &AppState::lyricsChanged, this, [this, lines] {
            AppState& app = **timed_;
            if (app.lyricLines() == lines) return;
            AppStateTestAccess access(app);
            access.loadedLyrics = lines;
            access.lyricsKey = app.track().key();
            app.notifyListeners(StateArea::lyrics);
        });

        // The LRC lyric with its translation, loaded from the source as it plays.
        FixtureApp& translated = *translated_;
        translated->playList(translated.fixture.entries({view_fixture::kLrcTrack}));
        translated->setPosition(6.7);

        int k = 0;
        for (AppState* app : {&*timed, &*translated}) {
            auto* pane = new now_playing::Lyrics(*app, this);
            pane->setGeometry(kLeft, kTops[k++], kPaneWidth, kPaneHeight);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgba(theme::P.bg));
        const Ts caption = Ts().w(700).c(QColor::fromRgba(theme::P.text3)).f(theme::F::semi);
        theme::tx(QStringLiteral("TIMED"), 13, caption)
            .paint(p, QRectF(kLeft + kPaneWidth + 40, kTops[0] + 110, 300, 20));
        theme::tx(QStringLiteral("TRANSLATED"), 13, caption)
            .paint(p, QRectF(kLeft + kPaneWidth + 40, kTops[1] + 110, 300, 20));
        p.setPen(QColor::fromRgba(theme::P.line));
        for (int top : kTops) p.drawRect(QRectF(kLeft - 0.5, top - 0.5, kPaneWidth + 1, kPaneHeight + 1));
    }

private:
    EngineSlot timedEngine_;
    EngineSlot translatedEngine_;
    std::unique_ptr<FixtureApp> timed_;
    std::unique_ptr<FixtureApp> translated_;
};

[[maybe_unused]] const bool lyricsRegistered = gallery::addPage(
    QStringLiteral("lyrics"),
    QStringLiteral("lyric panes of the now-playing view: a timed lyric and one with translations, following playback"),
    [] { return new LyricsPage; });

}  // namespace
