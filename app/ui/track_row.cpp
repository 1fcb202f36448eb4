/*
 * Holds the start values of a row's motion, draws its heart and names its spans. The heart starts
 * at 1 on a liked row, which therefore shows it at once instead of fading it in; the fill and the
 * plate start at 0.
 */
#include "ui/track_row.h"

#include <QPainter>
#include <algorithm>

#include "ui/painted_list.h"

TrackRowCell::TrackRowCell(QWidget* owner, const std::function<void()>& onChange, bool playing, bool liked)
    : index(owner, false, false, playing, onChange),
      fill(owner, 0, onChange),
      heart(owner, liked ? 1 : 0, onChange),
      plate(owner, 0, onChange),
      pop(owner, onChange),
      liked(liked)
{}

bool TrackRowCell::settled() const
{
    return index.settled() && !fill.running() && !heart.running() && !plate.running() && !pop.running();
}

namespace track_row {

void paintHeart(QPainter& painter, const QRectF& box, double fade, bool liked, bool overHeart, bool pressed,
                double popScale, std::optional<QColor> idle)
{
    if (fade <= 0) return;
    // The pop and the press multiply, so a heart pressed in mid-pop shrinks from its popped size.
    const double scale = popScale * (overHeart && pressed ? heart_small::kPressScale : 1.0);
    painter.save();
    painter.setOpacity(painter.opacity() * std::min(1.0, fade));
    heart_small::paint(painter, box, liked, overHeart, scale, idle);
    painter.restore();
}

QString spanName(const AppLocalizations& l10n, const RowLayout& layout, int span, int playSpan, int heartSpan,
                 bool current, bool playing, bool liked)
{
    // A negative span names nothing, even when playSpan or heartSpan is negative too.
    if (span >= 0 && span == playSpan) return row_index::label(l10n, current, playing);
    if (span >= 0 && span == heartSpan) return heart_small::label(l10n, liked);
    if (span < 0 || span >= layout.links.size() || !layout.links[span].segment.isLink()) return {};
    return layout.links[span].segment.text;
}

}  // namespace track_row
