/*
 * Draws a square cover with two lines of text below and answers hovering with a zoom and a play
 * button. A state change of the card or of its button sets new targets for three animated values:
 * zoom, button opacity and button rise. The last two call placePlay(), which positions the button,
 * hands it its look and hides it once it has faded out. The owner sets only the side; width,
 * height and the button's place all follow from it.
 */
#include "pages/artist/disc_card.h"

#include <QPainter>
#include <QPainterPath>

#include "pages/artist/play_disc.h"
#include "pages/artist/theme_artist_tokens.h"
#include "ui/squircle.h"
#include "ui/text_fit.h"
#include "ui/theme.h"

namespace artist {

namespace {
constexpr double kDiscNameGap = 10;
theme::TextStyle discNameStyle() { return theme::ts(14, theme::Ts().w(650).c(theme::artist::cardTitle)); }
theme::TextStyle discYearStyle() { return theme::ts(12, theme::Ts().w(500).c(theme::artist::cardYear)); }
}  // namespace

DiscCard::DiscCard(ArtistDisc disc, double side, std::function<void()> onOpen, std::function<void()> onPlay,
                   QWidget* parent)
    : Tap(parent),
      disc_(std::move(disc)),
      side_(std::max(1.0, side)),
      cover_(this),
      zoom_(this, 1.0),
      playOpacity_(this, 0.0, [this] { placePlay(); }),
      playRise_(this, 0.2, [this] { placePlay(); })
{
    cover_.setUrl(disc_.imageUrl);
    setOnTap(std::move(onOpen));
    setTooltip(disc_.name);
    play_ = new PlayDisc(kPlay, std::move(onPlay), this);
    play_->hide();
    // The button reports its own hover changes, so the card must check again when the pointer
    // enters or leaves it.
    connect(play_, &Tap::statesChanged, this, [this] { onStatesChanged(); });
    resize(sizeHint());
    placePlay();
}

void DiscCard::setSide(double side)
{
    side_ = std::max(1.0, side);
    resize(sizeHint());
    updateGeometry();
}

// The height is rounded up so the year line keeps its last pixel: a side of 200.4 gives 200 by
// 249.
QSize DiscCard::sizeHint() const { return {int(std::round(side_)), int(std::ceil(heightFor(side_)))}; }

void DiscCard::onStatesChanged()
{
    // The play button counts as part of the card: the pointer on it keeps the card hovered.
    const bool over = hovered() || play_->pointerInside();
    zoom_.animateTo(over ? kZoom : 1.0, theme::artist::discZoomMs, motion::Curve::easeOutQuart());
    playOpacity_.animateTo(over ? 1.0 : 0.0, theme::artist::discPlayFadeMs);
    playRise_.animateTo(over ? 0.0 : 0.2, theme::artist::discPlaySlideMs);
    if (over) play_->show();
    Tap::onStatesChanged();
}

void DiscCard::resizeEvent(QResizeEvent*) { placePlay(); }

void DiscCard::placePlay()
{
    // For a side of 200 the button starts at 200 - 12 - 44 = 144 both ways, 12 px from the right
    // and bottom edges of the cover.
    const double at = side_ - kPlayInset - kPlay;
    play_->setGeometry(int(std::round(at)), int(std::round(at)), int(kPlay), int(kPlay));
    // The rise is a share of the button's size: at rest 0.2 * 44 = 8.8 px, fully in 0.
    play_->setLook(playOpacity_.value(), playRise_.value() * kPlay);
    // Both must be 0. When a fade-in begins the value is still 0 but the target is 1, and hiding
    // the button then would spoil the fade.
    if (playOpacity_.value() <= 0 && playOpacity_.target() <= 0) play_->hide();
}

void DiscCard::paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed)
{
    Q_UNUSED(hovered);
    Q_UNUSED(pressed);
    if (rect.width() < 1) return;
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, side_, side_);
    painter.save();
    painter.setClipPath(theme::squirclePath(box, kRadius));
    const double z = zoom_.value();
    // The cover grows about its centre: 200 px at 1.05 spans -5 to 205, and the clip cuts the
    // excess, so the card's own size never changes.
    const QRectF zoomed(box.center().x() - side_ * z / 2, box.center().y() - side_ * z / 2, side_ * z, side_ * z);
    painter.fillRect(box, theme::artist::coverBlank);
    cover_.paint(painter, zoomed, 0);
    // The text lies below the cover, outside the clip, so the clip has to go first.
    painter.restore();

    const theme::TextStyle name = discNameStyle();
    const QFontMetricsF nameMetrics(name.font);
    painter.setFont(name.font);
    painter.setPen(name.color);
    const double nameTop = side_ + kDiscNameGap;
    painter.drawText(QPointF(0, nameTop + nameMetrics.ascent()), theme::shownLine(disc_.name, name.font, side_));
    const theme::TextStyle year = discYearStyle();
    const QFontMetricsF yearMetrics(year.font);
    painter.setFont(year.font);
    painter.setPen(year.color);
    painter.drawText(QPointF(0, nameTop + nameMetrics.height() + 2 + yearMetrics.ascent()),
                     theme::shownLine(disc_.year, year.font, side_));
}

}  // namespace artist
