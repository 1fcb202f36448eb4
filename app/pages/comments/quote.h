#pragma once

// A quoted comment under the comment that answers it, and at the head of a
// reply being written: a thin bar along its left side, then at most two lines
// of "@name：" in bold followed by the quoted text, ending in an ellipsis when
// cut. Without a name only the text shows.

#include <QPainter>
#include <QRectF>

#include "music/models.h"

namespace comments {

class Quote {
public:
    static constexpr double kBarWidth = 2;
    static constexpr double kGap = 10;
    static constexpr double kPad = 2;
    static constexpr int kMaxLines = 2;

    Quote(CommentQuote quote, double fontSize);

    // The text as shown: the prefix with the name, then the quoted text.
    QString shownText() const;
    // How many of shownText's first characters are the bold prefix.
    qsizetype prefixLength() const;
    // The lines at a width of the whole quote (bar included), the last one
    // elided when the text is cut.
    QStringList lines(double width) const;
    double heightFor(double width) const;
    void paint(QPainter& painter, const QRectF& box) const;

private:
    double textWidth(double width) const;
    double lineHeight() const;

    CommentQuote quote_;
    double fontSize_;
};

}  // namespace comments
