/*
 * Stacks the given parts in one column, without spacing between them, inside a frameless area that
 * scrolls vertically.
 */
#include "pages/common/page_scroll.h"

#include <QVBoxLayout>

#include "ui/no_bars.h"
#include "ui/overhang.h"

namespace remote {

Scroll::Scroll(QList<QWidget*> parts, QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(kSide, kTop, kSide, kBottom);
    layout->setSpacing(0);
    for (QWidget* part : parts) overhang::insert(layout, -1, part);
    // The stretch takes the height left over when the parts are shorter than the viewport, so they
    // stay at the top.
    layout->addStretch(1);
    setWidget(column);
    // The scroll area gives its widget a background; the page has none.
    column->setAutoFillBackground(false);
    theme::NoBars::apply(this);
}

}  // namespace remote
