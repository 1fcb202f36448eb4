#include "ui/no_bars.h"

#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace theme {

NoBars::NoBars(QAbstractScrollArea* area)
    : QObject(area), area_(area), offset_(area, 0.0, [this] {
          if (area_) area_->verticalScrollBar()->setValue(int(std::lround(offset_.value())));
      })
{
    setObjectName(QStringLiteral("no_bars"));
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFrameShape(QFrame::NoFrame);
    area->viewport()->installEventFilter(this);
}

NoBars* NoBars::apply(QAbstractScrollArea* area)
{
    if (NoBars* existing = of(area)) return existing;
    return new NoBars(area);
}

NoBars* NoBars::of(QAbstractScrollArea* area)
{
    return area->findChild<NoBars*>(QStringLiteral("no_bars"), Qt::FindDirectChildrenOnly);
}

void NoBars::animateTo(int offset, int durationMs)
{
    if (!area_) return;
    QScrollBar* bar = area_->verticalScrollBar();
    const int target = std::clamp(offset, bar->minimum(), bar->maximum());
    if (!offset_.running()) offset_.set(bar->value());
    offset_.animateTo(target, durationMs, motion::Curve::easeOutCubic());
}

bool NoBars::eventFilter(QObject* watched, QEvent* event)
{
    // The wheel takes over from an animated scroll; the scroll bars clamp, so
    // there is no overscroll. Mouse drags reach the content, which does not scroll.
    if (event->type() == QEvent::Wheel && offset_.running()) offset_.set(offset_.value());
    return QObject::eventFilter(watched, event);
}

}  // namespace theme
