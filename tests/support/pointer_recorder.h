#pragma once

#include <QEvent>
#include <QHash>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

// A plain view that takes every pointer event it gets and counts them by
// type: the page under a layer that should let the pointer through.
class PointerRecorder : public QWidget {
public:
    explicit PointerRecorder(QWidget* parent = nullptr) : QWidget(parent) { setMouseTracking(true); }

    int count(QEvent::Type type) const { return counts_.value(type); }
    // Where the last press, release, move or wheel landed, in this view.
    QPoint lastPos() const { return last_; }

protected:
    bool event(QEvent* event) override
    {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove: last_ = static_cast<QMouseEvent*>(event)->position().toPoint(); break;
            case QEvent::Wheel: last_ = static_cast<QWheelEvent*>(event)->position().toPoint(); break;
            default: return QWidget::event(event);
        }
        ++counts_[event->type()];
        event->accept();
        return true;
    }

private:
    QHash<QEvent::Type, int> counts_;
    QPoint last_;
};
