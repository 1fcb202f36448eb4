/*
 * Turns one ShelfCardData into a painted widget of fixed size. setData() stores the data, and
 * apply() passes it on to the tap handling, the cover and the widget's size. The rectangles are
 * worked out from data_ on every call, and the same text helpers measure and paint, so the height
 * reserved matches the text drawn. Hovering takes its own path: onStatesChanged() starts the scale
 * animation and paintContent() reads its current value.
 */
#include "pages/home/shelf_card.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "pages/common/art.h"
#include "pages/common/theme_page_tokens.h"
#include "pages/home/section_parts.h"
#include "pages/home/theme_home_tokens.h"
#include "ui/cover.h"
#include "ui/icons.h"
#include "ui/squircle.h"
#include "ui/text.h"

namespace home_sections {

namespace {

constexpr double kCardTitleSize = 15;
constexpr double kCardSubtitleSize = 13;

Qt::Alignment alignFor(const ShelfCardData& data) { return data.circular ? Qt::AlignHCenter : Qt::AlignLeft; }

theme::Tx titleText(const ShelfCardData& data, bool hovered)
{
    const QColor color = hovered ? theme::accent : QColor::fromRgba(theme::P.text);
    return theme::tx(data.title, kCardTitleSize, theme::Ts().w(700).c(color), {ShelfCard::kTitleLines, alignFor(data)});
}

theme::Tx subtitleText(const ShelfCardData& data)
{
    return theme::tx(data.subtitle, kCardSubtitleSize, theme::Ts().w(500).c(theme::shelf_card::subtitle),
                     {1, alignFor(data)});
}

// Keeps the side of the cover at 1 px or more, so a width of 0 still gives valid sizes.
double edge(const ShelfCardData& data) { return std::max(1.0, data.width); }

}  // namespace

ShelfCard::ShelfCard(ShelfCardData data, QWidget* parent)
    : Tap(parent), cover_(std::make_unique<CoverArt>(this)), scale_(this, 1.0)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setData(std::move(data));
}

// Defined here because destroying the unique_ptr needs the full CoverArt type, which the header
// only declares.
ShelfCard::~ShelfCard() = default;

void ShelfCard::setData(ShelfCardData data)
{
    data_ = std::move(data);
    apply();
}

void ShelfCard::apply()
{
    setAccessibleName(data_.title);
    setOnTap(data_.onTap);
    setOnSecondaryTap(data_.onSecondaryTap);
    cover_->setUrl(data_.imageUrl);
    // Must follow the change of data_, since the height depends on the title's lines and on
    // whether there is a subtitle.
    setFixedSize(sizeHint());
    update();
}

double ShelfCard::heightFor(const ShelfCardData& data)
{
    const double w = edge(data);
    // Measured unhovered; hovering changes only the title's colour, so the height holds for both
    // states.
    double h = w + kTitleGap + titleText(data, false).heightFor(w);
    if (!data.subtitle.isEmpty()) h += kSubtitleGap + subtitleText(data).lineHeight();
    return h;
}

QSize ShelfCard::sizeHint() const
{
    // Rounds up before adding the room: a width of 180.5 gives 181 + 2 * 4 = 189 px.
    return QSize(int(std::ceil(edge(data_))) + 2 * kRoom, int(std::ceil(heightFor(data_))) + 2 * kRoom);
}

double ShelfCard::coverRadius() const
{
    const double w = edge(data_);
    if (data_.imageUrl.isEmpty()) return Art::radiusFor(w, data_.circular);
    return data_.circular ? w / 2 : theme::shelf_card::coverRadius;
}

QRectF ShelfCard::coverRect() const { return QRectF(kRoom, kRoom, edge(data_), edge(data_)); }

QRectF ShelfCard::titleRect() const
{
    const double w = edge(data_);
    return QRectF(kRoom, kRoom + w + kTitleGap, w, titleText(data_, false).heightFor(w));
}

QRectF ShelfCard::subtitleRect() const
{
    if (data_.subtitle.isEmpty()) return {};
    return QRectF(kRoom, titleRect().bottom() + kSubtitleGap, edge(data_), subtitleText(data_).lineHeight());
}

QRectF ShelfCard::pillRect() const
{
    // The pill hangs from the cover's top right corner. For a 180 px card the cover ends at 184,
    // so a pill 50 px wide starts at 184 - 8 - 50 = 126.
    if (data_.plays <= 0) return {};
    const QSizeF size = PlaysPill::sizeFor(data_.plays);
    const QRectF cover = coverRect();
    return QRectF(cover.right() - kPillInset - size.width(), cover.top() + kPillInset, size.width(), size.height());
}

void ShelfCard::onStatesChanged()
{
    scale_.animateTo(hovered() ? theme::shelf_card::hoverScale : 1.0, theme::shelf_card::hoverMs,
                     motion::Curve::linear());
    update();
}

void ShelfCard::paintContent(QPainter& painter, const QRectF&, bool hovered, bool)
{
    const QRectF cover = coverRect();
    if (cover.width() < 1) return;
    painter.setRenderHint(QPainter::Antialiasing);

    painter.save();
    const double s = scale_.value();
    // Scales about the cover's centre, so it grows evenly into the room on all sides. The pill is
    // painted under the same transform and grows along.
    painter.translate(cover.center());
    painter.scale(s, s);
    painter.translate(-cover.center());
    if (data_.imageUrl.isEmpty()) {
        theme::squircle(coverRadius()).fill(theme::art::placeholder).paint(painter, cover);
        Ico(Art::glyphFor(data_.circular), cover.width() / 4, theme::art::glyph).paintCentered(painter, cover);
    } else {
        cover_->paint(painter, cover, coverRadius());
    }
    if (const QRectF pill = pillRect(); !pill.isEmpty())
        PlaysPill::paint(painter, pill, data_.plays, devicePixelRatioF());
    painter.restore();

    // Painted after the restore, so the texts keep their size and place while the cover grows.
    titleText(data_, hovered).paint(painter, titleRect());
    if (const QRectF sub = subtitleRect(); !sub.isEmpty()) subtitleText(data_).paint(painter, sub);
}

}  // namespace home_sections
