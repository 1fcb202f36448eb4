#include "pages/now_playing/lyric_row.h"

#include <algorithm>
#include <cmath>

#include "pages/now_playing/theme_lyrics_tokens.h"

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
    return hovered && distance != 0 ? std::max(base, kHoverOpacity) : base;
}

QRectF LyricRow::rectAt(qint64 nowMs) const
{
    const double e = emphasis.at(nowMs);
    double h = measured_.main * mainScale(e);
    if (measured_.translation) h += LyricColumn::kTranslationGap + *measured_.translation * translationScale(e);
    return QRectF(0, top.at(nowMs), kColumnWidth, h);
}

void LyricRow::paint(QPainter& painter, qint64 nowMs) const
{
    const double o = opacity.at(nowMs);
    if (o <= 0) return;
    const double e = emphasis.at(nowMs);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Whole device pixels keep the drawn text sharp while it moves.
    const double y = std::round(top.at(nowMs) * ratio) / ratio;
    if (!mainText_) mainText_ = std::make_unique<LyricText>(text_, mainStyle());
    painter.save();
    painter.setOpacity(painter.opacity() * o);
    const double s = mainScale(e);
    drawText(painter, *mainText_, s, LyricColumn::kMainRest, QPointF(0, y), mainRest_, mainFull_);
    if (!translation_.isEmpty()) {
        if (!translationText_) translationText_ = std::make_unique<LyricText>(translation_, translationStyle());
        const double ty = std::round((y + measured_.main * s + LyricColumn::kTranslationGap) * ratio) / ratio;
        drawText(painter, *translationText_, translationScale(e), LyricColumn::kTranslationRest, QPointF(0, ty),
                 translationRest_, translationFull_);
    }
    painter.restore();
}

void LyricRow::drawText(QPainter& painter, const LyricText& text, double scale, double restScale, QPointF at,
                        Sprite& rest, Sprite& full)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const bool atRest = scale == restScale;
    Sprite& sprite = atRest ? rest : full;
    const double spriteScale = atRest ? restScale : 1.0;
    if (sprite.scale != spriteScale || sprite.ratio != ratio) {
        // A pixel of room on each side for antialiasing.
        const QSize pixels(int(std::ceil((text.width() * spriteScale + 2) * ratio)),
                           int(std::ceil((text.height() * spriteScale + 2) * ratio)));
        sprite.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        sprite.image.setDevicePixelRatio(ratio);
        sprite.image.fill(theme::lyrics::edgeClear);
        QPainter p(&sprite.image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        p.translate(1, 1);
        p.scale(spriteScale, spriteScale);
        text.draw(p, QPointF(0, 0));
        sprite.scale = spriteScale;
        sprite.ratio = ratio;
    }
    const QPointF corner = at - QPointF(1, 1) * (scale / spriteScale);
    if (scale == spriteScale) {
        painter.drawImage(corner, sprite.image);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(corner);
    painter.scale(scale / spriteScale, scale / spriteScale);
    painter.drawImage(QPointF(0, 0), sprite.image);
    painter.restore();
}

void LyricRow::release() const { mainRest_ = mainFull_ = translationRest_ = translationFull_ = Sprite{}; }

}  // namespace now_playing
