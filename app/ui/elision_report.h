#pragma once

// Texts cut short where they are painted. A check of the pages (the
// gallery's fit check) listens while it paints a window and judges which
// cuts are allowed; without a listener reporting costs one test of a flag.

#include <QFontMetricsF>
#include <QString>
#include <functional>

namespace theme {

// Hears the whole text and what was shown of it.
using ElisionListener = std::function<void(const QString& whole, const QString& shown)>;

// Sets the listener (none: nobody listens). Main thread only.
void setElisionListener(ElisionListener listener);

// Whether a listener hears cuts: a caller that must build the shown text
// for the report builds it only then.
bool elisionHeard();

// Tells the listener, if any, that the text was shown cut.
void reportElided(const QString& whole, const QString& shown);

// QFontMetricsF::elidedText that reports a cut.
QString elidedText(const QFontMetricsF& metrics, const QString& text, double width);

}  // namespace theme
