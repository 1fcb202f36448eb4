#include "pages/library/shelf_item.h"

#include <QCache>
#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <cmath>

#include "core/async.h"
#include "covers/cover_color.h"
#include "l10n/l10n.h"
#include "pages/library/album_order.h"
#include "pages/library/center_shelf.h"
#include "pages/library/pixel_pool.h"
#include "pages/library/theme_shelf_tokens.h"
#include "state/app_state.h"
#include "ui/album_menu.h"
#include "ui/device_pixels.h"
#include "ui/icons.h"
#include "ui/menu_below.h"
#include "ui/squircle.h"
#include "ui/text.h"

namespace library {

namespace {

const QString kShelfItemLog = QStringLiteral("library: ");

constexpr double kFaceTitleGap = 10;
constexpr double kFaceRowGap = 6;
constexpr double kFaceYearGap = 12;
constexpr double kFaceButtonsGap = 12;
constexpr double kButtonGap = 12;

// A spine's bare tone, the stand-in for a picture not made yet: one per
// width and tone, shared by all the albums.
const BareSpine& bareSpine(double spine, double scale, double ratio, const QColor& tone)
{
    static QCache<QString, BareSpine> made(128);
    const QString key = QStringLiteral("%1:%2:%3:%4").arg(spine).arg(scale).arg(ratio).arg(tone.rgba());
    if (BareSpine* known = made.object(key)) return *known;
    auto* kept =
        new BareSpine(makeBareSpine(spine, ShelfItemSize::height(0), theme::shelf::radiusBase, scale, ratio, tone));
    made.insert(key, kept);
    return *kept;
}

// A squircle of the radius (device px) and tone, `side` * 2 pixels square:
// its quarters are the corners of any larger one.
const QPixmap& movingCorners(int side, int radius, const QColor& tone)
{
    static QCache<QString, QPixmap> made(32);
    const QString key = QStringLiteral("%1:%2:%3").arg(side).arg(radius).arg(tone.rgba());
    if (QPixmap* known = made.object(key)) return *known;
    QImage image(2 * side, 2 * side, QImage::Format_ARGB32_Premultiplied);
    image.fill(theme::colors::clear);
    {
        QPainter q(&image);
        q.setRenderHint(QPainter::Antialiasing);
        q.fillPath(theme::squirclePath(QRectF(0, 0, 2 * side, 2 * side), radius), tone);
    }
    auto* kept = new QPixmap(QPixmap::fromImage(std::move(image)));
    made.insert(key, kept);
    return *kept;
}

// The coverage of a squircle's corner of the radius (device px), `side`
// pixels square; the other corners are its mirror images.
const QImage& squircleCorner(int side, double radius)
{
    static QCache<QString, QImage> made(16);
    const QString key = QStringLiteral("%1:%2").arg(side).arg(radius);
    if (QImage* known = made.object(key)) return *known;
    auto* corner = new QImage(side, side, QImage::Format_Alpha8);
    corner->fill(0);
    {
        QPainter q(corner);
        q.setRenderHint(QPainter::Antialiasing);
        const double extent = 4.0 * side + 4 * radius;
        q.fillPath(theme::squirclePath(QRectF(0, 0, extent, extent), radius), theme::colors::black);
    }
    made.insert(key, corner);
    return *corner;
}

// Fades the square of `image` (premultiplied) at `at`, as large as `corner`,
// by the corner's coverage, mirrored for a right or a bottom corner.
void fadeCorner(QImage& image, QPoint at, const QImage& corner, bool right, bool bottom)
{
    const int side = corner.width();
    for (int y = 0; y < side; ++y) {
        const uchar* line = corner.constScanLine(bottom ? side - 1 - y : y);
        QRgb* pixels = reinterpret_cast<QRgb*>(image.scanLine(at.y() + y)) + at.x();
        for (int x = 0; x < side; ++x) {
            const int coverage = line[right ? side - 1 - x : x];
            if (coverage == 255) continue;
            const QRgb c = pixels[x];
            const auto part = [coverage](int v) { return (v * coverage + 127) / 255; };
            pixels[x] = qRgba(part(qRed(c)), part(qGreen(c)), part(qBlue(c)), part(qAlpha(c)));
        }
    }
}

// The corner of the image, `side` pixels square (0 top left, 1 top right,
// 2 bottom left, 3 bottom right), faded by the coverage of a squircle of the
// radius (device px).
QImage roundedCorner(const QImage& image, int which, int side, double radius)
{
    const bool right = which % 2 == 1;
    const bool bottom = which >= 2;
    QImage piece = image.copy(QRect(right ? image.width() - side : 0, bottom ? image.height() - side : 0, side, side))
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    piece.setDevicePixelRatio(1);
    fadeCorner(piece, QPoint(0, 0), squircleCorner(side, radius), right, bottom);
    return piece;
}

// A copy of the cover filling `size` pixels (scaled and cut about its middle
// when it was decoded at another size or shape), its corners faded by the
// coverage of a squircle of the radius (device px). Made with plain loops: a
// path filled with the cover would go through the threaded fills.
QImage roundedSpineCover(const QImage& cover, QSize size, double radius)
{
    QImage fitted = cover.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    fitted.setDevicePixelRatio(1);
    if (fitted.size() != size) {
        fitted = fitted.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        fitted = fitted.copy(
            QRect(QPoint((fitted.width() - size.width()) / 2, (fitted.height() - size.height()) / 2), size));
    }
    const int side = std::min({int(std::ceil(radius * 1.5)) + 2, size.width() / 2, size.height() / 2});
    if (side <= 0) return fitted;
    const QImage& corner = squircleCorner(side, radius);
    for (int which = 0; which < 4; ++which) {
        const bool right = which % 2 == 1;
        const bool bottom = which >= 2;
        const QPoint at(right ? size.width() - side : 0, bottom ? size.height() - side : 0);
        fadeCorner(fitted, at, corner, right, bottom);
    }
    return fitted;
}

// Pictures of one size handed from album to album as they pass the
// middle (the small cover stretched to the face's size, the face's text). A
// fresh picture this large costs the frame that first touches it a
// millisecond or more of page faults, so when none of the size is kept one
// is made after the frame, for the next album.
class PictureStock {
public:
    // A kept picture of the size (its pixels as they were left), or null.
    QImage take(QSize pixels)
    {
        for (qsizetype i = 0; i < free_.size(); ++i)
            if (free_[i].size() == pixels) return free_.takeAt(i);
        if (!making_) {
            making_ = true;
            QTimer::singleShot(0, [this, pixels] {
                making_ = false;
                QImage fresh = pooledPicture(pixels);
                fresh.fill(theme::colors::clear);
                giveBack(std::move(fresh));
            });
        }
        return {};
    }

