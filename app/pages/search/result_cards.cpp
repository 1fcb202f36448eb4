/*
 * Paints the album, artist and playlist results by hand, with the follow button as the only child
 * control. Each constructor starts the cover from the item's image URL and fixes the height, so
 * the paint code can place everything from the constants and the font metrics. Hover and press
 * changes arrive in onStatesChanged(), which feeds an animated scale or fill that the next paint
 * reads, and then passes on to Tap.
 */
#include "pages/search/result_cards.h"

#include <QFontMetricsF>
#include <QPainter>

#include "l10n/app_localizations.h"
#include "pages/search/theme_search_tokens.h"
#include "ui/buttons.h"
#include "ui/elision_report.h"
#include "ui/squircle.h"
#include "ui/text.h"
#include "ui/text_fit.h"
#include "ui/theme.h"

namespace search_results {

namespace {

using theme::Ts;

theme::TextStyle albumNameStyle() { return theme::ts(13, Ts().w(700).f(theme::F::semi)); }
theme::TextStyle yearStyle() { return theme::ts(12, Ts().w(600).c(theme::search::muted).tnum()); }
theme::TextStyle rowNameStyle() { return theme::ts(15, Ts().w(700).f(theme::F::semi)); }
theme::TextStyle metaStyle() { return theme::ts(13, Ts().w(500).c(theme::search::names)); }

double lineHeight(const theme::TextStyle& style) { return QFontMetricsF(style.font).height(); }

// Draws one elided line whose top left corner is given. drawText() wants the baseline, so the
// ascent is added to y. The elision width is held at 0 or more, since a narrow row can leave
// negative room beside a button.
void drawLine(QPainter& painter, const theme::TextStyle& style, const QString& text, QPointF topLeft, double width)
{
    const QFontMetricsF metrics(style.font);
    painter.setFont(style.font);
    painter.setPen(style.color);
    painter.drawText(QPointF(topLeft.x(), topLeft.y() + metrics.ascent()),
                     theme::elidedText(metrics, theme::boxCut(text, style.font, width), std::max(0.0, width)));
}

}  // namespace

// ---- AlbumCard ---------------------------------------------------------------

AlbumCard::AlbumCard(Album album, std::function<void()> onTap, QWidget* parent)
    : Tap(parent), album_(std::move(album)), cover_(this), scale_(this, 1.0)
{
    cover_.setUrl(album_.imageUrl);
    setOnTap(std::move(onTap));
    setTooltip(album_.name);
    // Needs album_ to be set already, as the height depends on whether there is a year.
    setFixedSize(sizeHint());
}

QString AlbumCard::yearText() const
{
    // An album without a year gives an empty text, which both the size and the painting test, so
    // no blank line is reserved.
    const std::optional<qint64> year = album_.year();
    return year ? QString::number(*year) : QString();
}

QSize AlbumCard::sizeHint() const
{
    // With a name line of 17 px and a year line of 15, this is 124 + 8 + 17 + 2 + 15 = 166.
    // Fractions round up so that the last line is not cut.
    double height = kWidth + kNameGap + lineHeight(albumNameStyle());
    if (!yearText().isEmpty()) height += kYearGap + lineHeight(yearStyle());
    return QSize(int(kWidth), int(std::ceil(height)));
}

void AlbumCard::onStatesChanged()
{
    scale_.animateTo(hovered() ? theme::search::albumHoverScale : 1.0, theme::search::albumScaleMs,
                     motion::Curve::easeOutQuart());
    Tap::onStatesChanged();
}

void AlbumCard::paintContent(QPainter& painter, const QRectF&, bool, bool)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, kWidth, kWidth);
    painter.save();
    painter.setClipPath(theme::squirclePath(box, theme::search::albumRadius));
    const double s = scale_.value();
    // The picture grows about the centre of the box while the clip stays put, so hovering zooms
    // inside a fixed frame. At a scale of 1.05 it is 130.2 px wide and starts at -3.1.
    const QRectF grown(box.center().x() - kWidth * s / 2, box.center().y() - kWidth * s / 2, kWidth * s, kWidth * s);
    cover_.paint(painter, grown, 0);
    painter.restore();
    drawLine(painter, albumNameStyle(), album_.name, QPointF(0, kWidth + kNameGap), kWidth);
    const QString year = yearText();
    if (!year.isEmpty()) {
        const theme::TextStyle style = yearStyle();
        const QFontMetricsF metrics(style.font);
        painter.setPen(style.color);
        // The y here is a baseline: cover, gap, name line and year gap, then the year font's own
        // ascent. It has to add up the same parts as sizeHint().
        theme::drawTabular(painter,
                           QPointF(0, kWidth + kNameGap + lineHeight(albumNameStyle()) + kYearGap + metrics.ascent()),
                           style.font, year);
    }
}

// ---- ArtistRow ---------------------------------------------------------------

