/*
 * Plays a person's steps on widgets found from the window, answering false or null when one is
 * missing. Rail, settings entry and card grid are looked up again on each call and count only
 * while visible. pluginCard finds the card that chooseCardMenuEntry then acts on.
 */
#include "journeys/journey_plugin_steps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include "journeys/journey_input.h"
#include "journeys/journey_window.h"
#include "l10n/l10n.h"
#include "pages/plugins/card_grid.h"
#include "pages/plugins/plugin_card.h"
#include "pages/settings/plugins_tab.h"
#include "pages/settings/settings_controls.h"
#include "pages/settings/settings_page.h"
#include "shell/rail.h"
#include "support/menu_pick.h"
#include "ui/buttons.h"
#include "ui/menu.h"
#include "ui/painted_list.h"

namespace journey {

namespace {

plugin_ui::PluginCardGrid* shownCardGrid(QWidget* window)
{
    return findShown<plugin_ui::PluginCardGrid>(window, [](auto*) { return true; });
}

}  // namespace

bool clickRail(QWidget* window, const QString& icon)
{
    auto* rail = findShown<Rail>(window, [](auto*) { return true; });
    shell::NavBtn* button = rail ? rail->button(icon) : nullptr;
    if (!button || !button->isVisible()) return false;
    return clickOn(button);
}

bool openPluginsTab(QWidget* window)
{
    if (!clickRail(window, QStringLiteral("gear"))) return false;
    const QString label = l10n::L().settingsPlugins();
    settings::NavEntry* entry = nullptr;
    // The settings page may come up some time after the rail click, so its entry is polled for;
    // entry stays null until a visible one has exactly this label.
    if (!QTest::qWaitFor(
            [&] {
                entry = findShown<settings::NavEntry>(window, [&](auto* e) { return e->label() == label; });
                return entry != nullptr;
            },
            20000))
        return false;
    if (!clickOn(entry)) return false;
    return QTest::qWaitFor([&] { return shownCardGrid(window) != nullptr; }, 20000);
}

QStringList pluginCardKeys(QWidget* window)
{
    plugin_ui::PluginCardGrid* grid = shownCardGrid(window);
    return grid ? grid->keys() : QStringList();
}

plugin_ui::PluginCard* pluginCard(QWidget* window, const QString& key)
{
    plugin_ui::PluginCardGrid* grid = shownCardGrid(window);
    if (!grid) return nullptr;
    // Keys and cards are paired by position. An unknown key gives -1, and the upper bound keeps a
    // key without a card from reading past the list.
    const qsizetype at = grid->keys().indexOf(key);
    if (at < 0 || at >= grid->cards().size()) return nullptr;
    return qobject_cast<plugin_ui::PluginCard*>(grid->cards()[at]);
}

bool chooseCardMenuEntry(plugin_ui::PluginCard* card, const QString& label)
{
    if (!card || !card->moreButton()) return false;
    if (!clickOn(card->moreButton())) return false;
    // The entry can only be picked from an open menu, so wait for one first.
    if (!QTest::qWaitFor([] { return menu::openMenu() != nullptr; }, 20000)) return false;
    return chooseMenuEntry(label);
}

bool doubleClickRow(PaintedList* list, int row)
{
    if (!list || row < 0) return false;
    // Nothing here scrolls: a row whose middle lies outside the viewport is refused.
    const QPoint at = list->rowRect(row).center().toPoint();
    if (!list->viewport()->rect().contains(at)) return false;
    return doubleClickOn(list->viewport(), at);
}

}  // namespace journey
