#pragma once

// Picks an entry of the open menu as a person does: the pointer moves onto
// the row with that label and clicks it. True once the menu has closed.

#include <QString>

bool chooseMenuEntry(const QString& label);
