#include "pages/library/shelf_item.h"

#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <cmath>

#include "core/async.h"
#include "covers/cover_color.h"
#include "l10n/l10n.h"
#include "pages/library/album_order.h"
#include "pages/library/center_shelf.h"
#include "pages/library/device_pixels.h"
#include "pages/library/theme_shelf_tokens.h"
#include "state/app_state.h"
#include "ui/album_menu.h"
#include "ui/icons.h"
#include "ui/menu_below.h"
#include "ui/squircle.h"
#include "ui/text.h"

namespace library {

namespace {

const QString kShelfItemLog = QStringLiteral("library: ");

// The gap between the title and the artists on a spine.
constexpr double kSpineTextGap = 10;
// What a spine's text leaves free below it, besides the cover.
constexpr double kSpineTextFoot = 30;
constexpr double kFaceTitleGap = 10;
constexpr double kFaceRowGap = 6;
constexpr double kFaceYearGap = 12;
constexpr double kFaceButtonsGap = 12;
constexpr double kButtonGap = 12;

QColor faded(QColor color, double alpha) { return theme::withAlpha(color, float(color.alphaF() * alpha)); }

theme::Tx faceTitle(const QString& text, const QColor& color)
{
    return theme::tx(text, 30, theme::Ts().w(900).f(theme::F::wide).c(color));
}

theme::Tx faceLine(const QString& text, const QColor& color)
{
    return theme::tx(text, 13, theme::Ts().w(600).c(color));
}

}  // namespace

// ShelfPlayButton

ShelfPlayButton::ShelfPlayButton(QWidget* parent) : Tap(parent), press_(this, kPressScale, kHoverScale)
{
    setTooltip(l10n::L().actionPlay());
}

void ShelfPlayButton::setScale(double scale)
{
    if (scale == scale_) return;
    scale_ = scale;
    update();
}

void ShelfPlayButton::setOpacity(double opacity)
{
    if (opacity == opacity_) return;
    opacity_ = opacity;
    update();
}

void ShelfPlayButton::onStatesChanged()
{
    press_.update(pressed(), hovered());
    update();
}

void ShelfPlayButton::paintContent(QPainter& p, const QRectF&, bool, bool)
{
    if (opacity_ <= 0) return;
    p.setOpacity(opacity_);
    p.scale(scale_, scale_);
    const QRectF face(kGrowRoom, kGrowRoom, kSize, kSize);
    press_.apply(p, face);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::shelf::playFill);
    p.drawEllipse(face);
    // The icon at its real size, so it stays sharp at any scale.
    const double s = p.transform().m11();
    p.save();
    p.setTransform(QTransform::fromTranslate(p.transform().dx(), p.transform().dy()));
    Ico(QStringLiteral("play"), kIconSize * s, QColor::fromRgba(theme::P.bg))
        .paintCentered(p, QRectF(face.topLeft() * s, face.size() * s));
    p.restore();
}

// ShelfMoreButton

ShelfMoreButton::ShelfMoreButton(QWidget* parent) : IconBtn(QStringLiteral("more"), BtnSize::m, parent)
{
    setTooltip(l10n::L().actionMore());
}

void ShelfMoreButton::setScale(double scale)
{
    if (scale == scale_) return;
    scale_ = scale;
    update();
}

void ShelfMoreButton::setOpacity(double opacity)
{
    if (opacity == opacity_) return;
    opacity_ = opacity;
    update();
}

void ShelfMoreButton::paintContent(QPainter& p, const QRectF& rect, bool hovered, bool pressed)
{
    if (opacity_ <= 0 || scale_ <= 0) return;
    p.setOpacity(opacity_);
    p.scale(scale_, scale_);
    IconBtn::paintContent(p, QRectF(rect.topLeft() / scale_, rect.size() / scale_), hovered, pressed);
}

// ShelfItem

