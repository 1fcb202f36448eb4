/*
 * Drives and reads the open menu through its layer widget, whose MenuPanel descendants hold the
 * rows, submenu panels included.
 */
#include "support/menu_pick.h"

#include <QTest>

#include "ui/menu.h"
#include "ui/menu_panel.h"

bool chooseMenuEntry(const QString& label)
{
    QWidget* layer = menu::openMenu();
    if (!layer) return false;
    for (MenuPanel* panel : layer->findChildren<MenuPanel*>()) {
        for (int i = 0; i < panel->rowCount(); ++i) {
            if (panel->item(i).label != label) continue;
            // Row geometry is in the panel layer's coordinates, while the mouse events need the
            // panel's own.
            const QPoint centre = panel->mapFrom(layer, panel->rowGeometry(i).center());
            QTest::mouseMove(panel, centre);
            QTest::mouseClick(panel, Qt::LeftButton, {}, centre);
            // Closing may take some turns of the event loop; false after qWaitFor's default five
            // seconds.
            return QTest::qWaitFor([] { return !menu::openMenu(); });
        }
    }
    return false;
}

QStringList openMenuLabels()
{
    QStringList labels;
    QWidget* layer = menu::openMenu();
    if (!layer) return labels;
    for (MenuPanel* panel : layer->findChildren<MenuPanel*>())
        if (!panel->parentPanel())
            for (int i = 0; i < panel->rowCount(); ++i) labels << panel->item(i).label;
    return labels;
}
