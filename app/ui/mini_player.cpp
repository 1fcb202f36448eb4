/*
 * Lays out the player bar as a centred row of segments, fills them from the app state and passes
 * their taps back to it. State changes run refresh; position ticks run only refreshPosition, which
 * touches the lyric segment alone. Laying out ends in updateMask, which cuts the bar down to its
 * segments so the pointer reaches what lies between them. The band and shadows fall outside that
 * mask, so a sibling widget under the bar paints them, and syncBackdrop must follow every change
 * of the bar's parent, place, visibility or stacking.
 */
#include "ui/mini_player.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "ui/heart_button.h"
#include "ui/lyric_seg.h"
#include "ui/menu.h"
#include "ui/mini_segments.h"
#include "ui/now_seg.h"
#include "ui/seg_shadow.h"
#include "ui/shadow_painter.h"
#include "ui/state_binding.h"
#include "ui/theme.h"
#include "ui/theme_player_tokens.h"
#include "ui/tip.h"
#include "ui/track_menu.h"
#include "ui/volume_seg.h"

namespace {

// Opens the context menu of the current track at the pointer.
void openTrackMenu(QWidget* context, QPoint windowPos, AppState& app)
{
    menu::showMenu(context, windowPos, menus::trackMenu(context, app, app.track()));
}

// The band and the segments' shadows, under the bar; the pointer passes.
class Backdrop : public QWidget {
public:
    Backdrop(MiniPlayer* bar, QWidget* parent) : QWidget(parent), bar_(bar)
    {
        setObjectName(QStringLiteral("mini_player_backdrop"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The backdrop belongs to the bar's parent, so it checks that the bar still exists before
        // calling into it.
        if (!bar_ || width() < 1 || height() < 1) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        bar_->paintBackdrop(painter, event->rect());
    }

private:
    QPointer<MiniPlayer> bar_;
};

shell::LyricSeg::View lyricView(const AppState& app)
{
    shell::LyricSeg::View view;
    view.progress = app.progress();
    view.position = app.position();
    view.duration = app.track().seconds;
    const QList<data::LyricLine> lines = app.lyricLines();
    view.hasLyrics = !lines.isEmpty();
    const qsizetype index = app.lyricIndex();
    // An index outside the lines, as when there are none, leaves the lyric text empty.
    if (index >= 0 && index < lines.size()) view.lyric = lines.at(index).text;
    view.miniLyric = app.miniLyric();
    return view;
}

}  // namespace

MiniPlayer::MiniPlayer(AppState& app, bool coverForm, bool collapseSegment, QWidget* parent)
    : QWidget(parent),
      app_(app),
      coverForm_(coverForm),
      collapseOn_(collapseSegment),
      // The current track, the transport, its heart, its lyric line and
      // whether that line is shown.
      binding_(new StateBinding(
          this, app, {StateArea::queue, StateArea::playback, StateArea::likes, StateArea::lyrics, StateArea::settings},
          [this] { refresh(); }))
{
    setAttribute(Qt::WA_TranslucentBackground);
    TipScope::mark(this);
    // The segment callbacks keep this pointer, so the app state must outlive the bar.
    AppState* state = &app;
    if (collapseOn_) {
        collapse_ = new shell::IconSeg(QStringLiteral("chevron-down"), this);
        collapse_->setOnTap([state] { state->back(); });
    }
    now_ = new shell::NowSeg([state] { state->openNowPlaying(NpTab::lyrics); },
                             [this, state](QPoint at) { openTrackMenu(this, at, *state); },
                             [state] { state->toggleLike(); }, this);
    lyric_ = new shell::LyricSeg([state](double f) { state->scrub(f); }, [state](double f) { state->seek(f); }, this);
    shuffle_ = new shell::IconSeg(QStringLiteral("shuffle"), this);
    shuffle_->setOnTap([state] { state->toggleShuffle(); });
    controls_ = new shell::ControlsSeg([state] { state->prev(); }, [state] { state->togglePlay(); },
                                       [state] { state->next(); }, this);
    repeat_ = new shell::IconSeg(QStringLiteral("repeat"), this);
    repeat_->setOnTap([state] { state->toggleRepeat(); });
    volume_ = new VolumeSeg(app, VolumeSeg::Look::mini(), this);
    queue_ = new shell::IconSeg(QStringLiteral("queue"), this);
    queue_->setOnTap([state] { state->openNowPlaying(NpTab::queue); });

    // Only the seek segment follows the position.
    StateBinding::bindPosition(lyric_, app, [this](double) { refreshPosition(); });
    connect(volume_, &VolumeSeg::tileChanged, this, [this] {
        // The old and the new shadow area are repainted together; with the new one alone, a
        // shrinking tile would leave the rest of its old shadow behind.
        const QRect before = volumeShadow_;
        updateMask();
        updateBackdrop(before.united(volumeShadow_));
    });
    binding_->refreshNow();
    // Events sent while the base class was being constructed do not reach this class, so the
    // backdrop for the initial parent is made here.
    syncBackdrop();
}

// The backdrop is a child of the bar's parent and would otherwise stay behind when only the bar
// goes.
MiniPlayer::~MiniPlayer() { delete backdrop_; }

bool MiniPlayer::event(QEvent* event)
{
    switch (event->type()) {
        // A change of size is missing here because resizeEvent handles it, after laying out the
        // row.
        case QEvent::ParentChange:
        case QEvent::Move:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::ZOrderChange: syncBackdrop(); break;
        default: break;
    }
    return QWidget::event(event);
}

void MiniPlayer::syncBackdrop()
{
    QWidget* parent = parentWidget();
    if (!parent) {
        delete backdrop_;
        return;
    }
    if (!backdrop_) {
        backdrop_ = new Backdrop(this, parent);
    } else if (backdrop_->parentWidget() != parent) {
        // setParent hides a widget; the setVisible below brings it back.
        backdrop_->setParent(parent);
    }
    // With the same geometry as the bar, paintBackdrop and the update rectangles can use the bar's
    // own coordinates unchanged.
    backdrop_->setGeometry(geometry());
    // isHidden tells an explicit hide from a window not yet on screen, so the backdrop is ready
    // when the window appears.
    backdrop_->setVisible(!isHidden() && !(empty_ && !coverForm_));
    backdrop_->stackUnder(this);
}

void MiniPlayer::updateBackdrop(const QRect& rect)
{
    if (backdrop_) backdrop_->update(rect);
}

QColor MiniPlayer::baseColor() const { return coverForm_ ? theme::player_bar::coverBand : theme::player_bar::band; }

QList<QWidget*> MiniPlayer::row() const
{
    QList<QWidget*> widgets;
    if (collapse_) widgets << collapse_;
    // With no queue only the collapse button remains, if the bar has one.
    if (empty_) return widgets;
    widgets << now_ << lyric_ << shuffle_ << controls_ << repeat_ << volume_ << queue_;
    return widgets;
}

int MiniPlayer::rowWidth() const
{
    int width = 0;
    const QList<QWidget*> widgets = row();
    for (QWidget* w : widgets) width += w->width();
    // Gaps stand only between segments: three segments have two. An empty row returns 0 rather
    // than a negative gap.
    return widgets.isEmpty() ? 0 : width + kGap * int(widgets.size() - 1);
}

QSize MiniPlayer::sizeHint() const
{
    if (empty_ && !coverForm_) return QSize(0, 0);
    return QSize(rowWidth(), kHeight);
}

void MiniPlayer::refresh()
{
    const bool empty = !app_.hasQueue();
    const AppLocalizations& l = AppLocalizations::of(this);
    const QColor on = theme::accent;
    const QColor off = theme::player_bar::idle;
    const QColor icon = theme::player_bar::icon;
    if (collapse_) collapse_->setState(l.actionCollapse(), icon, false);
    shuffle_->setState(app_.shuffle() ? l.miniShuffleOn() : l.actionShuffle(), app_.shuffle() ? on : off,
                       app_.shuffle());
    repeat_->setState(app_.repeat() ? l.miniRepeatOn() : l.miniRepeatOff(), app_.repeat() ? on : off, app_.repeat());
    queue_->setState(l.miniQueue(), icon, false);
    controls_->setPlaying(app_.playing());
    // The track segment's tip follows the language as the others do.
    if (!now_->tooltip() || *now_->tooltip() != l.miniOpenNowPlaying()) now_->setTooltip(l.miniOpenNowPlaying());
    // Without a queue the track segment keeps its last content; row leaves it out, so it is not
    // shown.
    if (!empty) {
        const data::Track track = app_.track();
        now_->setTrack(track.name, track.artists, track.imageUrl);
        now_->setLiked(app_.isLiked());
    }
    lyric_->setView(lyricView(app_));
    // The first run must lay out even if the queue state equals the initial value of empty_; later
    // only a switch between empty and filled does. empty_ is updated first because row, sizeHint
    // and the mask all read it.
    if (empty != empty_ || !built_) {
        empty_ = empty;
        built_ = true;
        // Nothing to show takes no pointer either.
        setAttribute(Qt::WA_TransparentForMouseEvents, empty_ && !coverForm_);
        updateGeometry();
        relayout();
        syncBackdrop();
    }
}

void MiniPlayer::refreshPosition() { lyric_->setView(lyricView(app_)); }

void MiniPlayer::resizeEvent(QResizeEvent*)
{
    relayout();
    syncBackdrop();
}

void MiniPlayer::relayout()
{
    const QList<QWidget*> shown = row();
    for (QWidget* w : {static_cast<QWidget*>(collapse_), static_cast<QWidget*>(now_), static_cast<QWidget*>(lyric_),
                       static_cast<QWidget*>(shuffle_), static_cast<QWidget*>(controls_),
                       static_cast<QWidget*>(repeat_), static_cast<QWidget*>(volume_), static_cast<QWidget*>(queue_)})
        if (w) w->setVisible(shown.contains(w));
    // Centres the row: 700 of segments and gaps in a bar 1000 wide start at 150. Segments of
    // different heights share one bottom edge.
    int x = (width() - rowWidth()) / 2;
    const int bottom = height() - kBottom;
    for (QWidget* w : shown) {
        w->move(x, bottom - w->height());
        x += w->width() + kGap;
    }
    updateMask();
    updateBackdrop(rect());
}

void MiniPlayer::updateMask()
{
    if (empty_ && !coverForm_) {
        // Nothing is shown in this state, and the attribute set in refresh already lets the
        // pointer through, so no mask is needed.
        clearMask();
        volumeShadow_ = QRect();
        return;
    }
    // The segments and the volume's tile, not its room above the tile nor the band.
    // (Laid out, not necessarily on screen yet: the window may show later.)
    QRegion region;
    const QList<QWidget*> shown = row();
    for (QWidget* w : shown)
        if (w != volume_) region += w->geometry();
    volumeShadow_ = QRect();
    if (shown.contains(volume_)) {
        const QRectF tile = volume_->tileRect().translated(volume_->pos());
        // Rounded outwards, so a tile with fractional edges is not cut by the mask.
        region += tile.toAlignedRect();
        // The tile with its shadow's reach, remembered so that the next tile change knows which
        // area to repaint.
        volumeShadow_ = tile.marginsAdded(shell::segShadowReach()).toAlignedRect();
    }
    setMask(region);
}

void MiniPlayer::paintBackdrop(QPainter& painter, const QRect& exposed) const
{
    if (width() < 1 || height() < 1 || (empty_ && !coverForm_)) return;
    const QRect band(0, height() - kBand, width(), kBand);
    if (exposed.intersects(band)) {
        // All three stops share one colour and differ in opacity: none at the top of the band, the
        // middle value at 45 percent of its height, and the base colour's own at the bottom.
        QColor clear = baseColor();
        clear.setAlphaF(0);
        QColor mid = baseColor();
        mid.setAlphaF(theme::player_bar::bandMiddleAlpha);
        QLinearGradient gradient(band.topLeft(), band.bottomLeft());
        gradient.setColorAt(0, clear);
        gradient.setColorAt(0.45, mid);
        gradient.setColorAt(1, baseColor());
        painter.fillRect(band, gradient);
    }
    const theme::BoxShadow shadow = shell::_segShadow(theme::P.dark);
    const QMarginsF reach = shell::segShadowReach();
    // Shadows follow the segments' own rectangles, except for the volume: its widget also holds
    // room above the tile, so the tile's rectangle and radius are used, and a look without a
    // shadow is skipped.
    for (QWidget* w : row()) {
        QRectF tile = QRectF(w->geometry());
        double radius = theme::player_bar::tileRadius;
        if (w == volume_) {
            if (!volume_->look().shadow) continue;
            tile = volume_->tileRect().translated(volume_->pos());
            radius = volume_->look().radius;
        }
        // Tested with the shadow's reach added, since a shadow can need repainting where its tile
        // does not.
        if (!exposed.intersects(tile.marginsAdded(reach).toAlignedRect())) continue;
        theme::drawShadow(painter, tile, radius, shadow);
    }
}