ShelfItem::ShelfItem(AppState& app, data::Album album, QWidget* parent)
    : Tap(parent),
      app_(app),
      album_(std::move(album)),
      palette_(CoverPalette::fallback()),
      lift_(this, 0.0, [this] { applyGeometry(); }),
      spineArt_(this),
      faceArt_(this)
{
    setAccessibleName(album_.name);
    spineArt_.setUrl(album_.imageUrl);
    faceArt_.setUrl(album_.imageUrl);
    connect(&CoverColors::instance(), &CoverColors::changed, this, &ShelfItem::refreshPalette);
    refreshPalette();
    setOnSecondaryTap([this](QPoint at) { menu::showMenu(this, at, menus::albumMenu(this, app_, album_)); });
}

void ShelfItem::setAlbum(const data::Album& album)
{
    if (album == album_) return;
    album_ = album;
    ++serial_;
    setAccessibleName(album_.name);
    spineArt_.setUrl(album_.imageUrl);
    faceArt_.setUrl(album_.imageUrl);
    refreshPalette();
    update();
}

void ShelfItem::refreshPalette()
{
    CoverPaletteRef known = CoverColors::instance().peek(album_.imageUrl);
    if (!known) known = CoverPalette::fallback();
    if (known == palette_ && more_) return;
    palette_ = known;
    if (more_) more_->setOnCover(true, palette_->darkText());
    update();
}

void ShelfItem::place(const QRectF& box, double focus, double scale, double opacity, bool settled, bool destination)
{
    const bool changed =
        box != base_ || focus != focus_ || scale != scale_ || opacity != opacity_ || destination != destination_;
    destination_ = destination;
    base_ = box;
    focus_ = focus;
    scale_ = scale;
    opacity_ = opacity;
    if (settled != settled_) {
        settled_ = settled;
        followLift();
    }
    if (!changed) return;
    applyGeometry();
    update();
}

QRectF ShelfItem::boxInWidget() const
{
    const double f = focus_;
    const double margin = 8 * f;
    return QRectF(offset_.x() + margin * scale_, offset_.y(), ShelfItemSize::width(f, album_.spineWidth) * scale_,
                  ShelfItemSize::height(f) * scale_);
}

void ShelfItem::onStatesChanged()
{
    followLift();
    update();
}

void ShelfItem::followLift()
{
    const bool lifted = hovered() && settled_ && focus_ == 0;
    lift_.animateTo(lifted ? kLift : 0.0, theme::shelf::liftMs, motion::Curve::easeOutCubic());
}

void ShelfItem::applyGeometry()
{
    const QRectF real = base_.translated(0, -lift_.value() * scale_);
    const QRect whole(QPoint(int(std::floor(real.left())), int(std::floor(real.top()))),
                      QPoint(int(std::ceil(real.right())) - 1, int(std::ceil(real.bottom())) - 1));
    offset_ = real.topLeft() - QPointF(whole.topLeft());
    if (whole != geometry()) setGeometry(whole);
    syncButtons();
    update();
}

double ShelfItem::buttonsTop() const
{
    const QColor ink = palette_->onTone;
    return kFaceInset + kFaceCover + kFaceTitleGap + faceTitle(album_.name, ink).lineHeight() + kFaceRowGap +
           faceLine(album_.artists, ink).lineHeight() + kFaceButtonsGap;
}

