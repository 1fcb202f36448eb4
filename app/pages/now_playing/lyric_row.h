#pragma once

// One lyric line of the pane: its texts, where it stands against the current
// line, and the three values that move when that changes (its top, its
// opacity and its emphasis: 1 at full size, 0 at rest). The pane lays rows out
// and steps them; a row paints itself at a clock time.

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>

#include "pages/now_playing/lyric_column.h"
#include "pages/now_playing/lyric_text.h"
#include "pages/now_playing/lyric_tween.h"

namespace now_playing {

class LyricRow {
public:
    // A hovered line other than the current one is at least this opaque.
    static constexpr double kHoverOpacity = 0.75;
    // Every line but the current one while scrolling by hand.
    static constexpr double kManualOpacity = 0.45;

    // The opacity of a line at a distance from the current one.
    static double baseOpacity(int distance, bool manual);

    LyricRow(const data::LyricLine& line, const LyricColumn::Measured& measured);

    // The line at this index changed (another track): new texts, same motion.
    void setLine(const data::LyricLine& line, const LyricColumn::Measured& measured);
    const QString& text() const { return text_; }
    const QString& translation() const { return translation_; }

    // |index - current|, and whether this is the enlarged playing line.
    int distance = 0;
    bool current = false;
    bool manual = false;
    bool hovered = false;

    Tween top;
    Tween opacity;
    Tween emphasis;

    // The opacity the row should go to now.
    double targetOpacity() const;
    // Where the row is drawn at the time (width: the column's).
    QRectF rectAt(qint64 nowMs) const;
    // How wide its drawn texts are at the time.
    double inkWidthAt(qint64 nowMs) const;

    // What the row draws at a time on a device of a pixel ratio, in whole
    // device pixels: two times of equal looks draw the same pixels.
    struct Look {
        int top = 0;
        int alpha = 0;
        // The texts' scales, in quarter device pixels of the column's width.
        int mainScale = 0;
        int translationScale = 0;
        int translationTop = 0;
        bool operator==(const Look&) const = default;
    };
    Look lookAt(qint64 nowMs, qreal ratio) const;
    void paint(QPainter& painter, qint64 nowMs) const;
    // Lets go of the drawn images (a line far out of view).
    void release() const;

    // The main text's scale for an emphasis, and the translation's.
    static double mainScale(double e) { return LyricColumn::kMainRest + (1 - LyricColumn::kMainRest) * e; }
    static double translationScale(double e)
    {
        return LyricColumn::kTranslationRest + (1 - LyricColumn::kTranslationRest) * e;
    }

private:
    // Lays the texts out when first needed.
    void ensureTexts() const;
    // Where the row's texts are drawn at the time, on whole device pixels.
    double textTop(qint64 nowMs, qreal ratio) const;
    double translationTop(double top, double mainScale, qreal ratio) const;

    // A text drawn once into an image at one scale and pixel ratio.
    struct Sprite {
        QImage image;
        double scale = -1;
        qreal ratio = 0;
    };
    // Draws a text at a scale: from the image made at the rest scale or at
    // full size when the scale is one of those, else the full-size image
    // scaled (only while the line grows or shrinks).
    static void drawText(QPainter& painter, const LyricText& text, double scale, double restScale, QPointF at,
                         Sprite& rest, Sprite& full);

    QString text_;
    QString translation_;
    LyricColumn::Measured measured_;
    // Laid out when first drawn.
    mutable std::unique_ptr<LyricText> mainText_;
    mutable std::unique_ptr<LyricText> translationText_;
    mutable Sprite mainRest_;
    mutable Sprite mainFull_;
    mutable Sprite translationRest_;
    mutable Sprite translationFull_;
};

}  // namespace now_playing
