/*
 * Draws the track segment on its tile: a masked cover at the left, two lines of text in the middle
 * and a heart button as a child widget at the right. setTrack stores the names and hands a changed
 * cover to the switcher, which paints it through a callback. Pointer changes arrive in
 * onStatesChanged, which starts the veil and chevron animations; paintCover reads their current
 * values on each paint.
 */
#include "ui/now_seg.h"

#include <QPainter>

#include "l10n/app_localizations.h"
#include "ui/heart_button.h"
#include "ui/icons.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/theme_player_tokens.h"

namespace shell {

namespace {

constexpr double kChevronSize = 24;
// The chevron starts this share of its height below its place.
constexpr double kChevronDrop = 0.3;
constexpr double kNameSize = 15;
constexpr double kArtistSize = 13;
constexpr double kTextGap = 4;
namespace now_seg_look = theme::now_seg;

}  // namespace

NowSeg::NowSeg(std::function<void()> onOpen, std::function<void(QPoint)> onMenu, std::function<void()> onLike,
               QWidget* parent)
    : Tap(parent),
      tile_(this),
      cover_(std::make_shared<CoverArt>(this)),
      covers_(this, {.durationMs = now_seg_look::coverFadeMs}),
      veil_(this, 0.0),
      chevron_(this, 0.0),
      mask_(now_seg_look::coverRadius),
      heart_(new HeartButton(false, std::move(onLike), 20, kHeartBox, theme::heart::idle, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(int(kWidth), int(kSegHeight));
    setTooltip(AppLocalizations::of(this).miniOpenNowPlaying());
    setOnTap(std::move(onOpen));
    setOnSecondaryTap(std::move(onMenu));
    // The left edge is 264 - 8 - 8 - 32 = 216, which paintContent computes again as the end of the
    // text; change both together.
    heart_->move(int(kWidth - kInset - kInset - kHeartBox), int((kSegHeight - kHeartBox) / 2));
}

QString NowSeg::imageUrl() const { return cover_->url(); }

QRectF NowSeg::coverRect() const { return QRectF(kInset, kInset, kCover, kCover); }

void NowSeg::setTrack(const QString& name, const QString& artists, const QString& imageUrl)
{
    if (name != name_ || artists != artists_) {
        name_ = name;
        artists_ = artists;
        update();
    }
    // Without the hasTrack_ test, a first track whose address equals that of the initial cover
    // would never reach the switcher.
    if (hasTrack_ && imageUrl == cover_->url()) return;
    // A new cover fades in over the old one, which fades out; the first one
    // shows as it is.
    cover_ = std::make_shared<CoverArt>(this);
    cover_->setUrl(imageUrl);
    // The callback holds its own share of the cover, so an outgoing one stays alive while it
    // fades, after cover_ has moved on. hasTrack_ must still hold its old value here: false on the
    // first call means no fade.
    covers_.show(
        imageUrl, [cover = cover_](QPainter& p, const QRectF& box) { cover->paint(p, box, 0); }, hasTrack_);
    hasTrack_ = true;
    update();
}

void NowSeg::setLiked(bool liked) { heart_->setLiked(liked); }

void NowSeg::onStatesChanged()
{
    // The tile follows hovered() but the veil and chevron follow pointerInside(), so the two can
    // differ.
    tile_.setHighlighted(hovered());
    veil_.animateTo(pointerInside() ? 1.0 : 0.0, now_seg_look::veilMs, motion::Curve::linear());
    chevron_.animateTo(pointerInside() ? 1.0 : 0.0, now_seg_look::chevronMs, motion::Curve::linear());
    update();
}

void NowSeg::paintCover(QPainter& painter, const QRectF& box)
{
    covers_.paint(painter, box);
    const double v = veil_.value();
    if (v <= 0) return;
    painter.save();
    // Multiplying keeps an opacity already set on the painter.
    painter.setOpacity(painter.opacity() * v);
    painter.fillRect(box, now_seg_look::veil);
    // The chevron rises into place: 0.3 * 24 = 7.2 below it at value 0, 3.6 at 0.5 and none at 1.
    const double drop = (1.0 - chevron_.value()) * kChevronDrop * kChevronSize;
    Ico(QStringLiteral("chevron-up"), kChevronSize, now_seg_look::chevron)
        .paintCentered(painter, box.translated(0, drop));
    painter.restore();
}

void NowSeg::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    tile_.paint(painter, rect);
    const QRectF cover = coverRect().translated(rect.topLeft());
    mask_.paint(painter, cover, devicePixelRatioF(), [&](QPainter& p) { paintCover(p, cover); });

    // In a rect starting at 0 the text runs from 8 + 48 + 12 = 68 to 216, so it is 148 wide.
    const double left = cover.right() + kCoverGap;
    const double right = rect.left() + kWidth - kInset - kInset - kHeartBox;
    const double width = std::max(1.0, right - left);
    const theme::Tx title = theme::tx(name_, kNameSize, theme::Ts().w(700).c(now_seg_look::title));
    const theme::Tx artist = theme::tx(artists_, kArtistSize, theme::Ts().w(500).c(now_seg_look::artist));
    // Both lines and their gap are centred as one block: heights of 20 and 17 make 41, so the
    // title starts 20.5 above the middle.
    const double block = title.lineHeight() + kTextGap + artist.lineHeight();
    const double top = rect.center().y() - block / 2;
    title.paint(painter, QRectF(left, top, width, title.lineHeight()));
    artist.paint(painter, QRectF(left, top + title.lineHeight() + kTextGap, width, artist.lineHeight()));
}

}  // namespace shell
