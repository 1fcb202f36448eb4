/*
 * Keeps one process-wide callback that hears of cut texts; elidedText reports only when the
 * metrics gave back a different string.
 */
#include "ui/elision_report.h"

namespace theme {

namespace {

ElisionListener& listener()
{
    // Built at first use, so a caller running during static initialisation finds it ready.
    static ElisionListener value;
    return value;
}

}  // namespace

void setElisionListener(ElisionListener value) { listener() = std::move(value); }

bool elisionHeard() { return bool(listener()); }

void reportElided(const QString& whole, const QString& shown)
{
    if (listener()) listener()(whole, shown);
}

QString elidedText(const QFontMetricsF& metrics, const QString& text, double width)
{
    QString shown = metrics.elidedText(text, Qt::ElideRight, width);
    if (shown != text) reportElided(text, shown);
    return shown;
}

}  // namespace theme
