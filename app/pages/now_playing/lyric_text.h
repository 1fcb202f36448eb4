#pragma once

// The text of a lyric line in one of the pane's two styles, laid out once at
// the column width. The pane measures heights and draws with the same layout,
// so a line takes exactly the height it was given.

#include <QColor>
#include <QPainter>
#include <QString>
#include <QTextLayout>
#include <memory>

#include "ui/theme.h"

namespace now_playing {

// Lines wrap at this width, whatever the pane's width.
inline constexpr double kColumnWidth = 760;

struct LyricStyle {
    double size = 14;
    int weight = 400;
    theme::F role = theme::F::body;
    // A multiple of the size.
    double lineHeight = 1.0;
    QColor color;

    QFont font() const;
    double lineStep() const { return size * lineHeight; }
};

// The main text and the translation under it.
LyricStyle mainStyle();
LyricStyle translationStyle();

class LyricText {
public:
    LyricText(const QString& text, const LyricStyle& style);

    // The laid-out height: one line step per line.
    double height() const { return height_; }
    int lineCount() const { return layout_->lineCount(); }
    // The widest line's width.
    double width() const { return width_; }
    // Draws at full size with its top-left corner at the point, in the style's colour.
    void draw(QPainter& painter, QPointF topLeft) const;

private:
    std::unique_ptr<QTextLayout> layout_;
    QColor color_;
    double height_ = 0;
    double width_ = 0;
};

}  // namespace now_playing
