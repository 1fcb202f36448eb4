/*
 * Keeps the palette a view paints with and eases it towards the palette of the current cover.
 * refresh() runs at construction, on a new url and whenever CoverColors announces a palette; it
 * picks the target and starts the animation, whose ticks go through show() to update shown_ and
 * notify the view.
 */
#include "covers/cover_tone.h"

#include <QEasingCurve>
#include <cmath>

#include "covers/cover_color.h"

namespace {

QColor blend(const QColor& from, const QColor& to, double t)
{
    const auto channel = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()),
                  channel(from.alpha(), to.alpha()));
}

}  // namespace

CoverPalette PaletteTween::lerp(double t) const
{
    const CoverPalette& to = *end;
    const CoverPalette& from = begin ? *begin : to;
    return CoverPalette{blend(from.seed, to.seed, t), blend(from.deep, to.deep, t), blend(from.tone, to.tone, t),
                        t < 0.5 ? from.onTone : to.onTone};
}

CoverTone::CoverTone(QString url, QObject* parent, std::chrono::milliseconds duration)
    : CoverTone(std::move(url), CoverColors::instance(), parent, duration)
{}

CoverTone::CoverTone(QString url, CoverColors& colors, QObject* parent, std::chrono::milliseconds duration)
    : QObject(parent), colors_(colors), url_(std::move(url))
{
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    animation_.setDuration(int(duration.count()));
    animation_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& t) { show(t.toDouble()); });
    connect(&colors_, &CoverColors::changed, this, &CoverTone::refresh);
    refresh();
}

void CoverTone::setUrl(QString url)
{
    if (url == url_) return;
    url_ = std::move(url);
    refresh();
}

void CoverTone::refresh()
{
    // peek() also starts a missing load, whose changed() signal leads back here.
    CoverPaletteRef target = colors_.peek(url_);
    if (!target) target = CoverPalette::fallback();
    // Only the first call, from the constructor, has nothing to blend from; target_ is never null
    // afterwards.
    if (!target_) {
        target_ = target;
        shown_ = *target;
        emit paletteChanged();
        return;
    }
    // changed() also fires for other covers' palettes; without this check each would restart the
    // blend.
    if (target == target_) return;
    // From whatever shows right now, also in the middle of a running blend.
    tween_ = PaletteTween{std::make_shared<const CoverPalette>(shown_), target};
    target_ = target;
    // start() does nothing on a running animation, so it is stopped first to begin again at 0.
    animation_.stop();
    animation_.start();
}

void CoverTone::show(double t)
{
    // lerp() dereferences end, which is null until the first blend.
    if (!tween_.end) return;
    shown_ = tween_.lerp(t);
    emit paletteChanged();
}
