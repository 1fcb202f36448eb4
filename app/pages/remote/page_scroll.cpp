#include "pages/remote/page_scroll.h"

#include <QVBoxLayout>

#include "ui/no_bars.h"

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
    // A left alignment would hold a part to its size hint's width.
    for (QWidget* part : parts) {
        const bool expands = part->sizePolicy().expandingDirections() & Qt::Horizontal;
        layout->addWidget(part, 0, expands ? Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
    }
    layout->addStretch(1);
    setWidget(column);
    // The scroll area gives its widget a background; the page has none.
    column->setAutoFillBackground(false);
    theme::NoBars::apply(this);
}

}  // namespace remote
