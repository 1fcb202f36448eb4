#pragma once

// Picks an entry of the open menu as a person does: the pointer moves onto
// the row with that label and clicks it. True once the menu has closed.

#include <QString>
#include <QStringList>

bool chooseMenuEntry(const QString& label);

// The labels of the open menu's own rows (not those of its submenus); none
// when no menu is open.
QStringList openMenuLabels();
