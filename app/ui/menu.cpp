/*
 * Opens and closes the single context menu as an overlay entry, and works out its groups and its
 * place. Showing first closes the previous menu, then gives the overlay host a layer holding the
 * main panel, and places that panel once the layer has been shown. One process-wide pointer
 * remembers the open layer; closing clears it together with the menu owner. The functions after
 * openMenu keep no state: they only compute groups or a corner from their arguments.
 */
#include "ui/menu.h"

#include <QMouseEvent>
#include <QPointer>
#include <algorithm>

#include "ui/menu_owner.h"
#include "ui/menu_panel.h"
#include "ui/overlay_host.h"

namespace {

// The overlay entry of an open menu: it covers the window, so a press that
// misses every panel lands here, closes the menu and goes no further.
class MenuLayer : public QWidget {
public:
    MenuLayer(QPoint position, const MenuSpec& spec) : position_(position)
    {
        setObjectName(QStringLiteral("menu_layer"));
        setFocusPolicy(Qt::StrongFocus);
        panel_ = new MenuPanel(spec, this);
        // The panel first built itself in its constructor, before this connection; the signal
        // serves later rebuilds, such as extra groups arriving.
        connect(panel_, &MenuPanel::boxResized, this, [this] { place(); });
    }

    void place()
    {
        if (panel_) panel_->placeBox(menu::placePanel(position_, panel_->boxSize(), size()));
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        menu::closeMenu();
    }

private:
    QPoint position_;
    QPointer<MenuPanel> panel_;
};

QPointer<QWidget>& openEntry()
{
    static QPointer<QWidget> entry;
    return entry;
}

}  // namespace

namespace menu {

void showMenu(QWidget* context, QPoint position, MenuSpec spec)
{
    closeMenu();
    if (!context) return;
    OverlayHost* host = OverlayHost::of(context);
    auto* layer = new MenuLayer(host->mapFrom(context->window(), position), spec);
    OverlayHost::Options options;
    options.focus = true;
    options.escape = true;
    options.place = [](QWidget* entry) { entry->setGeometry(entry->parentWidget()->rect()); };
    QPointer<QWidget> self(layer);
    options.onClosed = [self] {
        // Closed by Escape or replaced in its slot: forget it like closeMenu does.
        if (openEntry() == self) {
            openEntry() = nullptr;
            menuOwner().setValue(nullptr);
        }
    };
    openEntry() = layer;
    host->showEntry(OverlayHost::Kind::menu, layer, std::move(options));
    layer->place();
}

void closeMenu()
{
    if (QWidget* entry = openEntry()) {
        // Forgotten before the host closes the entry, so onClosed no longer finds its layer here
        // and leaves the clearing to this function.
        openEntry() = nullptr;
        if (auto* host = qobject_cast<OverlayHost*>(entry->parentWidget())) {
            if (host->entry(OverlayHost::Kind::menu) == entry) host->closeEntry(OverlayHost::Kind::menu);
        }
        if (entry->isVisible()) {
            // Deleted later because the call can come from a mouse handler of this layer or a
            // panel in it.
            entry->hide();
            entry->deleteLater();
        }
    }
    menuOwner().setValue(nullptr);
}

QWidget* openMenu() { return openEntry(); }

MenuGroups shownGroups(const MenuGroups& groups, const MenuGroups& extra, const QSet<QString>& hidden,
                       std::optional<int> extraAt)
{
    MenuGroups kept;
    for (const QList<MenuItem>& group : groups) {
        QList<MenuItem> items;
        for (const MenuItem& item : group)
            if (!item.id || !hidden.contains(*item.id)) items << item;
        if (!items.isEmpty()) kept << items;
    }
    // The position counts groups left after hiding: with 3 kept, 9 becomes 3 and -1 becomes 0.
    const int at = std::clamp(extraAt.value_or(int(kept.size())), 0, int(kept.size()));
    MenuGroups shown = kept.mid(0, at);
    shown << extra;
    shown << kept.mid(at);
    return shown;
}

MenuGroups submenuGroups(const std::vector<MenuItem>& items, bool splitFirst)
{
    const QList<MenuItem> all(items.begin(), items.end());
    if (all.isEmpty()) return {};
    if (splitFirst && all.size() > 1) return {all.mid(0, 1), all.mid(1)};
    return {all};
}

QPoint placePanel(QPoint position, QSize panel, QSize window)
{
    int x = position.x() + 2;
    // In a window 1000 wide, a 248 wide panel for x 800 would end at 1050, past 992, so it starts
    // at 550.
    if (x + panel.width() > window.width() - 8) x = position.x() - panel.width() - 2;
    int y = position.y() + 2;
    if (y + panel.height() > window.height() - 8) y = std::max(window.height() - 8 - panel.height(), 8);
    return QPoint(x, y);
}

}  // namespace menu
