/*
 * Wraps text layout in a cache keyed by style and text, so a repeated request costs a lookup. The
 * cache is one unlocked static object, so its callers must stay on one thread. Past its capacity
 * it starts again from empty.
 */
#include "pages/now_playing/lyric_heights.h"

#include <QLocale>

#include "pages/now_playing/lyric_text.h"

namespace now_playing {

namespace {

QString decimal(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Turns "40" into "40.0" but leaves exponents alone; the "n" catches "inf" and "nan".
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}

QString roleName(theme::F role)
{
    switch (role) {
        case theme::F::semi: return QStringLiteral("semi");
        case theme::F::wide: return QStringLiteral("wide");
        case theme::F::body: break;
    }
    return QStringLiteral("body");
}

}  // namespace

BoundedCache<QString, double>& _heights()
{
    static BoundedCache<QString, double> cache(kHeightCacheCapacity);
    return cache;
}

QString heightKey(const QString& text, double size, int weight, theme::F role, double lineHeight)
{
    // The text comes last, so a "|" inside it cannot be taken for a field separator.
    return decimal(size) + u'|' + QString::number(weight) + u'|' + roleName(role) + u'|' + decimal(lineHeight) + u'|' +
           text;
}

double measure(const QString& text, double size, int weight, theme::F role, double lineHeight)
{
    return _heights().putIfAbsent(heightKey(text, size, weight, role, lineHeight), [&] {
        return LyricText(text, LyricStyle{size, weight, role, lineHeight, {}}).height();
    });
}

}  // namespace now_playing
