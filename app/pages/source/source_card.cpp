/*
 * Lays out and paints one tappable card: a picture, a title and an optional subtitle. The texts
 * come from shared helpers that both the size calculation and the painting call, so the two cannot
 * drift apart. Hovering drives an animated scale that only the picture follows, while the title
 * just changes colour. The size is worked out once in the constructor and then kept, which relies
 * on the texts staying as they were given.
 */
#include "pages/source/source_card.h"

#include <QPainter>
#include <cmath>

#include "pages/common/art.h"
#include "pages/common/theme_page_tokens.h"
#include "pages/source/theme_source_tokens.h"
#include "ui/cover.h"
#include "ui/icons.h"
#include "ui/squircle.h"
#include "ui/text.h"

namespace remote {

namespace {

constexpr double sourceCardTitleSize = 14;
constexpr double sourceCardSubtitleSize = 13;

Qt::Alignment sourceCardAlign(bool circular) { return circular ? Qt::AlignHCenter : Qt::AlignLeft; }

theme::Tx sourceCardTitle(const QString& title, bool circular, bool hovered)
{
    const QColor color = hovered ? theme::accent : QColor::fromRgba(theme::P.text);
    return theme::tx(title, sourceCardTitleSize, theme::Ts().w(700).c(color),
                     {Card::kTitleLines, sourceCardAlign(circular)});
}

theme::Tx sourceCardSubtitle(const QString& subtitle, bool circular)
{
    return theme::tx(subtitle, sourceCardSubtitleSize, theme::Ts().w(500).c(theme::source_card::subtitle),
                     {1, sourceCardAlign(circular)});
}

}  // namespace

Card::Card(QString image, QString title, QString subtitle, std::function<void()> onTap, bool circular, QWidget* parent)
    : Tap(parent),
      image_(std::move(image)),
      title_(std::move(title)),
      subtitle_(std::move(subtitle)),
      circular_(circular),
      cover_(std::make_unique<CoverArt>(this)),
      scale_(this, 1.0)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(title_);
    setOnTap(std::move(onTap));
    cover_->setUrl(image_);
    setFixedSize(sizeHint());
}

Card::~Card() = default;

// The picture grows by 168 * 0.03 / 2 = 2.52 px on each side, which fits the 3 px of room. A hover
// scale of 1.04 would need 3.36 px and stop the build here.
static_assert(Card::kRoom >= Card::kWidth * (theme::source_card::hoverScale - 1) / 2);

QRect Card::cardRect() const { return rect().marginsRemoved(QMargins(kRoom, kRoom, kRoom, kRoom)); }

QRectF Card::pictureRect() const { return QRectF(kRoom, kRoom, kWidth, kWidth); }

QRectF Card::titleRect() const
{
    // Hovering changes only the title's colour, so measuring the unhovered text gives the height
    // for both states.
    return QRectF(kRoom, pictureRect().bottom() + kTitleGap, kWidth,
                  sourceCardTitle(title_, circular_, false).heightFor(kWidth));
}

QSize Card::sizeHint() const
{
    // The wrap asks on every layout pass; the texts never change.
    if (hint_) return *hint_;
    // titleRect() is in widget coordinates, so the top room comes off here and returns on both
    // sides below. A 20 px title ends at 3 + 168 + 10 + 20 = 201, so h is 198; a 17 px subtitle
    // makes it 217, and the widget becomes 174 x 223.
    double h = titleRect().bottom() - kRoom;
    if (!subtitle_.isEmpty()) h += kSubtitleGap + sourceCardSubtitle(subtitle_, circular_).lineHeight();
    hint_ = QSize(int(std::ceil(kWidth)), int(std::ceil(h))) + QSize(2 * kRoom, 2 * kRoom);
    return *hint_;
}

void Card::onStatesChanged()
{
    scale_.animateTo(hovered() ? theme::source_card::hoverScale : 1.0, theme::source_card::hoverMs,
                     motion::Curve::easeOutCubic());
    // The title's colour follows the hover directly and not the scale, so it asks for its own
    // repaint.
    update();
}

void Card::paintContent(QPainter& painter, const QRectF&, bool hovered, bool)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF picture = pictureRect();
    const double radius = Art::radiusFor(kWidth, circular_);
    painter.save();
    const double s = scale_.value();
    // Moves the origin to the picture's centre and back around the scaling, so the picture grows
    // evenly on all sides instead of away from the widget's corner.
    painter.translate(picture.center());
    painter.scale(s, s);
    painter.translate(-picture.center());
    if (image_.isEmpty()) {
        theme::squircle(radius).fill(theme::art::placeholder).paint(painter, picture);
        Ico(Art::glyphFor(circular_), kWidth / 4, theme::art::glyph).paintCentered(painter, picture);
    } else {
        cover_->paint(painter, picture, radius);
    }
    painter.restore();
    const QRectF title = titleRect();
    sourceCardTitle(title_, circular_, hovered).paint(painter, title);
    if (subtitle_.isEmpty()) return;
    const theme::Tx sub = sourceCardSubtitle(subtitle_, circular_);
    sub.paint(painter, QRectF(title.left(), title.bottom() + kSubtitleGap, kWidth, sub.lineHeight()));
}

}  // namespace remote