void ShelfItem::syncButtons()
{
    if (focus_ <= kFaceFrom) {
        if (play_) play_->hide();
        if (more_) more_->hide();
        return;
    }
    if (!play_) {
        play_ = new ShelfPlayButton(this);
        play_->setOnTap([this] { async::start(app_.playAlbumById(album_.id), kShelfItemLog); });
        more_ = new ShelfMoreButton(this);
        more_->setOnCover(true, palette_->darkText());
        more_->setOnTap([this] { common::menuBelow(more_, menus::albumMenu(more_, app_, album_)); });
    }
    const double opacity = std::clamp((focus_ - kFaceFrom) / (1 - kFaceFrom), 0.0, 1.0) * opacity_;
    const double s = scale_;
    const double left = 8 * focus_ + kFaceInset;
    const double top = buttonsTop();
    const double grow = ShelfPlayButton::kGrowRoom;
    const double playSide = ShelfPlayButton::kSize + 2 * grow;
    const QPointF playAt = offset_ + QPointF(left - grow, top - grow) * s;
    play_->setGeometry(QRect(playAt.toPoint(), QSize(int(std::lround(playSide * s)), int(std::lround(playSide * s)))));
    const double moreSide = buttons::dims(BtnSize::m).height;
    const QPointF moreAt =
        offset_ +
        QPointF(left + ShelfPlayButton::kSize + kButtonGap, top + (ShelfPlayButton::kSize - moreSide) / 2) * s;
    more_->setGeometry(QRect(moreAt.toPoint(), QSize(int(std::lround(moreSide * s)), int(std::lround(moreSide * s)))));
    play_->setScale(s);
    more_->setScale(s);
    play_->setOpacity(opacity);
    more_->setOpacity(opacity);
    play_->show();
    more_->show();
}

void ShelfItem::paintArt(QPainter& p, CoverArt& art, const QRectF& box, double radius) const
{
    // Requested and drawn at the size it is shown at.
    const QRectF real = p.transform().mapRect(box);
    p.save();
    p.resetTransform();
    art.paint(p, real, radius * scale_);
    p.restore();
}

void ShelfItem::paintRestingSpine(QPainter& p)
{
    const double ratio = ratioOf(p);
    const QRectF box(0, 0, album_.spineWidth * scale_, ShelfItemSize::height(0) * scale_);
    const QSize pixels(int(std::ceil(box.width() * ratio)), int(std::ceil(box.height() * ratio)));
    if (pixels.isEmpty()) return;
    const auto key = [&] {
        const ImageSlot& slot = spineArt_.slot();
        return PictureKey{pixels, ratio, palette_.get(), slot.pixmap().cacheKey(), int(slot.state()), serial_};
    };
    if (spinePicture_.isNull() || spineKey_ != key()) {
        QPixmap picture(pixels);
        picture.setDevicePixelRatio(ratio);
        picture.fill(theme::colors::clear);
        QPainter q(&picture);
        q.setRenderHint(QPainter::Antialiasing);
        q.scale(scale_, scale_);
        const QRectF virtualBox(0, 0, album_.spineWidth, ShelfItemSize::height(0));
        theme::squircle(theme::shelf::radiusBase).fill(palette_->tone).paint(q, virtualBox);
        paintSpine(q, virtualBox, 1);
        q.end();
        spinePicture_ = picture;
        // The cover may have been asked for just now.
        spineKey_ = key();
    }
    p.drawPixmap(onPixels(offset_, ratio), spinePicture_);
}

void ShelfItem::paintFaceCover(QPainter& p, const QRectF& box)
{
    const double ratio = ratioOf(p);
    const QRectF real = p.transform().mapRect(box);
    const QSize pixels(int(std::ceil(real.width() * ratio)), int(std::ceil(real.height() * ratio)));
    if (pixels.isEmpty()) return;
    const double radius = theme::shelf::faceCoverRadius * scale_;
    // Once asked for, the large cover stays; before, a passing album shows
    // its spine's cover.
    const bool large = destination_ || faceArt_.slot().state() != ImageSlot::State::empty;
    const QPixmap& small = spineArt_.slot().pixmap();
    if (!large && small.isNull()) return;
    const auto key = [&] {
        if (!large) return PictureKey{pixels, ratio, nullptr, small.cacheKey(), -1, serial_, false};
        const ImageSlot& slot = faceArt_.slot();
        return PictureKey{pixels, ratio, nullptr, slot.pixmap().cacheKey(), int(slot.state()), serial_, true};
    };
    if (faceCoverPicture_.isNull() || faceCoverKey_ != key()) {
        QPixmap picture(pixels);
        picture.setDevicePixelRatio(ratio);
        picture.fill(theme::colors::clear);
        QPainter q(&picture);
        q.setRenderHint(QPainter::Antialiasing);
        // A passing album's spine cover is enlarged once, not on every step.
        if (large)
            faceArt_.paint(q, QRectF(QPointF(0, 0), real.size()), radius);
        else
            q.drawPixmap(QRectF(QPointF(0, 0), real.size()), small, QRectF(small.rect()));
        q.end();
        faceCoverPicture_ = picture;
        faceCoverKey_ = key();
    }
    p.save();
    p.resetTransform();
    p.drawPixmap(onPixels(real.topLeft(), ratio), faceCoverPicture_);
    p.restore();
}

