#include "ui/overlay_host.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

OverlayHost::OverlayHost(QWidget* window) : QWidget(window)
{
    setObjectName(QStringLiteral("overlay_host"));
    setGeometry(window->rect());
    window->installEventFilter(this);
    qApp->installEventFilter(this);
    QWidget::hide();
}

OverlayHost* OverlayHost::of(QWidget* widget)
{
    QWidget* window = widget->window();
    if (auto* host = window->findChild<OverlayHost*>(QStringLiteral("overlay_host"), Qt::FindDirectChildrenOnly))
        return host;
    return new OverlayHost(window);
}

namespace {

const char* const kKeptAbove = "melvanto_kept_above_overlays";

}  // namespace

void OverlayHost::keepAbove(QWidget* layer)
{
    layer->setProperty(kKeptAbove, true);
    layer->raise();
}

void OverlayHost::raiseLayers()
{
    raise();
    const auto siblings = parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* sibling : siblings)
        if (sibling->property(kKeptAbove).toBool()) sibling->raise();
}

QWidget* OverlayHost::showEntry(Kind kind, QWidget* content, Options options)
{
    closeEntry(kind);
    // A menu covers what the pointer rested on: its tip goes.
    if (kind == Kind::menu || kind == Kind::submenu) closeEntry(Kind::tip);
    content->setParent(this);
    Entry entry{kind, content, std::move(options), {}, {}};
    if (entry.options.anchor) {
        for (QWidget* w = entry.options.anchor; w && w != window(); w = w->parentWidget()) {
            w->installEventFilter(this);
            entry.watched << w;
        }
    }
    entries_ << entry;
    setGeometry(parentWidget()->rect());
    show();
    raiseLayers();
    placeEntry(entries_.last());
    content->show();
    content->raise();
    if (entries_.last().options.focus) {
        entries_.last().focusOwner = window()->focusWidget();
        content->setFocusPolicy(content->focusPolicy() == Qt::NoFocus ? Qt::StrongFocus : content->focusPolicy());
        content->setFocus(Qt::PopupFocusReason);
    }
    updateInput();
    return content;
}

void OverlayHost::closeEntry(Kind kind)
{
    const int index = indexOf(kind);
    if (index >= 0) remove(index);
}

QWidget* OverlayHost::entry(Kind kind) const
{
    const int index = indexOf(kind);
    return index >= 0 ? entries_[index].content.data() : nullptr;
}

QList<OverlayHost::Kind> OverlayHost::kinds() const
{
    QList<Kind> result;
    for (const Entry& entry : entries_) result << entry.kind;
    return result;
}

int OverlayHost::indexOf(Kind kind) const
{
    for (int i = 0; i < entries_.size(); ++i)
        if (entries_[i].kind == kind) return i;
    return -1;
}

void OverlayHost::remove(int index)
{
    Entry entry = entries_.takeAt(index);
    for (const QPointer<QWidget>& w : entry.watched)
        if (w) w->removeEventFilter(this);
    // Whether the focus is in the entry, before hiding it moves the focus on.
    QWidget* focused = window()->focusWidget();
    const bool hadFocus =
        entry.content && focused && (focused == entry.content || entry.content->isAncestorOf(focused));
    if (entry.content) {
        entry.content->hide();
        entry.content->deleteLater();
    }
    updateInput();
    // The focus goes back to where it was before the entry took it (a page
    // whose keys work again once its menu closes).
    if (hadFocus && entry.focusOwner && entry.focusOwner->isVisible() && entry.focusOwner->isEnabled())
        entry.focusOwner->setFocus(Qt::PopupFocusReason);
    if (entry.options.onClosed) entry.options.onClosed();
}

void OverlayHost::placeEntry(Entry& entry)
{
    if (entry.content && entry.options.place) entry.options.place(entry.content);
}

void OverlayHost::relayout()
{
    setGeometry(parentWidget()->rect());
    for (Entry& entry : entries_) placeEntry(entry);
    updateInput();
}