ArtistRow::ArtistRow(Artist artist, bool following, std::function<void()> onTap, std::function<void()> onFollow,
                     QWidget* parent)
    : Tap(parent),
      artist_(std::move(artist)),
      cover_(this),
      scale_(this, theme::search::artistPressScale, theme::search::artistHoverScale)
{
    cover_.setUrl(artist_.imageUrl);
    setOnTap(std::move(onTap));
    // Without a callback follow_ stays null, and the layout, the label and the painting each check
    // for that.
    if (onFollow) {
        follow_ = new Btn(QString(), BtnSize::s, BtnKind::secondary, this);
        follow_->setOnTap(std::move(onFollow));
        setFollowing(following);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(kPicture));
}

void ArtistRow::setFollowing(bool following)
{
    if (!follow_) return;
    const AppLocalizations& l = AppLocalizations::of(this);
    follow_->setLabel(following ? l.actionFollowing() : l.actionFollow());
    follow_->setIcon(following ? std::optional(QStringLiteral("check")) : std::nullopt);
    // The new label and icon can change the button's width, so it is placed again at once. The
    // handler does not use its event, which is why null will do.
    resizeEvent(nullptr);
}

QSize ArtistRow::sizeHint() const { return QSize(400, int(kPicture)); }

void ArtistRow::resizeEvent(QResizeEvent*)
{
    if (!follow_) return;
    const QSize size = follow_->sizeHint();
    // Flush right and centred in height: in a row 400 px wide and 48 high, a button of 80 by 32
    // goes to x 320, y 8.
    follow_->setGeometry(width() - size.width(), (height() - size.height()) / 2, size.width(), size.height());
}

void ArtistRow::onStatesChanged()
{
    scale_.update(pressed(), hovered());
    Tap::onStatesChanged();
}

void ArtistRow::paintContent(QPainter& painter, const QRectF&, bool, bool)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF picture(0, 0, kPicture, kPicture);
    painter.save();
    // Only the picture is scaled; the restore() below comes before the name is drawn, so the text
    // keeps its size.
    scale_.apply(painter, picture);
    const QString url = artist_.imageUrl;
    if (url.isEmpty())
        theme::squircle(kPicture / 2).fill(theme::search::tileFill).paint(painter, picture);
    else
        cover_.paint(painter, picture, kPicture / 2);
    painter.restore();
    const double left = kPicture + kNameGap;
    // The name starts at 48 + 14 = 62 and stops 14 px short of the button, or runs to the row's
    // edge without one. With the button at x 320 it has 306 - 62 = 244 px.
    const double right = follow_ ? follow_->geometry().left() - kNameGap : width();
    const theme::TextStyle style = rowNameStyle();
    drawLine(painter, style, artist_.name, QPointF(left, (kPicture - lineHeight(style)) / 2), right - left);
}

// ---- PlaylistRow -------------------------------------------------------------

PlaylistRow::PlaylistRow(Playlist playlist, QString meta, std::function<void()> onTap, QWidget* parent)
    : Tap(parent),
      playlist_(std::move(playlist)),
      meta_(std::move(meta)),
      cover_(this),
      fill_(this, StateColors{.rest = theme::colors::clear, .hover = theme::search::rowFill}, theme::search::rowFillMs)
{
    cover_.setUrl(playlist_.imageUrl);
    setOnTap(std::move(onTap));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(kHeight));
}

QSize PlaylistRow::sizeHint() const { return QSize(400, int(kHeight)); }

void PlaylistRow::onStatesChanged()
{
    fill_.follow({.hovered = hovered()});
    Tap::onStatesChanged();
}

void PlaylistRow::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // At rest the fill is clear, and painting it is skipped.
    if (fill_.value().alpha() > 0) theme::squircle(theme::search::rowRadius).fill(fill_.value()).paint(painter, rect);
    const QRectF cover(kInset, (kHeight - kCover) / 2, kCover, kCover);
    cover_.paint(painter, cover, theme::search::coverRadius);
    // The cover spans 8 to 52, so the text starts at 66. A row 400 px wide leaves 400 - 8 - 66 =
    // 326 px for it.
    const double left = cover.right() + kTextGap;
    const double room = rect.width() - kInset - left;
    const theme::TextStyle name = rowNameStyle();
    const theme::TextStyle meta = metaStyle();
    // The name and second line are centred as one block. Lines of 18 and 16 px make 18 + 4 + 16 =
    // 38, so the name starts at y 9 and the second line at 31. Without a second line the name is
    // centred alone.
    const double height = lineHeight(name) + (meta_.isEmpty() ? 0 : kMetaGap + lineHeight(meta));
    const double top = (kHeight - height) / 2;
    drawLine(painter, name, playlist_.name, QPointF(left, top), room);
    if (!meta_.isEmpty()) drawLine(painter, meta, meta_, QPointF(left, top + lineHeight(name) + kMetaGap), room);
}

}  // namespace search_results
