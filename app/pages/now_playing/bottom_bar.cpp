/*
 * Lays out and feeds a row of seven controls, with state flowing down from the app and taps
 * flowing back up to it. A change in playback, queue or likes runs the refresh, which rebuilds the
 * views of the four icon segments; their taps only call the app state, and the new look arrives
 * through the next refresh. Geometry is separate: a resize places the children and then rebuilds
 * the mask from where they now stand, while a change of the volume's tile rebuilds the mask alone.
 */
#include "pages/now_playing/bottom_bar.h"

#include "l10n/app_localizations.h"
#include "pages/now_playing/cover_seg.h"
#include "pages/now_playing/progress.h"
#include "pages/now_playing/theme_now_playing_tokens.h"
#include "pages/now_playing/white_controls.h"
#include "state/app_state.h"
#include "ui/state_binding.h"
#include "ui/theme.h"
#include "ui/tip.h"
#include "ui/volume_seg.h"

namespace now_playing {

namespace now_playing_look = theme::now_playing;

BottomBar::BottomBar(AppState& app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      collapse_(new CoverSeg(this)),
      progress_(new Progress(app, this)),
      shuffle_(new CoverSeg(this)),
      controls_(new WhiteControls(app, this)),
      repeat_(new CoverSeg(this)),
      like_(new CoverSeg(this)),
      volume_(new VolumeSeg(app, VolumeSeg::Look::nowPlaying(), this)),
      binding_(
          new StateBinding(this, app, {StateArea::playback, StateArea::queue, StateArea::likes}, [this] { refresh(); }))
{
    setAttribute(Qt::WA_TranslucentBackground);
    TipScope::mark(this);
    // The tap handlers keep this plain pointer, so the app state must outlive the segments.
    AppState* state = &app;
    collapse_->setOnTap([state] { state->closeNowPlaying(); });
    shuffle_->setOnTap([state] { state->toggleShuffle(); });
    repeat_->setOnTap([state] { state->toggleRepeat(); });
    like_->setOnTap([state] { state->toggleLike(); });
    connect(volume_, &VolumeSeg::tileChanged, this, &BottomBar::updateMask);
    // Fills the segments before the first state change arrives; until then they hold empty views.
    binding_->refreshNow();
}

// Pushes all four views whatever changed, which stays cheap because a segment returns early when
// handed a view equal to its own.
void BottomBar::refresh()
{
    const AppLocalizations& l = AppLocalizations::of(this);
    const QColor white = now_playing_look::segIcon;
    collapse_->setView({QStringLiteral("chevron-down"), l.actionCollapse(), white, false, std::nullopt});
    const bool shuffle = app_.shuffle();
    shuffle_->setView(
        {QStringLiteral("shuffle"), l.actionShuffle(), shuffle ? theme::accent : white, shuffle, std::nullopt});
    const bool repeat = app_.repeat();
    repeat_->setView({QStringLiteral("repeat"), repeat ? l.miniRepeatOn() : l.miniRepeatOff(),
                      repeat ? white : now_playing_look::segIconOff, repeat, std::nullopt});
    const bool liked = app_.isLiked();
    // The last field is the pop key: passing the liked state itself makes the heart pop on each
    // flip, while the other segments pass none.
    like_->setView({liked ? QStringLiteral("heart-filled") : QStringLiteral("heart"),
                    liked ? l.actionUnlike() : l.actionLike(), liked ? now_playing_look::liked : white, false, liked});
}

void BottomBar::resizeEvent(QResizeEvent*) { relayout(); }

void BottomBar::relayout()
{
    const int h = height();
    // Seven children have six gaps between them: 4 * 58 + 6 * 8 = 280 px, plus the transport block
    // and the volume.
    const int fixed = CoverSeg::kWidth * 4 + WhiteControls::kWidth + volume_->sizeHint().width() + kGap * 6;
    // In a bar too narrow for the fixed parts the position bar keeps 1 px and the last controls
    // run past the right edge.
    const int progressWidth = std::max(1, width() - fixed);
    int x = 0;
    const auto place = [&](QWidget* w, int width, int height) {
        // Aligns to the bottom edge: a 72 px segment in a 240 px bar starts at y = 168.
        w->setGeometry(x, h - height, width, height);
        x += width + kGap;
    };
    place(collapse_, CoverSeg::kWidth, CoverSeg::kHeight);
    place(progress_, progressWidth, Progress::kHeight);
    place(shuffle_, CoverSeg::kWidth, CoverSeg::kHeight);
    place(controls_, WhiteControls::kWidth, WhiteControls::kHeight);
    place(repeat_, CoverSeg::kWidth, CoverSeg::kHeight);
    place(like_, CoverSeg::kWidth, CoverSeg::kHeight);
    place(volume_, volume_->sizeHint().width(), std::min(h, volume_->sizeHint().height()));
    updateMask();
}

void BottomBar::updateMask()
{
    // The controls and the volume's tile, not the room above them.
    QRegion region;
    for (QWidget* w :
         {static_cast<QWidget*>(collapse_), static_cast<QWidget*>(progress_), static_cast<QWidget*>(shuffle_),
          static_cast<QWidget*>(controls_), static_cast<QWidget*>(repeat_), static_cast<QWidget*>(like_)})
        region += w->geometry();
    // The tile's rectangle is in the volume's own coordinates, so it is moved into the bar's, then
    // rounded outwards to keep partly covered edge pixels inside the mask.
    region += volume_->tileRect().translated(volume_->pos()).toAlignedRect();
    setMask(region);
}

}  // namespace now_playing