void OverlayHost::updateInput()
{
    // Drop entries whose content went away on its own.
    for (int i = int(entries_.size()) - 1; i >= 0; --i)
        if (!entries_[i].content) entries_.removeAt(i);
    if (entries_.isEmpty()) {
        QWidget::hide();
        return;
    }
    bool barrier = false;
    QRegion region;
    for (const Entry& entry : entries_) {
        barrier = barrier || entry.options.barrier;
        if (!entry.content->testAttribute(Qt::WA_TransparentForMouseEvents)) region += entry.content->geometry();
    }
    // Without a barrier only the entries themselves take the pointer. A mask
    // clips the painting too, so when no entry takes the pointer (tips only)
    // the host lets it through as a whole instead and hides nothing.
    const bool passThrough = !barrier && region.isEmpty();
    setAttribute(Qt::WA_TransparentForMouseEvents, passThrough);
    if (barrier || passThrough)
        clearMask();
    else
        setMask(region);
}

QPoint OverlayHost::mapFromWidget(const QWidget* widget, QPoint point) const
{
    return mapFrom(window(), widget->mapTo(window(), point));
}

QRect OverlayHost::keepInside(QRect rect, int margin) const
{
    const QRect area = this->rect().adjusted(margin, margin, -margin, -margin);
    if (rect.right() > area.right()) rect.moveRight(area.right());
    if (rect.bottom() > area.bottom()) rect.moveBottom(area.bottom());
    if (rect.left() < area.left()) rect.moveLeft(area.left());
    if (rect.top() < area.top()) rect.moveTop(area.top());
    return rect;
}

int OverlayHost::indexOfAnchorChain(QObject* watched) const
{
    for (int i = 0; i < entries_.size(); ++i)
        for (const QPointer<QWidget>& w : entries_[i].watched)
            if (w == watched) return i;
    return -1;
}

bool OverlayHost::takesEscape() const
{
    if (!isVisible()) return false;
    for (const auto& entry : entries_)
        if (entry.options.escape || entry.options.onEscape) return true;
    return false;
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == parentWidget() && type == QEvent::Resize) {
        relayout();
        return false;
    }
    if (type == QEvent::KeyPress && !entries_.isEmpty() && isVisible()) {
        auto* key = static_cast<QKeyEvent*>(event);
        QWidget* target = qobject_cast<QWidget*>(watched);
        // Escape goes to the topmost entry first, whichever widget has the focus.
        if (key->key() == Qt::Key_Escape && target && target->window() == window()) {
            for (int i = int(entries_.size()) - 1; i >= 0; --i) {
                if (const auto onEscape = entries_[i].options.onEscape) {
                    onEscape();
                    return true;
                }
                if (!entries_[i].options.escape) continue;
                remove(i);
                return true;
            }
        }
        return false;
    }
    if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Hide) {
        const int index = indexOfAnchorChain(watched);
        if (index < 0) return false;
        if (type == QEvent::Hide) {
            remove(index);
        } else {
            placeEntry(entries_[index]);
            updateInput();
        }
    }
    return false;
}

void OverlayHost::mousePressEvent(QMouseEvent* event)
{
    // A press on the layer itself is outside every entry: it closes the
    // entries with a barrier, topmost first, and is eaten when one asks so.
    // A press that an entry let through (it did not take it) is not outside.
    for (const Entry& entry : entries_)
        if (entry.content && entry.content->geometry().contains(event->position().toPoint())) {
            event->accept();
            return;
        }
    bool eat = false;
    bool closed = false;
    for (int i = int(entries_.size()) - 1; i >= 0; --i) {
        if (!entries_[i].options.barrier) continue;
        eat = eat || entries_[i].options.eatOutsidePress;
        remove(i);
        closed = true;
    }
    event->accept();
    if (!closed || eat) return;
    // The press reaches what lies beneath.
    const QPoint inWindow = mapTo(window(), event->position().toPoint());
    QWidget* beneath = window()->childAt(inWindow);
    if (!beneath || beneath == this || isAncestorOf(beneath)) return;
    QMouseEvent forwarded(event->type(), beneath->mapFrom(window(), inWindow), event->scenePosition(),
                          event->globalPosition(), event->button(), event->buttons(), event->modifiers());
    QApplication::sendEvent(beneath, &forwarded);
}