void ShelfItem::paintContent(QPainter& p, const QRectF&, bool, bool)
{
    if (scale_ <= 0 || opacity_ <= 0) return;
    const double f = focus_;
    p.setOpacity(opacity_);
    if (f == 0) {
        paintRestingSpine(p);
        return;
    }
    p.translate(offset_);
    p.scale(scale_, scale_);
    const QRectF box(8 * f, 0, ShelfItemSize::width(f, album_.spineWidth), ShelfItemSize::height(f));
    theme::squircle(theme::shelf::radiusGrowth * f + theme::shelf::radiusBase).fill(palette_->tone).paint(p, box);
    // Nothing reaches into the rounded corners, so the box's rectangle clips
    // the face while the item is still narrower than it.
    p.setClipRect(box, Qt::IntersectClip);
    if (f < kSpineUntil) paintSpine(p, box, std::clamp(1 - f / kSpineUntil, 0.0, 1.0));
    if (f > kFaceFrom) paintFace(p, box, std::clamp((f - kFaceFrom) / (1 - kFaceFrom), 0.0, 1.0));
}

void ShelfItem::paintSpine(QPainter& p, const QRectF& box, double opacity)
{
    const double a = album_.spineWidth;
    const double h = box.height();
    p.save();
    p.setOpacity(p.opacity() * opacity);
    const double length = h - a - kSpineTextFoot;
    if (length > 0) {
        const QFont titleFont = theme::ts(15, theme::Ts().w(800).f(theme::F::semi)).font;
        const QFont artistsFont = theme::ts(11, theme::Ts().w(600)).font;
        const QFontMetricsF titleMetrics(titleFont);
        const QFontMetricsF artistsMetrics(artistsFont);
        const QString title = titleMetrics.elidedText(album_.name, Qt::ElideRight, length);
        const double titleWidth = titleMetrics.horizontalAdvance(title);
        const double artistsRoom = length - titleWidth - kSpineTextGap;
        const QString artists =
            artistsRoom > 0 ? artistsMetrics.elidedText(album_.artists, Qt::ElideRight, artistsRoom) : QString();
        const double ascent = std::max(titleMetrics.ascent(), artistsMetrics.ascent());
        const double descent = std::max(titleMetrics.descent(), artistsMetrics.descent());
        const double lineHeight = ascent + descent;
        // Written level once, then turned a quarter turn clockwise so that it
        // reads from top to bottom: turning a picture by a right angle is a
        // copy, turned text would be drawn glyph outline by glyph outline.
        const double ratio = ratioOf(p) * p.transform().m11();
        const QSize pixels(int(std::ceil(length * ratio)), int(std::ceil(lineHeight * ratio)));
        QImage level(pixels, QImage::Format_ARGB32_Premultiplied);
        level.fill(theme::colors::clear);
        {
            QPainter q(&level);
            q.setRenderHint(QPainter::TextAntialiasing);
            q.scale(ratio, ratio);
            q.setPen(palette_->onTone);
            q.setFont(titleFont);
            q.drawText(QPointF(0, ascent), title);
            if (!artists.isEmpty()) {
                q.setPen(faded(palette_->onTone, theme::shelf::spineArtistsAlpha));
                q.setFont(artistsFont);
                q.drawText(QPointF(titleWidth + kSpineTextGap, ascent), artists);
            }
        }
        const QImage turned = level.transformed(QTransform().rotate(90));
        p.drawImage(QRectF(box.left() + a / 2 - lineHeight / 2, kSpineTextTop, lineHeight, length), turned);
    }
    p.restore();
    p.save();
    p.setOpacity(p.opacity() * opacity);
    const double side = a - 2 * kSpineCoverInset;
    if (side > 0)
        paintArt(p, spineArt_,
                 QRectF(box.left() + kSpineCoverInset, box.bottom() - kSpineCoverInset - side, side, side),
                 theme::shelf::spineCoverRadius);
    p.restore();
}

