#pragma once

// The colour of a category name's dot: stable for a name on every run and
// in every language.

#include <QColor>
#include <QString>

namespace home_sections {

// 32-bit FNV-1a over the name's UTF-16 code units.
quint32 categoryHash(const QString& name);
// The palette entry of the hash modulo 12: the darker palette for a dot on a
// selected (light) card, else the lighter one.
QColor categoryDot(const QString& name, bool dark);

}  // namespace home_sections
