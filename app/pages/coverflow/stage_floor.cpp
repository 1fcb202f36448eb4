#include "pages/coverflow/stage_floor.h"

#include <QLinearGradient>
#include <QPainter>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "pages/coverflow/device_canvas.h"
#include "pages/coverflow/floor_rows.h"
#include "pages/coverflow/theme_coverflow_tokens.h"
#include "ui/device_pixels.h"
#include "ui/kept_picture.h"
#include "ui/text.h"

namespace coverflow {

namespace coverflow_look = theme::coverflow;

namespace {

// The first and last column of a premultiplied picture with a px that is
// not clear; none for a clear picture.
std::optional<std::pair<int, int>> inkColumns(const QImage& image)
{
    int first = image.width();
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
        int x = 0;
        while (x < first && line[x] == 0) ++x;
        first = std::min(first, x);
        int r = image.width() - 1;
        while (r > last && line[r] == 0) --r;
        last = std::max(last, r);
    }
    if (last < first) return std::nullopt;
    return std::pair(first, last);
}

}  // namespace

StageFloor::StageFloor(QWidget* parent)
    : QWidget(parent),
      caption_(this, {.durationMs = coverflow_look::captionMs,
                      .in = motion::Curve::easeOutCubic(),
                      .out = motion::Curve::easeInCubic(),
                      .transition = motion::switch_transition::fade()})
{
    setObjectName(QStringLiteral("coverflow_floor"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void StageFloor::setMetrics(const StageMetrics& metrics)
{
    metrics_ = metrics;
    update();
}

void StageFloor::showCaption(const QString& key, const QString& title, const QString& subtitle, int direction,
                             bool animate)
{
    title_ = title;
    subtitle_ = subtitle;
    // A move to the right brings the new caption in from the right and sends
    // the old one out to the left.
    caption_.setTransition(motion::switch_transition::fadeSlide(QPointF(kSlide * direction, 0), true));
    // Written once at full opacity into a picture, which the switch then
    // moves and fades: text written at an opacity below 1 costs many times
    // more, on every frame of the switch. The picture keeps only the columns
    // the text touches: the clear rest of the caption's width would be laid
    // on every frame for nothing.
    struct CaptionPicture {
        QPixmap pixmap;
        double width = -1;
        double ratio = 0;
        // Where the kept columns begin, in device px from the caption's left.
        int left = 0;
    };
    auto picture = std::make_shared<CaptionPicture>();
    caption_.show(
        key,
        [title, subtitle, picture](QPainter& p, const QRectF& box) {
            const double ratio = device_pixels::ratioOf(p);
            const double width = std::max(1.0, box.width() - 2 * kTitleInset);
            if (picture->width != width || picture->ratio != ratio) {
                const theme::Tx head =
                    theme::tx(title, 30, theme::Ts().w(900).f(theme::F::wide).c(coverflow_look::title),
                              theme::TxOptions(1, Qt::AlignHCenter));
                const theme::Tx sub =
                    theme::tx(subtitle, 15, theme::Ts().w(600).c(theme::wa(coverflow_look::subtitleAlpha)),
                              theme::TxOptions(1, Qt::AlignHCenter));
                const double headHeight = head.lineHeight();
                const double height = headHeight + kTitleGap + sub.lineHeight();
                picture->width = width;
                picture->ratio = ratio;
                const QImage drawn = drawnImage(
                    QSize(int(std::ceil(width * ratio)), int(std::ceil(height * ratio))), ratio, [&](QPainter& q) {
                        head.paint(q, QRectF(0, 0, width, headHeight));
                        sub.paint(q, QRectF(0, headHeight + kTitleGap, width, sub.lineHeight()));
                    });
                const std::optional<std::pair<int, int>> ink = inkColumns(drawn);
                picture->left = ink ? ink->first : 0;
                picture->pixmap =
                    ink ? QPixmap::fromImage(drawn.copy(ink->first, 0, ink->second - ink->first + 1, drawn.height()))
                        : QPixmap();
                picture->pixmap.setDevicePixelRatio(ratio);
            }
            if (picture->pixmap.isNull()) return;
            // Whole device px from where the whole width would lie: its px
            // land where they would have.
            p.drawPixmap(QPointF(box.left() + kTitleInset + picture->left / ratio, box.top()), picture->pixmap);
        },
        animate);
}

void StageFloor::clearCaption()
{
    title_.clear();
    subtitle_.clear();
    caption_.clear();
    update();
}

const QImage& StageFloor::fadeColumn(double ratio)
{
    const QSize pixels(1, int(std::ceil(metrics_.floorHeight * ratio)));
    if (fade_.size() == pixels && fade_.devicePixelRatio() == ratio && fadeHeight_ == metrics_.floorHeight)
        return fade_;
    fadeHeight_ = metrics_.floorHeight;
    fade_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    fade_.setDevicePixelRatio(ratio);
    fade_.fill(theme::colors::clear);
    QPainter q(&fade_);
    QLinearGradient floor(0, 0, 0, metrics_.floorHeight);
    floor.setColorAt(0, theme::withAlpha(coverflow_look::stage, 0));
    floor.setColorAt(1, coverflow_look::stage);
    q.fillRect(QRectF(0, 0, 1.0 / ratio, metrics_.floorHeight), floor);
    return fade_;
}

void StageFloor::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1 || metrics_.side <= 0) return;
    QPainter p(this);
    const double w = width();
    const double ratio = device_pixels::ratioOf(p);
    // The fade from its top on whole device px, then the black from the row
    // a fill by the painter would begin at.
    const double fadeTop = device_pixels::onPixels(QPointF(0, metrics_.floorTop), ratio).y();
    DeviceCanvas canvas;
    if (canvas.begin(p, QRectF(0, fadeTop, w, std::max(0.0, height() - fadeTop)))) {
        const QTransform& toImage = canvas.toImage();
        const int fadeRow = int(std::lround(toImage.map(QPointF(0, fadeTop)).y()));
        const int blackRow = int(std::lround(toImage.map(QPointF(0, metrics_.blackTop)).y()));
        layFloorRows(canvas.image(), canvas.clip(), fadeColumn(ratio), fadeRow, blackRow,
                     qPremultiply(QColor(coverflow_look::stage).rgba()), *strips_);
        canvas.end(p);
    }
    p.setRenderHint(QPainter::Antialiasing);
    caption_.paint(p, QRectF(0, metrics_.titleTop, w, std::max(0.0, height() - metrics_.titleTop)));
}

}  // namespace coverflow
