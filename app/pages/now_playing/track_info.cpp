/*
 * Shows the current track's names in two forms: a small block that is updated in place and a big
 * one built for a single track. TrackInfo rebuilds its links only when something they show has
 * changed, then stacks them from the top and keeps the divider's place for painting. Its fade runs
 * through opacity_, whose callback applies each value to the widget. BigInfo wraps each line in a
 * FadeIn and centres the stack whenever it is resized.
 */
#include "pages/now_playing/track_info.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>

#include "pages/now_playing/np_link.h"
#include "pages/now_playing/theme_now_playing_tokens.h"
#include "state/app_state.h"
#include "ui/fade_in.h"
#include "ui/link_text.h"
#include "ui/links.h"
#include "ui/theme.h"

namespace now_playing {

namespace now_playing_look = theme::now_playing;

namespace {

constexpr int kLineGap = 6;
constexpr int kDividerGap = 18;

theme::TextStyle nameStyle(double size)
{
    return theme::ts(size, theme::Ts().w(800).f(theme::F::wide).c(now_playing_look::title));
}

theme::TextStyle artistStyle(double size) { return theme::ts(size, theme::Ts().w(600).c(now_playing_look::secondary)); }

}  // namespace

TrackInfo::TrackInfo(AppState& app, QWidget* parent)
    : QWidget(parent), app_(app), opacity_(this, 1.0, [this] { applyOpacity(); })
{
    setAttribute(Qt::WA_TranslucentBackground);
}

// The newlines keep neighbouring fields apart, so "ab" and "c" differ from "a" and "bc". They also
// make the key non-empty, so the first call builds the links even for a track without names.
void TrackInfo::setTrack(const data::Track& track)
{
    // What the block shows of the state besides the track.
    const QString id = track.key() + QLatin1Char('\n') + track.name + QLatin1Char('\n') + track.artists +
                       QLatin1Char('\n') + app_.queueName() + QLatin1Char('\n') +
                       app_.queueFromRoute().value_or(QString()) + QLatin1Char('\n') +
                       app_.albumRouteOf(track).value_or(QString());
    // Stored before the early return, so track_ is current even when the links stay as they are.
    track_ = track;
    if (id == builtFor_) return;
    builtFor_ = id;
    rebuild();
}

void TrackInfo::rebuild()
{
    delete from_;
    delete name_;
    delete artists_;
    // May yield null, in which case relayout() gives the origin no space and the name moves to the
    // top.
    from_ = fromLink(app_, kFromSize, this);
    name_ = new Link(app_, track_.name, QString(), app_.albumRouteOf(track_), nameStyle(kNameSize), 1, this);
    artists_ = new LinkText(app_, links::artistLine(app_, track_), artistStyle(kArtistSize),
                            now_playing_look::linkHover, this);
    for (QWidget* w : {static_cast<QWidget*>(from_), static_cast<QWidget*>(name_), static_cast<QWidget*>(artists_)})
        if (w) w->show();
    relayout();
}

void TrackInfo::resizeEvent(QResizeEvent*) { relayout(); }

void TrackInfo::relayout()
{
    const int w = std::max(1, width());
    int y = 0;
    if (from_) {
        const int h = from_->heightFor(w);
        from_->setGeometry(0, y, w, h);
        y += h + kLineGap;
    }
    if (name_) {
        const int h = name_->heightFor(w);
        name_->setGeometry(0, y, w, h);
        y += h + kLineGap / 2;
    }
    if (artists_) {
        const int h = artists_->sizeHint().height();
        // Only as wide as the text, so the space to its right belongs to the block and not to the
        // links.
        artists_->setGeometry(0, y, std::min(w, artists_->sizeHint().width()), h);
        y += h + kDividerGap;
    }
    divider_ = QRect(0, y, kDividerWidth, kDividerHeight);
    // QRect::bottom() is the last row inside: a divider at y 100 with height 3 ends at 102, and
    // bottom_ becomes 103.
    bottom_ = divider_.bottom() + 1;
    update();
}

void TrackInfo::setHiddenByBigInfo(bool hidden)
{
    // Takes effect at once, ahead of the fade, so a block that is still fading out no longer
    // catches clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents, hidden);
    opacity_.animateTo(hidden ? 0.0 : 1.0, now_playing_look::trackInfoMs, motion::Curve::linear());
}

void TrackInfo::applyOpacity()
{
    const double o = opacity_.value();
    // The effect only while the block is not fully shown: it costs a pass.
    if (o >= 1.0) {
        // Qt deletes the installed effect here, so effect_ has to be cleared with it; the next
        // fade makes a new one.
        if (effect_) setGraphicsEffect(nullptr);
        effect_ = nullptr;
    } else {
        if (!effect_) {
            effect_ = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(effect_);
        }
        effect_->setOpacity(o);
    }
    // At zero the block is hidden altogether; the first value above zero on the way back shows it
    // again.
    setVisible(o > 0.0);
}

void TrackInfo::paintEvent(QPaintEvent*)
{
    if (divider_.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(now_playing_look::divider);
    painter.drawRoundedRect(QRectF(divider_), kDividerHeight / 2.0, kDividerHeight / 2.0);
}

// The origin line may be missing, but the name and the artists keep their 60 and 120 either way.
// The texts are made without a parent and handed to their FadeIn.
BigInfo::BigInfo(AppState& app, const data::Track& track, QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    from_ = fromLink(app, kFromSize, nullptr);
    if (from_) lines_ << new FadeIn(from_, 0, FadeIn::kDy, this);
    name_ = new Link(app, track.name, QString(), app.albumRouteOf(track), nameStyle(kNameSize), 2, nullptr);
    lines_ << new FadeIn(name_, 60, FadeIn::kDy, this);
    artists_ = new LinkText(app, links::artistLine(app, track), artistStyle(kArtistSize), now_playing_look::linkHover,
                            nullptr);
    lines_ << new FadeIn(artists_, 120, FadeIn::kDy, this);
}

void BigInfo::resizeEvent(QResizeEvent*)
{
    const int w = std::max(1, width());
    QList<int> heights;
    int total = 0;
    for (FadeIn* line : lines_) {
        const QWidget* child = line->child();
        int h = 0;
        // Matching the pointers first is what makes the cast to Link valid; the remaining child is
        // the artist line, which has a different type.
        if (child == from_ || child == name_)
            h = static_cast<const Link*>(child)->heightFor(w);
        else
            h = artists_->sizeHint().height();
        heights << h;
        total += h;
    }
    total += kGap * int(std::max<qsizetype>(0, lines_.size() - 1));
    // Lines of 20, 100 and 30 px with two gaps of 14 total 178, so in a height of 400 they start
    // at 111. A stack taller than the widget starts at 0.
    int y = std::max(0, (height() - total) / 2);
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const int lineWidth = lines_[i]->child() == artists_ ? std::min(w, artists_->sizeHint().width()) : w;
        lines_[i]->setGeometry(0, y, lineWidth, heights[i]);
        y += heights[i] + kGap;
    }
}

}  // namespace now_playing
