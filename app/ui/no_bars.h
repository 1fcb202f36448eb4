#pragma once

// The program's scroll behaviour: no scroll bars, the wheel scrolls, a mouse
// drag does not, no overscroll; plus an animated scroll to an offset.

#include <QAbstractScrollArea>
#include <QObject>
#include <QPointer>

#include "ui/motion.h"
#include "ui/theme_tokens.h"

namespace theme {

class NoBars : public QObject {
    Q_OBJECT

public:
    // Applies the behaviour to the area; the helper lives as its child.
    static NoBars* apply(QAbstractScrollArea* area);
    // The helper of an area it was applied to, or null.
    static NoBars* of(QAbstractScrollArea* area);

    // Scrolls vertically to the offset (clamped to the range) over the duration.
    void animateTo(int offset, int durationMs = scroll::animateMs);
    bool animating() const { return offset_.running(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit NoBars(QAbstractScrollArea* area);

    QPointer<QAbstractScrollArea> area_;
    motion::AnimatedValue<double> offset_;
};

}  // namespace theme
