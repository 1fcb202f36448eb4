/*
 * Measures and paints a row of key caps from a list that is asked for again at each use. capRects
 * turns the list into rectangles, and both the size hint and the painting rely on it, so the
 * widget's width and the drawn caps follow the same rules. No text is stored, which lets the names
 * follow the language, though a change needs a repaint and a new layout from outside.
 */
#include "pages/settings/key_caps.h"

#include <QPainter>
#include <QTextBoundaryFinder>
#include <cmath>

#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "pages/settings/theme_settings_tokens.h"
#include "ui/icons.h"
#include "ui/theme.h"

namespace settings {

namespace {

theme::TextStyle capStyle() { return theme::ts(13, theme::Ts().w(700).c(theme::settings::capText)); }
theme::TextStyle rangeStyle() { return theme::ts(12, theme::Ts().w(500).c(theme::settings::hint)); }

// Counts what a reader sees as characters: a letter with a separate combining accent is one, so it
// still gets a square cap. The finder returns -1 past the end, which stops the loop; an empty text
// counts as 0.
int graphemes(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

}  // namespace

Keys::Keys(Source keys, bool icons, QWidget* parent) : QWidget(parent), source_(std::move(keys)), icons_(icons)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

Keys::KeyList Keys::keys() const { return source_(l10n::L()); }

QList<QRectF> Keys::capRects() const
{
    const QFontMetricsF caps(capStyle().font);
    const QFontMetricsF range(rangeStyle().font);
    const QString to = l10n::L().shortcutKeyRangeTo();
    QList<QRectF> rects;
    double x = 0;
    for (const std::optional<QString>& key : keys()) {
        // The default is a square cap, kept for icons and single characters. The absent entry is
        // tested first, so a range reads as text in icon mode too. A longer name measuring 30.2 px
        // gets 31 + 2 * 8 = 47.
        double width = kCap;
        if (!key)
            width = std::ceil(range.horizontalAdvance(to));
        else if (!icons_ && graphemes(*key) > 1)
            width = std::ceil(caps.horizontalAdvance(*key)) + 2 * kPadding;
        // The gap goes before every entry but the first, leaving none at the end. A cap, a "to" 12
        // px wide and a cap start at 0, 32 and 50 and end at 76.
        if (!rects.isEmpty()) x += kGap;
        rects << QRectF(x, 0, width, kCap);
        x += width;
    }
    return rects;
}

QSize Keys::sizeHint() const
{
    const QList<QRectF> rects = capRects();
    // For a QRectF, right() is exactly x plus width, without the one-pixel offset of QRect. An
    // empty list has no last rectangle, hence the check.
    return {rects.isEmpty() ? 0 : int(std::ceil(rects.last().right())), int(kCap)};
}

void Keys::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const KeyList list = keys();
    const QList<QRectF> rects = capRects();
    const theme::TextStyle caps = capStyle();
    const theme::TextStyle range = rangeStyle();
    const double top = (height() - kCap) / 2;
    // The list and the rectangles come from two separate calls of the source, so the loop stops at
    // the shorter one.
    for (int i = 0; i < rects.size() && i < list.size(); ++i) {
        const QRectF cap = rects[i].translated(0, top);
        if (!list[i]) {
            p.setFont(range.font);
            p.setPen(range.color);
            p.drawText(cap, Qt::AlignCenter, l10n::L().shortcutKeyRangeTo());
            continue;
        }
        p.setPen(QPen(theme::settings::capBorder, 1));
        p.setBrush(theme::settings::capFill);
        // A 1 px pen is centred on its path; the half-pixel inset keeps the whole stroke inside
        // the cap.
        p.drawRoundedRect(cap.adjusted(0.5, 0.5, -0.5, -0.5), theme::settings::capRadius, theme::settings::capRadius);
        if (icons_) {
            // The pixmap is requested for the screen's pixel ratio, so the 16 px icon stays sharp
            // on scaled displays.
            const QPixmap icon = icons::pixmap(*list[i], int(kIcon), caps.color, devicePixelRatioF());
            p.drawPixmap(QPointF(cap.center().x() - kIcon / 2, cap.center().y() - kIcon / 2), icon);
            continue;
        }
        p.setFont(caps.font);
        p.setPen(caps.color);
        p.drawText(cap, Qt::AlignCenter, *list[i]);
    }
}

}  // namespace settings
