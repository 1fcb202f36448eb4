/*
 * Lays out a row of chart cards under a section head and draws each card. A card paints its own
 * fill, cover, name and description, while its ranked tracks are rows of a child PaintedList.
 * Sizes come from small rect methods: painting reads those of the art and the name, the resize
 * handler those of the rows. ChartCards gives each card a callback that goes to its playlist's
 * route, and the card uses that one callback both for its own tap and for taps on its rows.
 */
#include "pages/home/chart_cards.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "pages/common/art.h"
#include "pages/common/theme_page_tokens.h"
#include "pages/home/chart_card_rows.h"
#include "pages/home/section_parts.h"
#include "pages/home/theme_home_tokens.h"
#include "state/app_state.h"
#include "state/data.h"
#include "state/routes.h"
#include "ui/cover.h"
#include "ui/icons.h"
#include "ui/painted_list.h"
#include "ui/squircle.h"
#include "ui/text.h"

namespace home_sections {

namespace {

constexpr double kNameSize = 15;
constexpr double kDescriptionSize = 12;

// Hover changes the colour only, so a text made with either value of the flag can be used to
// measure the line.
theme::Tx nameText(const QString& name, bool hovered)
{
    const QColor color = hovered ? theme::accent : theme::colors::text;
    return theme::tx(name, kNameSize, theme::Ts().w(700).f(theme::F::semi).c(color));
}

theme::Tx descriptionText(const QString& text)
{
    return theme::tx(text, kDescriptionSize, theme::Ts().w(500).c(theme::chart_card::description));
}

}  // namespace

// The rows exist only when the playlist has tracks, so rows_ stays null otherwise and ranked_
// stays 0. Their geometry is left to resizeEvent, because the card has no final width here.
ChartCard::ChartCard(AppState& app, Playlist playlist, QString sourceId, std::function<void()> onOpen, QWidget* parent)
    : Tap(parent),
      app_(app),
      playlist_(std::move(playlist)),
      sourceId_(std::move(sourceId)),
      art_(std::make_unique<CoverArt>(this)),
      fill_(this, {theme::home_card::rest, theme::home_card::hover}, theme::home_card::hoverMs, motion::Curve::linear())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(playlist_.name);
    setOnTap(onOpen);
    art_->setUrl(playlist_.imageUrl);
    QList<data::Track> tracks;
    // Takes the first kTracks at most: a playlist of 50 gives 3 rows, one of 2 gives 2. Each track
    // gets the source id before it is wrapped.
    for (int i = 0; i < std::min<qsizetype>(kTracks, playlist_.tracks.size()); ++i)
        tracks << data::Track::of(playlist_.tracks[i].withSource(sourceId_));
    // The count has to be read before the list is moved into the delegate below; rankRow and
    // resizeEvent depend on it later.
    ranked_ = int(tracks.size());
    if (!tracks.isEmpty()) {
        rows_ = new PaintedList(ChartRowLook::kRowHeight, this);
        rows_->setFadeIn(false);
        auto rows = std::make_unique<ChartRows>(app_, rows_, std::move(tracks));
        // The plain pointer is taken before the move empties the unique_ptr. The hover handler
        // keeps using it, so this delegate has to stay with the list.
        ChartRows* shown = rows.get();
        rows_->setDelegate(std::move(rows));
        connect(rows_, &PaintedList::hoveredRowChanged, this,
                [shown](int previous, int now) { shown->setHovered(previous, now); });
        // A row opens the chart as the rest of the card does; a name opens its artist.
        rows_->setOnTap([onOpen](int) {
            if (onOpen) onOpen();
        });
        rows_->setOnLinkTap([this](int, const QString& route) { app_.open(route); });
    }
    fill_.jumpTo({});
}

ChartCard::~ChartCard() = default;

QString ChartCard::description() const
{
    return playlist_.description.isEmpty() ? playlist_.subtitle : playlist_.description;
}

QSize ChartCard::sizeHint() const { return QSize(300, ChartCards::kRowHeight); }

QRectF ChartCard::artRect() const { return QRectF(kInset, kInset, kArt, kArt); }

// Centres the name and description as one block on the 64 px cover and returns the name's line.
// The left edge is 16 + 64 + 16 = 96. If the two lines were 18 and 14 high, the block would be 18
// + 6 + 14 = 38 and the name would start at 16 + (64 - 38) / 2 = 29. Without a description the
// name alone is centred.
QRectF ChartCard::nameRect() const
{
    const double left = kInset + kArt + kArtGap;
    const theme::Tx name = nameText(playlist_.name, false);
    const double block =
        name.lineHeight() + (description().isEmpty() ? 0 : kNameGap + descriptionText(description()).lineHeight());
    return QRectF(left, kInset + (kArt - block) / 2, std::max(0.0, width() - kInset - left), name.lineHeight());
}

