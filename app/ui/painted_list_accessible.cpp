/*
 * Builds the tree of accessible objects for a painted list, whose rows and spans are drawn and are
 * no widgets of their own. install() registers a factory that answers a PaintedList with a
 * ListAccessible; its child() makes row objects and theirs makes span objects, on demand, through
 * the list's Registry. Row and span objects hold a guarded list pointer and indices, and read
 * names and geometry afresh from the list, its layouts and its delegate. A place can therefore
 * outlive what was there, which is why isValid() is asked before the list is read.
 */
#include "ui/painted_list_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include "ui/painted_list.h"

namespace painted_list_accessible {

namespace {

// The rows and spans of one list that assistive technology has asked for,
// registered with Qt's accessibility cache and removed from it with the list.
// Rows and spans are keyed by their place (a row's own key has span -1).
class Registry : public QObject {
public:
    explicit Registry(PaintedList* list) : QObject(list) {}
    ~Registry() override
    {
        // The cache owns what was registered, so this deletes the objects as well as dropping
        // their ids.
        for (const QAccessible::Id id : std::as_const(ids_)) QAccessible::deleteAccessibleInterface(id);
    }

    // Looks among the list's direct children and makes the registry on the first call. The class
    // has no Q_OBJECT, so qobject_cast could not find it.
    static Registry* of(PaintedList* list)
    {
        for (QObject* child : list->children()) {
            if (auto* registry = dynamic_cast<Registry*>(child)) return registry;
        }
        return new Registry(list);
    }

    // Gives the same object for the same place as long as Qt's cache has it, which
    // RowAccessible::indexOfChild() relies on when it compares pointers. If the cache has dropped
    // it, make runs again and the new id replaces the old one.
    template <typename Make>
    QAccessibleInterface* find(int row, int span, Make make)
    {
        const auto key = std::pair(row, span);
        if (const auto it = ids_.constFind(key); it != ids_.cend()) {
            if (QAccessibleInterface* known = QAccessible::accessibleInterface(*it)) return known;
        }
        QAccessibleInterface* made = make();
        // Registering hands the object to Qt's cache: callers get a pointer they must not delete.
        ids_.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }

private:
    QHash<std::pair<int, int>, QAccessible::Id> ids_;
};

// Rounds outwards so that no painted edge is cut off: x 10.4 with width 5.2 becomes 10 to 16.
QRect onScreen(const PaintedList* list, const QRectF& inViewport)
{
    const QRect rect = inViewport.toAlignedRect();
    return QRect(list->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

// The spans of the row that have a name, as indices into its layout's links.
QList<int> namedSpans(PaintedList* list, int row)
{
    QList<int> named;
    const RowLayout* layout = list->layoutForRow(row);
    if (!layout) return named;
    // Child numbers and span numbers part here: if span 1 of three has no name, the result is 0, 2
    // and child 1 is span 2.
    for (int i = 0; i < layout->links.size(); ++i)
        if (!list->delegate()->spanName(row, *layout, i).isEmpty()) named << i;
    return named;
}

// What rows and spans share: a place in a list that may be gone.
class PlaceAccessible : public QAccessibleInterface {
public:
    PlaceAccessible(PaintedList* list, int row) : list_(list), row_(row) {}

    // Asked anew each time, since the list can go, lose its delegate or shrink after the object
    // was made.
    bool isValid() const override { return list_ && list_->delegate() && row_ >= 0 && row_ < list_->rowCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid() || !list_->isVisible()) s.invisible = true;
        return s;
    }

protected:
    QPointer<PaintedList> list_;
    int row_;
};

class SpanAccessible : public PlaceAccessible {
public:
    SpanAccessible(PaintedList* list, int row, int span) : PlaceAccessible(list, row), span_(span) {}

    // text() tests the base's isValid(); testing this one there would recurse without end.
    bool isValid() const override { return PlaceAccessible::isValid() && !text(QAccessible::Name).isEmpty(); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !PlaceAccessible::isValid()) return {};
        const RowLayout* layout = list_->layoutForRow(row_);
        return layout ? list_->delegate()->spanName(row_, *layout, span_) : QString();
    }

    QRect rect() const override
    {
        if (!PlaceAccessible::isValid()) return {};
        const RowLayout* layout = list_->layoutForRow(row_);
        // The row may have been laid out again with fewer links since the object was made.
        if (!layout || span_ >= layout->links.size()) return {};
        // Link rectangles are relative to their row: a link at (40, 8) in a row at (0, 120) lies
        // at (40, 128) in the viewport.
        return onScreen(list_, layout->links[span_].rect.translated(list_->rowRect(row_).topLeft()));
    }

    // Names and albums open pages; the other spans are the row's buttons.
    QAccessible::Role role() const override
    {
        // A span without a route, or whose layout is gone, falls through to Button.
        const RowLayout* layout = PlaceAccessible::isValid() ? list_->layoutForRow(row_) : nullptr;
        if (layout && span_ < layout->links.size() && layout->links[span_].segment.route &&
            layout->links[span_].segment.route->startsWith(u'/'))
            return QAccessible::Link;
        return QAccessible::Button;
    }

    int span() const { return span_; }

private:
    int span_;
};

class RowAccessible : public PlaceAccessible {
public:
    using PlaceAccessible::PlaceAccessible;

