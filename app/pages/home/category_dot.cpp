/*
 * Hashes a category's name and picks its dot's colour by the remainder, which keeps the index
 * inside the palette, even for an empty name.
 */
#include "pages/home/category_dot.h"

#include "pages/home/theme_home_tokens.h"

namespace home_sections {

quint32 categoryHash(const QString& name)
{
    quint32 h = 2166136261u;
    for (const QChar c : name) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return h;
}

QColor categoryDot(const QString& name, bool dark)
{
    const auto& palette = dark ? theme::category::darkDots : theme::category::lightDots;
    return QColor::fromRgba(palette[categoryHash(name) % palette.size()]);
}

}  // namespace home_sections
