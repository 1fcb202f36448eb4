/*
 * Draws one lyric line from three tweens read at a given clock time, keeping its text layouts and
 * rendered images between frames. Layouts are made on first need and dropped when their text
 * changes; images are made per scale and pixel ratio and can be released on their own. Position,
 * size, look and painting all derive from the same tweens and scale formulas, so they must be
 * changed together for the pane's areas and comparisons to match what is drawn.
 */
#include "pages/now_playing/lyric_row.h"

#include <algorithm>
#include <cmath>

#include "pages/now_playing/theme_lyrics_tokens.h"
#include "ui/strip_paint.h"

namespace now_playing {

double LyricRow::baseOpacity(int distance, bool manual)
{
    if (manual) return distance == 0 ? 1.0 : kManualOpacity;
    switch (distance) {
        case 0: return 1.0;
        case 1: return 0.5;
        case 2: return 0.3;
        default: return 0.18;
    }
}

LyricRow::LyricRow(const data::LyricLine& line, const LyricColumn::Measured& measured)
    : text_(line.text), translation_(line.translation), measured_(measured)
{}

void LyricRow::setLine(const data::LyricLine& line, const LyricColumn::Measured& measured)
{
    // Taken over even when the texts are equal; only a text that differs loses its layout and
    // images.
    measured_ = measured;
    if (line.text != text_) {
        text_ = line.text;
        mainText_.reset();
        mainRest_ = mainFull_ = Sprite{};
    }
    if (line.translation != translation_) {
        translation_ = line.translation;
        translationText_.reset();
        translationRest_ = translationFull_ = Sprite{};
    }
}

double LyricRow::targetOpacity() const
{
    const double base = baseOpacity(distance, manual);
    // Hovering raises a faint line, say from 0.18 to 0.75, and never dims one; the current line is
    // left as it is.
    return hovered && distance != 0 ? std::max(base, kHoverOpacity) : base;
}

QRectF LyricRow::rectAt(qint64 nowMs) const
{
    const double e = emphasis.at(nowMs);
    // Gives the column's resting height at emphasis 0 and its enlarged height at 1, with a smooth
    // path between.
    double h = measured_.main * mainScale(e);
    if (measured_.translation) h += LyricColumn::kTranslationGap + *measured_.translation * translationScale(e);
    return QRectF(0, top.at(nowMs), kColumnWidth, h);
}

double LyricRow::inkWidthAt(qint64 nowMs) const
{
    // Widths come from the layouts, so asking for one may lay the texts out before the row was
    // ever painted.
    ensureTexts();
    const double e = emphasis.at(nowMs);
    double width = mainText_->width() * mainScale(e);
    if (translationText_) width = std::max(width, translationText_->width() * translationScale(e));
    return width;
}

LyricRow::Look LyricRow::lookAt(qint64 nowMs, qreal ratio) const
{
    const double e = emphasis.at(nowMs);
    const double top = textTop(nowMs, ratio);
    // The column's width in quarter device pixels: a scale change that moves the right edge by
    // less than about a quarter pixel can round to the same look.
    const double quarters = 4 * kColumnWidth * ratio;
    Look look;
    look.top = int(std::lround(top * ratio));
    look.alpha = int(std::lround(std::clamp(opacity.at(nowMs), 0.0, 1.0) * 255));
    look.mainScale = int(std::lround(mainScale(e) * quarters));
    // Without a translation both fields stay 0, so they cannot make two looks differ.
    if (!translation_.isEmpty()) {
        look.translationScale = int(std::lround(translationScale(e) * quarters));
        look.translationTop = int(std::lround(translationTop(top, mainScale(e), ratio) * ratio));
    }
    return look;
}

void LyricRow::ensureTexts() const
{
    if (!mainText_) mainText_ = std::make_unique<LyricText>(text_, mainStyle());
    if (!translation_.isEmpty() && !translationText_)
        translationText_ = std::make_unique<LyricText>(translation_, translationStyle());
}

// At ratio 1.5 a top of 10.3 is 15.45 device pixels, rounded to 15 and returned as 10.
double LyricRow::textTop(qint64 nowMs, qreal ratio) const { return std::round(top.at(nowMs) * ratio) / ratio; }

double LyricRow::translationTop(double top, double mainScale, qreal ratio) const
{
    // Rounded separately from the main text, since the scaled height between them is rarely a
    // whole number of device pixels.
    return std::round((top + measured_.main * mainScale + LyricColumn::kTranslationGap) * ratio) / ratio;
}

void LyricRow::paint(QPainter& painter, qint64 nowMs) const
{
    const double o = opacity.at(nowMs);
    // Leaves before the texts are laid out, so an invisible row costs neither layout nor images.
    if (o <= 0) return;
    const double e = emphasis.at(nowMs);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Whole device pixels keep the drawn text sharp while it moves.
    const double y = textTop(nowMs, ratio);
    ensureTexts();
    painter.save();
    // Multiplies into the painter's opacity so that a fade already set by the caller still
    // applies.
    painter.setOpacity(painter.opacity() * o);
    const double s = mainScale(e);
    drawText(painter, *mainText_, s, LyricColumn::kMainRest, QPointF(0, y), mainRest_, mainFull_);
    if (translationText_)
        drawText(painter, *translationText_, translationScale(e), LyricColumn::kTranslationRest,
                 QPointF(0, translationTop(y, s, ratio)), translationRest_, translationFull_);
    painter.restore();
}

void LyricRow::drawText(QPainter& painter, const LyricText& text, double scale, double restScale, QPointF at,
                        Sprite& rest, Sprite& full)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // An exact comparison is enough: at emphasis 0 the scale formula adds zero to the rest
    // constant and returns it unchanged.
    const bool atRest = scale == restScale;
    Sprite& sprite = atRest ? rest : full;
    const double spriteScale = atRest ? restScale : 1.0;
    // A fresh sprite has scale -1 and ratio 0, which match nothing, so its first use renders;
    // moving to a screen of another ratio renders again.
    if (sprite.scale != spriteScale || sprite.ratio != ratio) {
        // A pixel of room on each side for antialiasing.
        const QSize pixels(int(std::ceil((text.width() * spriteScale + 2) * ratio)),
                           int(std::ceil((text.height() * spriteScale + 2) * ratio)));
        sprite.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        sprite.image.setDevicePixelRatio(ratio);
        // A new image holds uninitialised pixels, so it is filled before the text is drawn over
        // it.
        sprite.image.fill(theme::lyrics::edgeClear);
        QPainter p(&sprite.image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        p.translate(1, 1);
        p.scale(spriteScale, spriteScale);
        text.draw(p, QPointF(0, 0));
        sprite.scale = spriteScale;
        sprite.ratio = ratio;
    }
    // Steps back over the image's 1 px margin so the text itself lands on the given point. The
    // margin shrinks with the image: at emphasis 0.5 the main scale is 0.55 + 0.225 = 0.775, and
    // so is the step.
    const QPointF corner = at - QPointF(1, 1) * (scale / spriteScale);
    if (scale == spriteScale) {
        painter.drawImage(corner, sprite.image);
        return;
    }
    theme::drawScaledImage(painter, corner, scale / spriteScale, sprite.image);
}

// Keeps the text layouts, so the next paint only has to render the images again.
void LyricRow::release() const { mainRest_ = mainFull_ = translationRest_ = translationFull_ = Sprite{}; }

}  // namespace now_playing