double ChartCard::rowsTop() const { return kInset + kArt + kTracksGap; }

// Adds up the heights of the rows above, as they differ. The rows start at 16 + 64 + 20 = 100, so
// the three tops are 100, 152 and 204 and the last ends at 248, within the card's 268. An index
// outside the ranked tracks gives an empty rect.
QRectF ChartCard::rankRow(int i) const
{
    if (i < 0 || i >= ranked_) return {};
    double top = rowsTop();
    for (int above = 0; above < i; ++above) top += ChartRowLook::rowHeight(above);
    return QRectF(kInset, top, std::max(0.0, width() - 2 * kInset), ChartRowLook::rowHeight(i));
}

void ChartCard::resizeEvent(QResizeEvent*)
{
    if (!rows_) return;
    // A list of rows implies at least one ranked track, so this index is valid. The bottom of the
    // last row sets the list's height: 52, 104 or 148 for one, two or three tracks.
    const QRectF last = rankRow(ranked_ - 1);
    rows_->setGeometry(int(kInset), int(rowsTop()), int(std::max(1.0, width() - 2 * kInset)),
                       int(std::ceil(last.bottom() - rowsTop())));
}

void ChartCard::onStatesChanged()
{
    fill_.follow({hovered(), pressed()});
    // The name changes colour with hovering too, so a repaint is asked for here whatever the fill
    // does.
    update();
}

void ChartCard::paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool)
{
    if (rect.width() < 1 || rect.height() < 1) return;
    painter.setRenderHint(QPainter::Antialiasing);
    // The fill goes first, as everything after it is painted on top.
    theme::squircle(theme::chart_card::radius).fill(fill_.value()).paint(painter, rect);

    const QRectF art = artRect();
    const double radius = Art::radiusFor(kArt, false);
    if (playlist_.imageUrl.isEmpty()) {
        theme::squircle(radius).fill(theme::art::placeholder).paint(painter, art);
        Ico(Art::glyphFor(false), kArt / 4, theme::art::glyph).paintCentered(painter, art);
    } else {
        art_->paint(painter, art, radius);
    }
    const QRectF name = nameRect();
    nameText(playlist_.name, hovered).paint(painter, name);
    if (!description().isEmpty()) {
        const theme::Tx text = descriptionText(description());
        // Continues from the bottom of the name with the same gap that nameRect counted; the two
        // must agree or the block is no longer centred.
        text.paint(painter, QRectF(name.left(), name.bottom() + kNameGap, name.width(), text.lineHeight()));
    }
}

}  // namespace home_sections

// The section is moved into its member first, and the body reads only the member, since the
// parameter no longer holds the data.
ChartCards::ChartCards(AppState& app, QString sourceId, Section section, QWidget* parent)
    : QWidget(parent), app_(app), sourceId_(std::move(sourceId)), section_(std::move(section))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    head_ = new Head(section_.title, section_.subtitle, {}, this);
    for (int k = 0; k < std::min<qsizetype>(kCards, section_.playlists.size()); ++k) {
        const Playlist& playlist = section_.playlists[k];
        // The route is a text of its own, copied into the callback, so the tap does not depend on
        // the loop's reference.
        const QString route = Route::remote(Route::Kind::remotePlaylist, sourceId_, playlist.id).text();
        cards_ << new home_sections::ChartCard(
            app_, playlist, sourceId_, [this, route] { app_.go(route); }, this);
    }
    setFixedHeight(Head::kHeight + kHeadGap + kRowHeight);
}

QSize ChartCards::sizeHint() const { return QSize(1000, Head::kHeight + kHeadGap + kRowHeight); }

// The width is always split for kCards cells, not for the cards present: at 1000 px each is (1000
// - 48) / 4 = 238 wide, even with two cards. Both edges are rounded from the exact position, so
// rounding errors do not add up. At 1001 px a cell is 238.25, the lefts are 0, 254, 509 and 763,
// and the last right edge is exactly 1001.
QRect ChartCards::cellRect(int k) const
{
    const double cell = std::max(1.0, (width() - (kCards - 1) * kCardGap) / double(kCards));
    const int left = int(std::lround(k * (cell + kCardGap)));
    const int right = int(std::lround(k * (cell + kCardGap) + cell));
    return QRect(left, Head::kHeight + kHeadGap, std::max(1, right - left), kRowHeight);
}

void ChartCards::resizeEvent(QResizeEvent*)
{
    head_->setGeometry(0, 0, width(), Head::kHeight);
    for (int k = 0; k < cards_.size(); ++k) cards_[k]->setGeometry(cellRect(k));
}
