#pragma once

// Context menus: a caller describes a menu as a MenuSpec and opens it with
// menu::showMenu at a window position. The menu is one overlay entry over
// the whole window holding the main panel and the open submenus; only one
// menu is open at a time. It closes on a press outside its panels (the press
// reaches nothing beneath), on Escape, when an entry is chosen, and when
// another menu opens, all without animation.

#include <QCoroTask>
#include <QList>
#include <QPoint>
#include <QSet>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/shared_result.h"

class QWidget;

struct MenuItem {
    // An icon name of the icon set; "" for none.
    QString icon;
    QString label;
    std::function<void()> onTap;
    bool danger = false;
    // A submenu.
    std::optional<std::vector<MenuItem>> children;
    // A tick mark at the end of the row.
    bool ticked = false;
    // In its submenu, the first entry stands in a group of its own.
    bool splitFirst = true;
    // A submenu whose entries load when it first opens.
    std::function<QCoro::Task<std::vector<MenuItem>>()> loadChildren;
    // The name an extra record's hide set can hide this entry by.
    std::optional<QString> id;

    bool hasSubmenu() const { return children.has_value() || bool(loadChildren); }
};

using MenuGroups = QList<QList<MenuItem>>;

// What a source adds to a menu later: more groups and built-in ids to hide.
struct MenuExtra {
    MenuGroups groups;
    QSet<QString> hide;
};

using MenuExtraResult = std::shared_ptr<cache::SharedResult<MenuExtra>>;

struct MenuSpec {
    std::optional<QString> title;
    std::optional<QString> subtitle;
    // Image address of a small cover in the header.
    std::optional<QString> cover;
    MenuGroups groups;
    // Completes with groups to add and ids to hide; a failure changes nothing.
    MenuExtraResult extra;
    // The group position the extra groups go to; none: after the last group.
    std::optional<int> extraAt;
};

namespace menu {

// Closes any open menu, then opens one at the position (window coordinates,
// logical pixels) in the overlay of the context's window. The tap target
// that owned the previous menu loses the highlight.
void showMenu(QWidget* context, QPoint position, MenuSpec spec);
// Closes the open menu, if any, and clears the menu owner.
void closeMenu();
// The open menu's overlay entry, or null.
QWidget* openMenu();

// The groups a panel shows: the groups without hidden entries (groups left
// empty dropped), with the extra groups inserted at extraAt (clamped; none:
// at the end). Hidden ids do not filter the extra groups.
MenuGroups shownGroups(const MenuGroups& groups, const MenuGroups& extra, const QSet<QString>& hidden,
                       std::optional<int> extraAt);
// The groups of a submenu: the first entry on its own when splitFirst is on
// and there is more than one entry.
MenuGroups submenuGroups(const std::vector<MenuItem>& items, bool splitFirst);
// The top-left corner of the main panel for the position in a window of the
// size: right of and below the pointer, to its left at the right edge, moved
// up at the bottom edge but never above 8.
QPoint placePanel(QPoint position, QSize panel, QSize window);

}  // namespace menu
