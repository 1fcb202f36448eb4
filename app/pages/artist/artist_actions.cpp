/*
 * Lays out the Play button and an optional follow button side by side and keeps them in step with
 * the artist's data. setData() is the single entry for changes: it stores the tracks and queue
 * name that Play uses when tapped, creates or deletes the follow button, and starts the icon
 * change. Each path through it ends in place(), which sets the geometry and reports the new size.
 */
#include "pages/artist/artist_actions.h"

#include <QPainter>

#include "l10n/app_localizations.h"
#include "pages/artist/theme_artist_tokens.h"
#include "state/app_state.h"
#include "ui/buttons.h"
#include "ui/icons.h"

namespace artist {

namespace {

const QString kFollowingIcon = QStringLiteral("check");
const QString kFollowIcon = QStringLiteral("plus");

// The button class follows from the row height: 48 gives l, 40 gives m, and 34 or less gives s.
BtnSize followSize(double height)
{
    if (height >= 48) return BtnSize::l;
    if (height > 34) return BtnSize::m;
    return BtnSize::s;
}

}  // namespace

// swap_ starts at 1, the finished state, so the first icon is drawn at full size. Its callback
// checks follow_ because the button may not exist.
Actions::Actions(AppState& app, double height, QWidget* parent)
    : QWidget(parent), app_(app), height_(height), swap_(this, 1.0, [this] {
          if (follow_) follow_->update();
      })
{
    play_ = new PlayPill(
        std::nullopt, QStringLiteral("play"), height,
        [this] {
            // The tracks are read at the time of the tap, so a later setData() needs no new
            // handler.
            if (!tracks_.isEmpty()) app_.playList(tracks_, QString(), queueName_);
        },
        false, this);
}

void Actions::setData(const ArtistData& data, bool following, std::function<void()> onFollow)
{
    const AppLocalizations& l = AppLocalizations::of(this);
    tracks_ = data.hotTracks;
    queueName_ = l.artistHotTracksOf(data.name);
    play_->setLabel(l.actionPlay());
    play_->setEnabled(!tracks_.isEmpty());

    // Without a handler the button is removed, and the pointer is cleared before place() and
    // sizeHint() look at it.
    if (!onFollow) {
        delete follow_;
        follow_ = nullptr;
        place();
        return;
    }
    if (!follow_) {
        follow_ = new Btn(QString(), followSize(height_), BtnKind::secondary, this);
        const double icon = buttons::dims(follow_->sizeClass()).icon;
        follow_->setLeading(Btn::Leading{icon, [this](QPainter& p, const QRectF& box) { paintFollowIcon(p, box); }});
        follow_->show();
    }
    follow_->setOnTap(std::move(onFollow));
    follow_->setLabel(following ? l.actionFollowing() : l.actionFollow());
    // shown_ keeps the first state from animating in. The old icon must be noted before following_
    // takes the new value, as afterwards it could not be told which one was showing.
    if (shown_ && following != following_) {
        oldIcon_ = following_ ? kFollowingIcon : kFollowIcon;
        swap_.set(0);
        swap_.animateTo(1, theme::artist::followIconMs);
    }
    following_ = following;
    shown_ = true;
    follow_->update();
    place();
}

void Actions::paintFollowIcon(QPainter& painter, const QRectF& box) const
{
    if (!follow_) return;
    const QColor colour = follow_->colors().foreground;
    // The pixmap is requested at the device's pixel ratio so that the icon stays sharp on scaled
    // screens.
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const auto draw = [&](const QString& name, double scale) {
        if (scale <= 0) return;
        const QPixmap pixmap = icons::pixmap(name, box.height(), colour, ratio);
        painter.save();
        // With the origin at the centre of the box, scaling shrinks and grows the icon in place
        // rather than towards a corner.
        painter.translate(box.center());
        painter.scale(scale, scale);
        painter.drawPixmap(QRectF(-box.height() / 2, -box.height() / 2, box.height(), box.height()), pixmap,
                           QRectF(pixmap.rect()));
        painter.restore();
    };
    const double t = swap_.value();
    // Both icons overlap during the change: at t = 0.25 the old one is drawn at 0.75 of its size
    // and the new one at 0.25.
    if (t < 1 && !oldIcon_.isEmpty()) draw(oldIcon_, 1 - t);
    draw(following_ ? kFollowingIcon : kFollowIcon, t);
}

QSize Actions::sizeHint() const
{
    int width = play_->sizeHint().width();
    if (follow_) width += kGap + follow_->sizeHint().width();
    return {width, int(height_)};
}

void Actions::resizeEvent(QResizeEvent*) { place(); }

void Actions::place()
{
    const QSize playSize = play_->sizeHint();
    play_->setGeometry(0, (int(height_) - playSize.height()) / 2, playSize.width(), playSize.height());
    if (follow_) {
        const QSize size = follow_->sizeHint();
        follow_->setGeometry(playSize.width() + kGap, (int(height_) - size.height()) / 2, size.width(), size.height());
    }
    // The follow button or a label may have changed the width, so enclosing layouts are told to
    // ask for the size hint again.
    updateGeometry();
}

}  // namespace artist
