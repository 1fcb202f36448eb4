#pragma once

// The one layer above a window's content that floating things live in:
// menus, dialog cards, action dialogs, the source switcher, tips and the
// comment composer. Each kind has one slot: a new entry of a kind replaces the
// old one at once. An entry may have a barrier (a press outside it closes it
// and, for menus, is eaten), takes the keyboard focus when asked, follows an
// anchor widget and is closed by Escape when it is the topmost. While empty
// the layer is hidden and takes no input.

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class OverlayHost : public QWidget {
    Q_OBJECT

public:
    enum class Kind { menu, submenu, dialog, pluginDialog, action, switcher, tip, composer };

    struct Options {
        Options() {}
        // A press outside the entry closes it.
        bool barrier = false;
        // ... and does not reach what lies beneath.
        bool eatOutsidePress = false;
        // The entry takes the keyboard focus.
        bool focus = false;
        // Escape closes the entry when it is the topmost.
        bool escape = true;
        // Escape, when the entry is the topmost that takes it, calls this
        // instead of closing it: the entry closes itself (after fading out,
        // say). Set escape off with it.
        std::function<void()> onEscape;
        // The entry follows this widget: place is called again when it or one
        // of its ancestors moves or resizes, and the entry closes when it hides.
        QPointer<QWidget> anchor;
        // Puts the entry in place (host coordinates); called at once and on
        // every anchor or window change.
        std::function<void(QWidget* entry)> place;
        // Called after the entry left (closed, replaced or its anchor hid).
        std::function<void()> onClosed;
    };

    // The host of the widget's window, made on first use.
    static OverlayHost* of(QWidget* widget);
    // Keeps a layer of the window (a child of it, like the host) above the
    // host: the toasts are seen over every dim.
    static void keepAbove(QWidget* layer);

    // Shows the content in the kind's slot (the host takes ownership).
    QWidget* showEntry(Kind kind, QWidget* content, Options options = {});
    // Removes the kind's entry, without animation; nothing when empty.
    void closeEntry(Kind kind);
    QWidget* entry(Kind kind) const;
    bool isEmpty() const { return entries_.isEmpty(); }
    // Whether Escape pressed now would close an entry.
    bool takesEscape() const;
    // The kinds shown, bottom to top.
    QList<Kind> kinds() const;

    // A point of a widget of the window in host coordinates.
    QPoint mapFromWidget(const QWidget* widget, QPoint point) const;

    // The rectangle moved (not resized) into the host's area with a margin
    // where it can be; used by entries that must stay inside the window.
    QRect keepInside(QRect rect, int margin = 0) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    explicit OverlayHost(QWidget* window);

    struct Entry {
        Kind kind;
        QPointer<QWidget> content;
        Options options;
        QList<QPointer<QWidget>> watched;
        // What had the keyboard focus before the entry took it; it gets the
        // focus back when the entry leaves.
        QPointer<QWidget> focusOwner;
    };

    void remove(int index);
    // Raises the host, then the layers kept above it.
    void raiseLayers();
    void relayout();
    void updateInput();
    void placeEntry(Entry& entry);
    int indexOf(Kind kind) const;
    int indexOfAnchorChain(QObject* watched) const;

    QList<Entry> entries_;
};
