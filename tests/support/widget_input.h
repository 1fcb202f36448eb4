// What a test does to a widget as a person would, and what it then shows.
#pragma once

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

// A left click in the middle of the widget.
inline void click(QWidget* widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// The pointer enters the widget at `at`, or leaves it.
inline void hover(QWidget* target, bool inside, QPointF at = QPointF(5, 5))
{
    if (inside) {
        QEnterEvent enter(at, target->mapTo(target->window(), at), target->mapToGlobal(at));
        QApplication::sendEvent(target, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(target, &leave);
    }
}

// The pointer moves to `point` of the widget with no button held.
inline void moveTo(QWidget* viewport, QPoint point)
{
    QMouseEvent move(QEvent::MouseMove, point, viewport->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
}

// The widget and its children drawn on a transparent image.
inline QImage drawn(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}
