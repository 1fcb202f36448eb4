/*
 * Shows related artists as round pictures with names below, spread across the full width under a
 * section title. Each entry paints itself and opens its own route; the container creates a limited
 * number of them and places them anew whenever it is resized.
 */
#include "pages/artist/similar_artists.h"

#include <QPainter>

#include "l10n/app_localizations.h"
#include "pages/artist/theme_artist_tokens.h"
#include "ui/section_title.h"
#include "ui/text_fit.h"
#include "ui/theme.h"

namespace artist {

namespace {
constexpr double kSimilarPressed = 0.92;
constexpr double kSimilarHovered = 1.05;
theme::TextStyle similarNameStyle() { return theme::ts(14, theme::Ts().w(650).c(theme::artist::cardTitle)); }
}  // namespace

SimilarArtist::SimilarArtist(ArtistRelated related, std::function<void(const QString&)> open, QWidget* parent)
    : Tap(parent), related_(std::move(related)), picture_(this), scale_(this, kSimilarPressed, kSimilarHovered)
{
    picture_.setUrl(related_.cover);
    setTooltip(related_.name);
    // Without a route the entry gets no tap action, and the arrow cursor shows that. The open
    // function is called untested, so it must be set when a route is given.
    if (!related_.route.isEmpty())
        setOnTap([open = std::move(open), route = related_.route] { open(route); });
    else
        setCursorShape(Qt::ArrowCursor);
}

void SimilarArtist::onStatesChanged()
{
    scale_.update(pressed(), hovered());
    Tap::onStatesChanged();
}

void SimilarArtist::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, kSide, kSide);
    painter.save();
    // The scale comes before the clip, so the round edge grows and shrinks with the picture.
    // restore() ends both before the name is drawn.
    scale_.apply(painter, circle);
    QPainterPath clip;
    clip.addEllipse(circle);
    painter.setClipPath(clip);
    painter.fillRect(circle, theme::artist::pictureBlank);
    // Radius 0, because the clip already makes the picture round.
    picture_.paint(painter, circle, 0);
    painter.restore();

    const theme::TextStyle name = similarNameStyle();
    const QFontMetricsF metrics(name.font);
    painter.setFont(name.font);
    painter.setPen(name.color);
    // Fitted to the width first, since the centring below measures the text really drawn.
    const QString text = theme::shownLine(related_.name, name.font, rect.width());
    painter.drawText(QPointF((rect.width() - metrics.horizontalAdvance(text)) / 2, kSide + kNameGap + metrics.ascent()),
                     text);
}

SimilarArtists::SimilarArtists(const QList<ArtistRelated>& related, std::function<void(const QString&)> open,
                               QWidget* parent)
    : QWidget(parent)
{
    title_ = new SectionTitle(AppLocalizations::of(this).artistSimilar(), {}, std::nullopt, this);
    // Entries beyond kMax are left out. The open function is copied into each entry; moving it
    // would leave the later ones with an empty one.
    for (int i = 0; i < std::min<qsizetype>(kMax, related.size()); ++i)
        entries_ << new SimilarArtist(related[i], open, this);
}

void SimilarArtists::resizeEvent(QResizeEvent*)
{
    const int w = std::max(1, width());
    title_->setGeometry(0, 0, w, SectionTitle::kHeight);
    const int top = SectionTitle::kHeight + kTitleGap;
    const qsizetype n = entries_.size();
    // With no entries just the title is placed.
    if (n == 0) return;
    // Equal space between the entries, the first and last at the edges.
    const double space = n > 1 ? std::max(0.0, (w - n * SimilarArtist::kSide) / double(n - 1)) : 0.0;
    // Three entries of 100 px in 500 px get (500 - 300) / 2 = 100 between them and start at 0, 200
    // and 400. One entry stays at the left, which also avoids dividing by zero. Too narrow a width
    // gives no space, and the entries run past the right edge. Each position is rounded from its
    // exact value, so rounding errors do not add up.
    for (qsizetype i = 0; i < n; ++i)
        entries_[i]->setGeometry(int(std::round(i * (SimilarArtist::kSide + space))), top, int(SimilarArtist::kSide),
                                 SimilarArtist::kHeight);
}

}  // namespace artist
