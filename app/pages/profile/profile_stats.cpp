/*
 * Builds the profile's statistics row and lays it out. The constructor appends the cards in row
 * order: up to two statistics, the top artist if there is one, then the third statistic.
 * cardRects() rebuilds that order from leading_, artist_ and trailing_, and resizeEvent() pairs
 * cards with rectangles by index. A change to the order or the conditions in one of them therefore
 * has to be made in the other too.
 */
#include "pages/profile/profile_stats.h"

#include <QPainter>
#include <memory>

#include "l10n/l10n.h"
#include "pages/profile/profile_numbers.h"
#include "pages/profile/stat_card.h"
#include "pages/profile/theme_profile_tokens.h"
#include "state/app_state.h"
#include "state/routes.h"
#include "ui/cover.h"
#include "ui/text.h"

namespace profile {

namespace {

constexpr double statsCaptionSize = 14;
constexpr double statsArtistNameSize = 24;
constexpr double statsPlaysSize = 14;
constexpr double statsLineGap = 6;

// The top artist's card: the caption, the name and the plays under it, the
// round picture in the top-right corner.
StatCard* statsArtistCard(AppState& app, const QString& sourceId, const ProfileTopArtist& top)
{
    // Without a route onTap stays empty, and StatCard then treats the card as not tappable.
    const std::optional<QString> route = app.artistRouteFor(sourceId, top.artist.id);
    std::function<void()> onTap;
    if (route) onTap = [&app, to = *route] { app.go(to); };
    const QString caption = l10n::L().profileTopArtists();
    const QString name = top.artist.name;
    // A count below 1 gives an empty text; the painter then leaves the line out and the name moves
    // down to the bottom edge.
    const QString plays = top.plays >= 1 ? l10n::L().countPlays(_num(top.plays)) : QString();
    const QString image = top.artist.imageUrl;
    // The card owns the picture's loader; the painter reaches it through the card.
    auto* card = new StatCard(theme::profile::artistFill, {}, std::move(onTap));
    // The card starts with empty content because the picture takes the card as its argument and
    // the painter in turn captures the picture.
    auto art = std::make_shared<CoverArt>(card);
    art->setUrl(image);
    card->setAccessibleName(name);
    auto content = [caption, name, plays, art](QPainter& painter, const QRectF& inner) {
        const double side = Stats::kArtistImage;
        const QRectF picture(inner.right() - side, inner.top(), side, side);
        if (art->url().isEmpty()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme::profile::artistPlaceholder);
            painter.drawEllipse(picture);
        } else {
            art->paint(painter, picture, side / 2);
        }
        // Only the caption shares its line with the picture, so only it is narrowed. With an inner
        // width of 192 it gets 192 - 64 - 12 = 116; the floor of 1 covers a squeezed card.
        const double textWidth = std::max(1.0, inner.width() - side - 12);
        const theme::Tx top = theme::tx(caption, statsCaptionSize, theme::Ts().w(600).c(theme::profile::cardLabel));
        top.paint(painter, QRectF(inner.left(), inner.top(), textWidth, top.lineHeight()));
        const theme::Tx title =
            theme::tx(name, statsArtistNameSize, theme::Ts().w(800).f(theme::F::semi).c(theme::profile::cardValue));
        // The lower texts are stacked upwards from here: the plays first, then the name above them
        // by statsLineGap.
        double bottom = inner.bottom();
        if (!plays.isEmpty()) {
            const theme::Tx line = theme::tx(plays, statsPlaysSize, theme::Ts().w(600).c(theme::profile::cardUnit));
            line.paint(painter, QRectF(inner.left(), bottom - line.lineHeight(), inner.width(), line.lineHeight()));
            bottom -= line.lineHeight() + statsLineGap;
        }
        title.paint(painter, QRectF(inner.left(), bottom - title.lineHeight(), inner.width(), title.lineHeight()));
    };
    card->setContent(std::move(content));
    return card;
}

}  // namespace

StatCard* stat(AppState& app, const ProfileStat& value, int k)
{
    std::function<void()> onTap;
    if (!value.link.isEmpty()) onTap = [&app, link = value.link] { app.go(Route::library(link).text()); };
    // The clamp keeps at() from throwing: a k above 2 takes the last fill, a negative one the
    // first.
    const QColor fill = theme::profile::statFills.at(std::size_t(std::clamp(k, 0, 2)));
    // The painter holds its own copy of the statistic, since painting happens long after the
    // constructor's profile reference may have ended.
    auto* card = new StatCard(
        fill,
        [value](QPainter& painter, const QRectF& inner) { _big(painter, inner, value.label, value.value, value.unit); },
        std::move(onTap));
    card->setAccessibleName(value.label);
    return card;
}

Stats::Stats(AppState& app, const QString& sourceId, const Profile& profile, QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    const QList<ProfileStat> stats = profile.stats.mid(0, 3);
    for (int k = 0; k < std::min<qsizetype>(stats.size(), 2); ++k) cards_ << stat(app, stats.at(k), k);
    // Counted before the artist's card is appended, so it covers the statistics on the left only.
    leading_ = int(cards_.size());
    if (!profile.topArtists.isEmpty()) {
        artist_ = statsArtistCard(app, sourceId, profile.topArtists.first());
        cards_ << artist_;
    }
    if (stats.size() >= 3) {
        cards_ << stat(app, stats.at(2), 2);
        trailing_ = true;
    }
    // The cards were made without a parent; from here on the row owns them.
    for (StatCard* card : cards_) card->setParent(this);
}

QSize Stats::sizeHint() const { return QSize(StatCard::kWidth, StatCard::kHeight + 2 * StatCard::kPad); }

// With a width of 1000 and all four cards, the first two start at 0 and 256 and leave x at 512.
// end is 1000 - 240 - 16 = 744, so the artist's card is 232 wide, and the third statistic starts
// at 760 and ends flush at 1000.
QList<QRect> Stats::cardRects() const
{
    QList<QRect> rects;
    const int top = StatCard::kPad;
    int x = 0;
    for (int k = 0; k < leading_; ++k) {
        rects << QRect(x, top, StatCard::kWidth, StatCard::kHeight);
        x += StatCard::kWidth + kGap;
    }
    // The artist's card, or an empty space, takes what the third card leaves.
    const int end = trailing_ ? width() - StatCard::kWidth - kGap : width();
    if (artist_) rects << QRect(x, top, std::max(1, end - x), StatCard::kHeight);
    // In a narrow row the third card stops at x instead of sliding over the leading cards, and may
    // then run past the right edge.
    if (trailing_) rects << QRect(std::max(x, end + kGap), top, StatCard::kWidth, StatCard::kHeight);
    return rects;
}

void Stats::resizeEvent(QResizeEvent*)
{
    const QList<QRect> rects = cardRects();
    for (qsizetype i = 0; i < cards_.size() && i < rects.size(); ++i) cards_[i]->placeCard(rects[i]);
}

}  // namespace profile
