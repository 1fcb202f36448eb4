#pragma once

#include <QApplication>
#include <QEnterEvent>
#include <QWidget>

// Sends the pointer into or out of a widget (the offscreen platform moves no
// real pointer, so enter and leave events are sent by hand).
inline void hoverWidget(QWidget* target, bool inside, QPointF at = QPointF(5, 5))
{
    if (inside) {
        QEnterEvent enter(at, target->mapTo(target->window(), at), target->mapToGlobal(at));
        QApplication::sendEvent(target, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(target, &leave);
    }
}
