#include "shell/shortcuts.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

ShortcutHandler::ShortcutHandler(AppState& app, QObject* parent) : QObject(parent), app_(app) {}

ShortcutHandler::~ShortcutHandler() { detach(); }

void ShortcutHandler::attach()
{
    if (attached_ || !QCoreApplication::instance()) return;
    QCoreApplication::instance()->installEventFilter(this);
    attached_ = true;
}

void ShortcutHandler::detach()
{
    if (!attached_) return;
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    attached_ = false;
}

bool ShortcutHandler::onKey(const QKeyEvent& event)
{
    Q_UNUSED(event);
    return false;
}

bool ShortcutHandler::eventFilter(QObject* watched, QEvent* event)
{
    // A key event from the window system reaches its window first and is then
    // passed on to the focused widget; taking it at the window sees each key
    // once, before any view.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched->isWindowType())
        return onKey(*static_cast<QKeyEvent*>(event));
    return QObject::eventFilter(watched, event);
}
