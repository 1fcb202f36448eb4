#pragma once

// What the plug-in journeys do with their hands: the steps through the rail,
// the settings page's Plugins tab, plug-in cards and their menus, and lists
// whose rows a person double-clicks.

#include <QList>
#include <QString>
#include <QWidget>

class PaintedList;

namespace plugin_ui {
class PluginCard;
}

namespace journey {

// Clicks the rail's button with this icon ("gear", "search", "library", ...).
bool clickRail(QWidget* window, const QString& icon);

// Opens Settings and its Plugins tab; true once the tab's grid shows.
bool openPluginsTab(QWidget* window);

// The card of the Plugins tab's grid with this key ("local", "running:<id>",
// "disabled:<folder>", "failed:<folder>"); null when not shown.
plugin_ui::PluginCard* pluginCard(QWidget* window, const QString& key);
// The keys of the cards the grid shows now, in order.
QStringList pluginCardKeys(QWidget* window);

// Opens the card's "more" menu and picks the entry with this label.
bool chooseCardMenuEntry(plugin_ui::PluginCard* card, const QString& label);

// Double-clicks the middle of a list's row, which plays it.
bool doubleClickRow(PaintedList* list, int row);

}  // namespace journey
