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
    column->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(kSide, kTop, kSide, kBottom);
    layout->setSpacing(0);
    for (QWidget* part : parts) layout->addWidget(part, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
    setWidget(column);
    theme::NoBars::apply(this);
}

}  // namespace remote