    QAccessibleInterface* parent() const override
    {
        return list_ ? QAccessible::queryAccessibleInterface(list_.data()) : nullptr;
    }

    QAccessibleInterface* child(int index) const override
    {
        if (!isValid()) return nullptr;
        const QList<int> named = namedSpans(list_, row_);
        if (index < 0 || index >= named.size()) return nullptr;
        const int span = named[index];
        // Copied to locals so that the lambda captures the place itself and not this object.
        PaintedList* list = list_;
        const int row = row_;
        return Registry::of(list)->find(row, span, [list, row, span] { return new SpanAccessible(list, row, span); });
    }

    int childCount() const override { return isValid() ? int(namedSpans(list_, row_).size()) : 0; }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child) return i;
        return -1;
    }

    // Takes screen coordinates, as rect() gives them. The first span in link order wins, and a
    // point between spans gives null.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* span = child(i);
            if (span->rect().contains(x, y)) return span;
        }
        return nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? list_->delegate()->rowName(row_) : QString();
    }

    QRect rect() const override { return isValid() ? onScreen(list_, list_->rowRect(row_)) : QRect(); }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    int row() const { return row_; }
};

// Defined down here because it needs RowAccessible. The key with span -1 is the one
// ListAccessible::child() uses, so both give the same row object.
QAccessibleInterface* SpanAccessible::parent() const
{
    if (!list_) return nullptr;
    PaintedList* list = list_;
    const int row = row_;
    return Registry::of(list)->find(row, -1, [list, row] { return new RowAccessible(list, row); });
}

// The list: its children are the rows in view.
class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(PaintedList* list) : QAccessibleWidget(list, QAccessible::List) {}

    PaintedList* list() const { return static_cast<PaintedList*>(widget()); }

    int childCount() const override
    {
        const auto [first, last] = list()->visibleRows();
        // Both ends count: rows 4 to 9 are 6 children. An empty range, with last below first,
        // gives 0.
        return std::max(0, last - first + 1);
    }

    QAccessibleInterface* child(int index) const override
    {
        const auto [first, last] = list()->visibleRows();
        // Children are numbered from the first row in view, so a scroll changes what an index
        // means: child 2 is row 6 while rows 4 to 9 show, and row 12 once row 10 is first.
        const int row = first + index;
        if (index < 0 || row > last) return nullptr;
        PaintedList* owner = list();
        return Registry::of(owner)->find(row, -1, [owner, row] { return new RowAccessible(owner, row); });
    }

    // The reverse of child(): a row scrolled out of view gives -1 even though its object stays
    // registered.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* row = dynamic_cast<const RowAccessible*>(child);
        if (!row) return -1;
        const auto [first, last] = list()->visibleRows();
        return row->row() >= first && row->row() <= last ? row->row() - first : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const int row = list()->rowAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        const auto [first, last] = list()->visibleRows();
        return row >= first && row <= last ? child(row - first) : nullptr;
    }
};

// Null tells Qt that this factory does not handle the object, so it goes on to others.
QAccessibleInterface* listFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("PaintedList")) return nullptr;
    if (auto* list = qobject_cast<PaintedList*>(object)) return new ListAccessible(list);
    return nullptr;
}

}  // namespace

void install()
{
    // A local static runs its initialiser on the first call alone, so the factory is installed
    // once.
    static const bool installed = [] {
        QAccessible::installFactory(listFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace painted_list_accessible