void ShelfItem::paintFace(QPainter& p, const QRectF& box, double opacity)
{
    p.save();
    p.setOpacity(p.opacity() * opacity);
    const double left = box.left() + kFaceInset;
    paintFaceCover(p, QRectF(left, kFaceInset, kFaceCover, kFaceCover));
    paintFaceText(p, QPointF(left, kFaceInset + kFaceCover + kFaceTitleGap));
    p.restore();
}

double ShelfItem::faceTextHeight() const
{
    const QColor ink = palette_->onTone;
    return faceTitle(album_.name, ink).lineHeight() + kFaceRowGap + faceLine(album_.artists, ink).lineHeight();
}

void ShelfItem::paintFaceText(QPainter& p, QPointF at)
{
    // Room for glyphs reaching past their lines.
    constexpr double kRoom = 8;
    const QRectF block(at.x() - kRoom, at.y() - kRoom, kFaceCover + 2 * kRoom, faceTextHeight() + 2 * kRoom);
    p.save();
    const QRectF real = p.transform().mapRect(block);
    p.resetTransform();
    const double ratio = ratioOf(p);
    const QSize pixels(int(std::ceil(real.width() * ratio)), int(std::ceil(real.height() * ratio)));
    if (pixels.isEmpty()) {
        p.restore();
        return;
    }
    const PictureKey key{pixels, ratio, palette_.get(), 0, 0, serial_, false, scale_};
    if (faceTextPicture_.isNull() || faceTextKey_ != key) {
        QPixmap picture(pixels);
        picture.setDevicePixelRatio(ratio);
        picture.fill(theme::colors::clear);
        QPainter q(&picture);
        q.setRenderHint(QPainter::Antialiasing);
        q.scale(scale_, scale_);
        q.translate(-block.topLeft());
        paintFaceLines(q, at);
        q.end();
        faceTextPicture_ = picture;
        faceTextKey_ = key;
    }
    p.drawPixmap(onPixels(real.topLeft(), ratio), faceTextPicture_);
    p.restore();
}

void ShelfItem::paintFaceLines(QPainter& p, QPointF at) const
{
    const double left = at.x();
    double y = at.y();
    const QColor ink = palette_->onTone;
    const theme::Tx title = faceTitle(album_.name, ink);
    title.paint(p, QRectF(left, y, kFaceCover, title.lineHeight()));
    y += title.lineHeight() + kFaceRowGap;
    const QString yearText = _releasedText(album_);
    const theme::Tx year = faceLine(yearText, faded(ink, theme::shelf::faceYearAlpha));
    const double yearWidth = yearText.isEmpty() ? 0 : year.sizeFor(kFaceCover).width();
    const double artistsRoom = kFaceCover - (yearText.isEmpty() ? 0 : kFaceYearGap + yearWidth);
    const theme::Tx artists = faceLine(album_.artists, faded(ink, theme::shelf::faceArtistsAlpha));
    const double artistsWidth = std::min(artists.sizeFor(std::max(1.0, artistsRoom)).width(), artistsRoom);
    if (artistsRoom > 0) artists.paint(p, QRectF(left, y, std::max(1.0, artistsRoom), artists.lineHeight()));
    if (!yearText.isEmpty())
        year.paint(p, QRectF(left + std::max(0.0, artistsWidth) + kFaceYearGap, y, yearWidth, year.lineHeight()));
}

}  // namespace library