    void giveBack(QImage picture)
    {
        if (picture.isNull()) return;
        if (free_.size() >= kKept) free_.removeFirst();
        free_.append(std::move(picture));
    }

private:
    static constexpr qsizetype kKept = 3;
    QList<QImage> free_;
    bool making_ = false;
};

PictureStock& stretchedCovers()
{
    static PictureStock stock;
    return stock;
}

PictureStock& faceTexts()
{
    static PictureStock stock;
    return stock;
}

// The buttons of the face-out albums, drawn once per look and copied while
// the shelf moves them; albums passing the middle share them.
SharedPictures& shelfButtonPictures()
{
    static SharedPictures pictures(24);
    return pictures;
}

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
    const QString look = QStringLiteral("play:%1:%2:%3").arg(scale_).arg(press_.value()).arg(theme::P.bg);
    shelfButtonPictures().paint(p, *this, look, opacity_, [this](QPainter& q) { paintFace(q); });
}

void ShelfPlayButton::paintFace(QPainter& p)
{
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
    // Its fill and press scale follow the pointer through animations; its
    // colours follow the cover under it.
    const QString look = QStringLiteral("more:%1:%2:%3:%4:%5")
                             .arg(scale_)
                             .arg(currentFill().rgba())
                             .arg(colors().foreground.rgba())
                             .arg(currentScale())
                             .arg(isEnabled());
    shelfButtonPictures().paint(p, *this, look, opacity_, [&](QPainter& q) {
        q.scale(scale_, scale_);
        IconBtn::paintContent(q, QRectF(rect.topLeft() / scale_, rect.size() / scale_), hovered, pressed);
    });
}

// ShelfItem

ShelfItem::ShelfItem(AppState& app, data::Album album, QWidget* parent)
    : Tap(parent), app_(app), album_(std::move(album)), palette_(CoverPalette::fallback()), lift_(this, 0.0, [this] {
          applyGeometry();
      })
{
    setAccessibleName(album_.name);
    freshCovers();
    paletteAsk_.setSingleShot(true);
    paletteAsk_.setInterval(0);
    connect(&paletteAsk_, &QTimer::timeout, this, [this] {
        // An album that left the view in the meantime asks for nothing.
        if (!isHidden()) CoverColors::instance().request(album_.imageUrl);
    });
    connect(&CoverColors::instance(), &CoverColors::changed, this, &ShelfItem::refreshPalette);
    refreshPalette();
    setOnSecondaryTap([this](QPoint at) { menu::showMenu(this, at, menus::albumMenu(this, app_, album_)); });
}

void ShelfItem::setAlbum(const data::Album& album)
{
    if (album == album_) return;
    // A rescan of touched files changes when an album was added, which no
    // picture shows: the pictures it has stay, and it is not painted again.
    const bool looksTheSame = album.name == album_.name && album.artists == album_.artists &&
                              album.imageUrl == album_.imageUrl && album.spineWidth == album_.spineWidth &&
                              _releasedText(album) == _releasedText(album_);
    album_ = album;
    if (looksTheSame) return;
    ++serial_;
    setAccessibleName(album_.name);
    spineArt_->setUrl(album_.imageUrl);
    faceArt_->setUrl(album_.imageUrl);
    refreshPalette();
    update();
}

void ShelfItem::showAlbum(const data::Album& album)
{
    album_ = album;
    ++serial_;
    setAccessibleName(album_.name);
    // Nothing of the album shown before may stand in for this one: not its
    // pictures, nor its covers while this one's load.
    dropPictures();
    freshCovers();
    lift_.set(0.0);
    refreshPalette();
    update();
}

void ShelfItem::dropPictures()
{
    spineKey_ = spineCoverKey_ = faceCoverKey_ = faceTextKey_ = PictureKey();
    spinePicture_ = QImage();
    spineText_ = QImage();
    spineTextBox_ = QSizeF();
    spineCoverPicture_ = QPixmap();
    spineCoverAt_ = QPoint();
    faceCoverPicture_ = QPixmap();
    for (QPixmap& corner : corners_) corner = QPixmap();
    cornersKey_ = 0;
    cornersRadius_ = 0;
    dropFacePictures();
}

void ShelfItem::dropFacePictures()
{
    faceTextKey_ = stretchedKey_ = PictureKey();
    faceTexts().giveBack(std::exchange(faceTextPicture_, QImage()));
    stretchedCovers().giveBack(std::exchange(stretchedPicture_, QImage()));
}

void ShelfItem::freshCovers()
{
    // Covers load between frames: an album the shelf passes asks for its
    // cover while it paints, and draws without it until it arrives.
    spineArt_.emplace(this);
    faceArt_.emplace(this);
    spineArt_->setDeferred(true);
    faceArt_->setDeferred(true);
    spineArt_->setUrl(album_.imageUrl);
    faceArt_->setUrl(album_.imageUrl);
}

void ShelfItem::refreshPalette()
{
    const CoverColors& colors = CoverColors::instance();
    CoverPaletteRef known = colors.known(album_.imageUrl);
    if (!known) {
        // Reading the cover for its palette starts after the frame: during a
        // spring a dozen unknown albums may come into view in one step.
        if (!album_.imageUrl.isEmpty() && !colors.loading(album_.imageUrl)) paletteAsk_.start();
        known = CoverPalette::fallback();
    }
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
    // Pictures of a face no longer shown give their pixels back to the
    // pool at once: the next album passing the middle takes them.
    if (focus_ <= kFaceFrom && (!faceTextPicture_.isNull() || !stretchedPicture_.isNull())) dropFacePictures();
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

void ShelfItem::paintMovingShape(QPainter& p, const QRectF& box, double radius)
{
    const double ratio = device_pixels::ratioOf(p);
    const QRectF real = p.transform().mapRect(box);
    const QRect pixels(QPoint(int(std::lround(real.left() * ratio)), int(std::lround(real.top() * ratio))),
                       QPoint(int(std::lround(real.right() * ratio)) - 1, int(std::lround(real.bottom() * ratio)) - 1));
    const int round = int(std::lround(radius * scale_ * ratio));
    const int side = int(std::ceil(round * 1.5)) + 2;
    const QColor tone = palette_->tone;
    if (p.opacity() < 1 || tone.alpha() < 255 || 2 * side > pixels.width() || 2 * side > pixels.height()) {
        theme::squircle(radius).fill(tone).paint(p, box);
        return;
    }
    // As copies: the four corners from a picture made once per radius and
    // tone, the rest filled as rectangles on whole device pixels. The shape
    // changes on every step; filling it along its path would hand the work
    // to worker threads, which a busy machine may not run in time.
    const QPixmap& corners = movingCorners(side, round, tone);
    p.save();
    p.resetTransform();
    p.setRenderHint(QPainter::Antialiasing, false);
    const auto put = [&](int x, int y, int sx, int sy) {
        p.drawPixmap(QRectF(QPointF(x, y) / ratio, QSizeF(side, side) / ratio), corners, QRectF(sx, sy, side, side));
    };
    const int right = pixels.right() + 1 - side;
    const int bottom = pixels.bottom() + 1 - side;
    put(pixels.left(), pixels.top(), 0, 0);
    put(right, pixels.top(), side, 0);
    put(pixels.left(), bottom, 0, side);
    put(right, bottom, side, side);
    const auto fill = [&](const QRect& r) {
        if (!r.isEmpty()) p.fillRect(QRectF(QPointF(r.topLeft()) / ratio, QSizeF(r.size()) / ratio), tone);
    };
    fill(QRect(pixels.left() + side, pixels.top(), pixels.width() - 2 * side, pixels.height()));
    fill(QRect(pixels.left(), pixels.top() + side, side, pixels.height() - 2 * side));
    fill(QRect(right, pixels.top() + side, side, pixels.height() - 2 * side));
    p.restore();
}

void ShelfItem::paintRestingSpine(QPainter& p)
{
    const double ratio = device_pixels::ratioOf(p);
    const QSize pixels = spinePixels(album_.spineWidth, ShelfItemSize::height(0), scale_, ratio);
    if (pixels.isEmpty()) return;
    const PictureKey key{pixels, ratio, palette_.get(), 0, 0, serial_, false, scale_};
    if (spineKey_ != key && (!budget_ || budget_->take())) makeSpinePicture(ratio);
    const QPointF origin = device_pixels::onPixels(offset_, ratio);
    // A picture of another look but the same size (a palette that arrived, a
    // renamed album) stands in until the new one comes.
    if (!spinePicture_.isNull() && spinePicture_.size() == pixels && spineKey_.ratio == ratio) {
        p.drawImage(origin, spinePicture_);
    } else {
        bareSpine(album_.spineWidth, scale_, ratio, palette_->tone).paint(p, origin);
    }
    paintSpineCover(p, origin, ratio);
}

void ShelfItem::makeSpinePicture(double ratio)
{
    const double height = ShelfItemSize::height(0);
    SpineLook look;
    look.title = album_.name;
    look.artists = album_.artists;
    look.spine = album_.spineWidth;
    look.height = height;
    look.scale = scale_;
    look.ratio = ratio;
    look.tone = palette_->tone;
    look.ink = palette_->onTone;
    look.artistsInk = faded(palette_->onTone, theme::shelf::spineArtistsAlpha);
    look.titleFont = theme::ts(15, theme::Ts().w(800).f(theme::F::semi)).font;
    look.artistsFont = theme::ts(11, theme::Ts().w(600)).font;
    look.bare = bareSpine(album_.spineWidth, scale_, ratio, palette_->tone);
    SpinePicture made = library::makeSpinePicture(look);
    spineKey_ =
        PictureKey{spinePixels(look.spine, height, scale_, ratio), ratio, palette_.get(), 0, 0, serial_, false, scale_};
    spinePicture_ = std::move(made.picture);
    spineText_ = std::move(made.text);
    spineText_.setDevicePixelRatio(ratio);
    spineTextBox_ = made.textBox;
}

void ShelfItem::paintSpineCover(QPainter& p, QPointF origin, double ratio)
{
    if (readySpineCover(ratio)) p.drawPixmap(origin + QPointF(spineCoverAt_) / ratio, spineCoverPicture_);
}

bool ShelfItem::readySpineCover(double ratio)
{
    const double s = scale_;
    const double side = album_.spineWidth - 2 * kSpineCoverInset;
    if (side <= 0) return false;
    const double h = ShelfItemSize::height(0);
    // Where the cover stands in the spine's picture, in real px, and the
    // device pixels it touches there.
    const QRectF real(kSpineCoverInset * s, (h - kSpineCoverInset - side) * s, side * s, side * s);
    const QRect touched(QPoint(int(std::floor(real.left() * ratio)), int(std::floor(real.top() * ratio))),
                        QPoint(int(std::ceil(real.right() * ratio)) - 1, int(std::ceil(real.bottom() * ratio)) - 1));
    if (touched.isEmpty()) return false;
    const auto key = [&] {
        const ImageSlot& slot = spineArt_->slot();
        return PictureKey{touched.size(), ratio, nullptr, slot.pixmap().cacheKey(), int(slot.state()), serial_};
    };
    if (spineCoverKey_ != key() || spineCoverAt_ != touched.topLeft()) {
        spineArt_->requestPixels(covers::decodeWidth(real.width(), ratio));
        const ImageSlot& slot = spineArt_->slot();
        if (slot.pixmap().isNull() && slot.state() != ImageSlot::State::failed) {
            // Nothing to draw until the cover arrives; every album coming
            // into view is here in its first frame.
            spineCoverPicture_ = QPixmap();
            spineCoverAt_ = touched.topLeft();
            spineCoverKey_ = key();
            return false;
        }
        const QPoint shownAt(int(std::lround(real.left() * ratio)), int(std::lround(real.top() * ratio)));
        const QSize shown(int(std::lround(real.width() * ratio)), int(std::lround(real.height() * ratio)));
        if (!slot.pixmap().isNull() && slot.state() != ImageSlot::State::failed && !shown.isEmpty()) {
            // The cover laid onto whole device pixels by copies alone.
            QImage picture(touched.size(), QImage::Format_ARGB32_Premultiplied);
            picture.fill(theme::colors::clear);
            {
                QPainter q(&picture);
                q.drawImage(shownAt - touched.topLeft(), roundedSpineCover(slot.pixmap().toImage(), shown,
                                                                           theme::shelf::spineCoverRadius * s * ratio));
            }
            picture.setDevicePixelRatio(ratio);
            spineCoverPicture_ = QPixmap::fromImage(std::move(picture));
            spineCoverAt_ = touched.topLeft();
            spineCoverKey_ = key();
            return true;
        }
        // A failed cover's stand-in, or a cover too small to lay by copies.
        QPixmap picture(touched.size());
        picture.setDevicePixelRatio(ratio);
        picture.fill(theme::colors::clear);
        QPainter q(&picture);
        q.translate(-QPointF(touched.topLeft()) / ratio);
        spineArt_->paint(q, real, theme::shelf::spineCoverRadius * s);
        q.end();
        spineCoverPicture_ = picture;
        spineCoverAt_ = touched.topLeft();
        spineCoverKey_ = key();
    }
    return !spineArt_->slot().pixmap().isNull() || spineArt_->slot().state() == ImageSlot::State::failed;
}

void ShelfItem::paintFaceCover(QPainter& p, const QRectF& box)
{
    const double ratio = device_pixels::ratioOf(p);
    const QRectF real = p.transform().mapRect(box);
    const QSize pixels(int(std::ceil(real.width() * ratio)), int(std::ceil(real.height() * ratio)));
    if (pixels.isEmpty()) return;
    const double radius = theme::shelf::faceCoverRadius * scale_;
    // Once asked for, the large cover stays; before, and while it loads, a
    // passing album shows its spine's cover.
    const bool large = destination_ || faceArt_->slot().state() != ImageSlot::State::empty;
    if (large) faceArt_->requestPixels(covers::decodeWidth(real.width(), ratio));
    const ImageSlot& big = faceArt_->slot();
    const bool showLarge = large && (!big.pixmap().isNull() || big.state() == ImageSlot::State::failed);
    const QPixmap& small = spineArt_->slot().pixmap();
    if (showLarge && !stretchedPicture_.isNull()) {
        stretchedCovers().giveBack(std::exchange(stretchedPicture_, QImage()));
        stretchedKey_ = PictureKey();
    }
    if (!showLarge && small.isNull()) return;
    p.save();
    p.resetTransform();
    const QPointF at = device_pixels::onPixels(real.topLeft(), ratio);
    if (!showLarge) {
        // Stretched once per cover and size with a plain scaled copy onto a
        // clear picture, which is then copied as it is: a scaled copy at an
        // opacity below 1 blends pixel by pixel, several times slower than
        // a plain one, and the album is drawn so on every step it passes.
        const PictureKey key{pixels, ratio, nullptr, small.cacheKey(), 0, serial_};
        if (stretchedPicture_.size() != pixels) {
            stretchedCovers().giveBack(std::exchange(stretchedPicture_, QImage()));
            stretchedPicture_ = stretchedCovers().take(pixels);
            stretchedKey_ = PictureKey();
        }
        if (stretchedPicture_.isNull()) {
            // None kept yet: stretched as it is drawn.
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawPixmap(QRectF(at, QSizeF(pixels) / ratio), small, QRectF(small.rect()));
            p.restore();
            return;
        }
        if (stretchedKey_ != key) {
            stretchedPicture_.setDevicePixelRatio(1);
            stretchedPicture_.fill(theme::colors::clear);
            QPainter q(&stretchedPicture_);
            q.setRenderHint(QPainter::SmoothPixmapTransform, false);
            q.drawPixmap(QRectF(QPointF(0, 0), QSizeF(pixels)), small, QRectF(small.rect()));
            q.end();
            stretchedPicture_.setDevicePixelRatio(ratio);
            stretchedKey_ = key;
        }
        p.drawImage(at, stretchedPicture_);
    } else if (big.state() != ImageSlot::State::failed && big.pixmap().size() == pixels) {
        paintRoundedCover(p, big.pixmap(), at, radius * ratio, ratio);
    } else {
        // A failed cover, or one not decoded at the size shown: made once.
        const PictureKey key{pixels, ratio, nullptr, big.pixmap().cacheKey(), int(big.state()), serial_, true};
        if (faceCoverPicture_.isNull() || faceCoverKey_ != key) {
            QPixmap picture(pixels);
            picture.setDevicePixelRatio(ratio);
            picture.fill(theme::colors::clear);
            QPainter q(&picture);
            faceArt_->paint(q, QRectF(QPointF(0, 0), real.size()), radius);
            q.end();
            faceCoverPicture_ = picture;
            faceCoverKey_ = key;
        }
        p.drawPixmap(at, faceCoverPicture_);
    }
    p.restore();
}

void ShelfItem::paintRoundedCover(QPainter& p, const QPixmap& cover, QPointF at, double radius, double ratio)
{
    // The cover as it is but for its four corners, which are copies made
    // once with the squircle's coverage: only copies onto whole pixels, no
    // path filled over the whole cover.
    const int w = cover.width();
    const int h = cover.height();
    const int side = std::min({int(std::ceil(radius * 1.5)) + 2, w / 2, h / 2});
    const QRect corners[4] = {QRect(0, 0, side, side), QRect(w - side, 0, side, side), QRect(0, h - side, side, side),
                              QRect(w - side, h - side, side, side)};
    if (cornersKey_ != cover.cacheKey() || cornersRadius_ != radius) {
        const QImage image = cover.toImage();
        for (int i = 0; i < 4; ++i) corners_[i] = QPixmap::fromImage(roundedCorner(image, i, side, radius));
        cornersKey_ = cover.cacheKey();
        cornersRadius_ = radius;
    }
    const auto copy = [&](const QPixmap& from, const QRect& part, const QRect& source) {
        if (part.isEmpty()) return;
        // The target spans as many device pixels as the source: a copy.
        p.drawPixmap(QRectF(at + QPointF(part.topLeft()) / ratio, QSizeF(part.size()) / ratio), from, QRectF(source));
    };
    const QRect middle(side, 0, w - 2 * side, h);
    const QRect leftBand(0, side, side, h - 2 * side);
    const QRect rightBand(w - side, side, side, h - 2 * side);
    copy(cover, middle, middle);
    copy(cover, leftBand, leftBand);
    copy(cover, rightBand, rightBand);
    for (int i = 0; i < 4; ++i) copy(corners_[i], corners[i], QRect(QPoint(), corners[i].size()));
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
    paintMovingShape(p, box, theme::shelf::radiusGrowth * f + theme::shelf::radiusBase);
    // Nothing reaches into the rounded corners, so the box's rectangle clips
    // the face while the item is still narrower than it. Set without
    // antialiasing it stays a plain rectangle on device pixels; an
    // antialiased one becomes a clip of spans, which sends every later copy
    // through the threaded fills.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setClipRect(box, Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (f < kSpineUntil) paintSpine(p, box, std::clamp(1 - f / kSpineUntil, 0.0, 1.0));
    if (f > kFaceFrom) paintFace(p, box, std::clamp((f - kFaceFrom) / (1 - kFaceFrom), 0.0, 1.0));
}

void ShelfItem::paintSpine(QPainter& p, const QRectF& box, double opacity)
{
    const double a = album_.spineWidth;
    p.save();
    p.setOpacity(p.opacity() * opacity);
    // The text of the resting spine's picture, once it has been made: a
    // moving spine does not write its own on every step.
    if (!spineText_.isNull() && spineKey_.scale == scale_ && spineKey_.palette == palette_.get() &&
        spineKey_.serial == serial_) {
        // Copied onto whole device pixels, unscaled.
        const double ratio = device_pixels::ratioOf(p);
        const QPointF at = p.transform().map(QPointF(box.left() + a / 2 - spineTextBox_.width() / 2, kSpineTextTop));
        p.resetTransform();
        p.drawImage(device_pixels::onPixels(at, ratio), spineText_);
    } else if (!budget_ || budget_->take())
        makeSpinePicture(device_pixels::ratioOf(p));
    p.restore();
    p.save();
    p.setOpacity(p.opacity() * opacity);
    // The resting spine's cover picture, copied onto whole device pixels.
    const double side = a - 2 * kSpineCoverInset;
    const double ratio = device_pixels::ratioOf(p);
    if (side > 0 && readySpineCover(ratio)) {
        const QPointF at = p.transform().map(QPointF(box.left(), box.bottom() - ShelfItemSize::height(0)));
        p.resetTransform();
        p.drawPixmap(device_pixels::onPixels(at, ratio) + QPointF(spineCoverAt_) / ratio, spineCoverPicture_);
    }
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
    const double ratio = device_pixels::ratioOf(p);
    const QSize pixels(int(std::ceil(real.width() * ratio)), int(std::ceil(real.height() * ratio)));
    if (pixels.isEmpty()) {
        p.restore();
        return;
    }
    const PictureKey key{pixels, ratio, palette_.get(), 0, 0, serial_, false, scale_};
    if (faceTextPicture_.isNull() || faceTextKey_ != key) {
        // Every passing album makes one, on the pixels of one an album
        // dropped before.
        faceTexts().giveBack(std::exchange(faceTextPicture_, QImage()));
        QImage picture = faceTexts().take(pixels);
        if (picture.isNull()) picture = pooledPicture(pixels);
        if (picture.isNull()) {
            p.restore();
            return;
        }
        picture.setDevicePixelRatio(ratio);
        picture.fill(theme::colors::clear);
        QPainter q(&picture);
        q.setRenderHint(QPainter::Antialiasing);
        q.scale(scale_, scale_);
        q.translate(-block.topLeft());
        paintFaceLines(q, at);
        q.end();
        faceTextPicture_ = std::move(picture);
        faceTextKey_ = key;
    }
    p.drawImage(device_pixels::onPixels(real.topLeft(), ratio), faceTextPicture_);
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
