/*
 * Opens a menu under a widget by mapping a point kGap below its bottom-left corner into the window
 * coordinates showMenu takes.
 */
#include "ui/menu_below.h"

#include <QWidget>

namespace common {

namespace {

constexpr int kGap = 6;

}  // namespace

QPoint menuBelowPosition(const QWidget* context)
{
    return context->mapTo(context->window(), QPoint(0, context->height() + kGap));
}

void menuBelow(QWidget* context, MenuSpec spec)
{
    if (!context) return;
    menu::showMenu(context, menuBelowPosition(context), std::move(spec));
}

}  // namespace common
