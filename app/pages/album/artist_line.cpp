/*
 * Shows a round cover and the artist names, and reacts to the pointer only while a tap handler is
 * set. setLine() takes the content and handler together, sizeHint() measures the names when first
 * asked, and painting cuts them to the width the widget really has. The name colour runs through
 * an animated value that onStatesChanged() steers.
 */
#include "pages/album/artist_line.h"

#include <QFontMetricsF>
#include <QPainter>

#include "core/text_cut.h"
#include "pages/album/theme_album_tokens.h"
#include "ui/text_fit.h"
#include "ui/text_limits.h"
#include "ui/theme.h"

namespace album {

namespace {

theme::TextStyle albumArtistNameStyle() { return theme::ts(15, theme::Ts().w(600)); }

}  // namespace

ArtistLine::ArtistLine(QWidget* parent) : Tap(parent), cover_(this), color_(this, theme::album::artist)
{
    setCursorShape(Qt::ArrowCursor);
}

void ArtistLine::setLine(const QString& names, const QString& coverUrl, std::function<void()> onTap)
{
    // Read before onTap is moved away below; after the move its state is no longer reliable.
    const bool reacting = bool(onTap);
    // No more than a line can show is kept to be measured.
    const QString kept = theme::boundCharacters(text_cut::cut(names, theme::kMaxLineChars));
    // The cached width belongs to the old names, so it is dropped only when the kept text really
    // changes.
    if (kept != names_) {
        names_ = kept;
        namesWidth_.reset();
        updateGeometry();
    }
    cover_.setUrl(coverUrl);
    setOnTap(std::move(onTap));
    setCursorShape(reacting ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Gaining or losing the handler can change the colour without the pointer moving, so the state
    // is evaluated again here.
    onStatesChanged();
    update();
}

QSize ArtistLine::sizeHint() const
{
    if (!namesWidth_) {
        // The line never grows past the widest box it can be given.
        namesWidth_ = theme::lineWidthWithin(names_, albumArtistNameStyle().font, kWidest);
    }
    // Rounded up plus one spare pixel: names 100.2 px wide give ceil(28 + 10 + 100.2) + 1 = 140.
    return QSize(int(std::ceil(kHeight + kGap + *namesWidth_)) + 1, int(kHeight));
}

void ArtistLine::onStatesChanged()
{
    const bool lit = hovered() && hasOnTap();
    color_.animateTo(lit ? theme::accent : theme::album::artist, theme::album::hoverMs);
    update();
}

void ArtistLine::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    if (rect.width() < 1 || rect.height() < 1) return;
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(rect.left(), rect.top() + (rect.height() - kHeight) / 2, kHeight, kHeight);
    cover_.paint(painter, circle, kHeight / 2);

    const theme::TextStyle style = albumArtistNameStyle();
    const QFontMetricsF metrics(style.font);
    const double left = circle.right() + kGap;
    // The widget may be narrower than its hint, so the names are fitted again to the space right
    // of the circle.
    const QString shown = theme::shownLine(names_, style.font, std::max(0.0, rect.right() - left));
    painter.setFont(style.font);
    painter.setPen(color_.value());
    painter.drawText(QPointF(left, rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent()), shown);
}

}  // namespace album
