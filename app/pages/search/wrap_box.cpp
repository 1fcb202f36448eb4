/*
 * Flows child widgets left to right and wraps them into rows, with one routine serving both
 * measuring and placing. A parent layout asks for a height, which runs place without moving
 * anything; a resize runs it again with apply set, so both follow the same arithmetic.
 */
#include "pages/search/wrap_box.h"

#include <cmath>

WrapBox::WrapBox(double gap, double runGap, QWidget* parent) : QWidget(parent), gap_(gap), runGap_(runGap)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrapBox::add(QWidget* widget)
{
    widget->setParent(this);
    items_.append(widget);
    widget->show();
    updateGeometry();
}

int WrapBox::place(int width, bool apply) const
{
    const double room = std::max(1, width);
    double x = 0;
    double y = 0;
    double line = 0;
    for (QWidget* item : items_) {
        const QSize size = item->sizeHint();
        // An item wider than the box keeps its row when it comes first (x is 0). With gap 8 and
        // width 100, items 40 and 50 end at 98; a third of 30 would start at 106 and wraps.
        if (x > 0 && x + size.width() > room) {
            x = 0;
            y += line + runGap_;
            line = 0;
        }
        if (apply) item->setGeometry(int(std::round(x)), int(std::round(y)), size.width(), size.height());
        x += size.width() + gap_;
        line = std::max(line, double(size.height()));
    }
    return items_.isEmpty() ? 0 : int(std::ceil(y + line));
}

int WrapBox::heightForWidth(int width) const { return place(width, false); }

QSize WrapBox::sizeHint() const
{
    return QSize(width() > 0 ? width() : 400, heightForWidth(width() > 0 ? width() : 400));
}

void WrapBox::resizeEvent(QResizeEvent*) { place(width(), true); }
