/*
 * Shows a section's playlists, albums, tracks and artists as cards in a strip that scrolls
 * sideways under a heading. relayout is the centre: from the width it derives columns, card width
 * and rows, then updates the cards, the heading and the shelf's own height. Page animations write
 * to the hidden scroll bar, and its signals run _edges, which updates the pager buttons and the
 * fade at the ends. While laidOutWidth_ is negative there is no layout yet, and _edges and _page
 * do nothing.
 */
#include "pages/home/shelf.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "l10n/l10n.h"
#include "pages/home/section_parts.h"
#include "pages/home/theme_home_tokens.h"
#include "state/app_state.h"
#include "state/routes.h"
#include "ui/buttons.h"
#include "ui/menu.h"
#include "ui/overhang.h"
#include "ui/track_menu.h"

namespace shelf_layout {

namespace {
constexpr double kColumnPitch = 204;
}  // namespace

int columns(double width)
{
    // A row of n cards has only n - 1 gaps, so one gap is added before dividing by the pitch. If
    // the width plus the gap is 1020, five columns fit, subject to the limits.
    const double fit = std::floor((width + kGap) / kColumnPitch);
    return int(std::clamp(fit, double(kMinColumns), double(kMaxColumns)));
}

double cardWidth(double width, int columns)
{
    // Leaves room for the columns, a gap after each, and half a card more, so the cut card hints
    // that the strip goes on. If 990 remains after the gaps of 5 columns, a card is 990 / 5.5 =
    // 180 wide.
    return std::max(1.0, std::floor((width - columns * kGap) / (columns + 0.5)));
}

// A second row comes only when both rows can hold one card more than the columns, so two rows
// still reach past the edge. With 5 columns, 11 items stay in one row and 12 make two.
int rows(qsizetype items, int columns) { return items < 2 * (qsizetype(columns) + 1) ? 1 : 2; }

}  // namespace shelf_layout

using home_sections::ShelfCard;
using home_sections::ShelfCardData;
using shelf_layout::kGap;
using shelf_layout::kRowGap;

namespace {

// The shelf stands in its place with its cards' room around it, so a grown
// cover at the strip's ends is not cut.
constexpr int kRoom = ShelfCard::kRoom;

// Must count the same items that _cards turns into cards, because the number of rows is decided
// from it before the cards exist.
qsizetype itemCount(const Section& section)
{
    return section.playlists.size() + section.albums.size() + section.tracks.size() + section.artists.size();
}

QString shelfArtistsText(const QList<Artist>& artists)
{
    QStringList names;
    for (const Artist& a : artists) names << a.name;
    return names.join(QStringLiteral("、"));
}

}  // namespace

// Prepares an empty strip and a first heading; the cards wait for relayout, which needs a width.
Shelf::Shelf(AppState& app, QString sourceId, Section section, QWidget* parent)
    : QWidget(parent),
      app_(app),
      sourceId_(std::move(sourceId)),
      section_(std::move(section)),
      strip_(new QScrollArea(this)),
      content_(new QWidget),
      fade_(new QGraphicsOpacityEffect(strip_)),
      scroll_(this, 0.0, [this] { strip_->horizontalScrollBar()->setValue(int(std::lround(scroll_.value()))); })
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    overhang::set(this, kRoom);
    strip_->setFrameShape(QFrame::NoFrame);
    strip_->setFocusPolicy(Qt::NoFocus);
    strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setWidgetResizable(false);
    strip_->viewport()->setAutoFillBackground(false);
    strip_->setWidget(content_);
    // The scroll area gives its content a background; the strip has none.
    content_->setAutoFillBackground(false);
    strip_->viewport()->installEventFilter(this);
    fade_->setOpacity(1.0);
    // Off until applyFade finds an end to fade, so a strip that needs no fade is drawn without the
    // effect.
    fade_->setEnabled(false);
    strip_->setGraphicsEffect(fade_);

    QScrollBar* bar = strip_->horizontalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this] { _edges(); });
    // The range changes when the content or the strip is resized, which can open or close an end
    // without any scrolling.
    connect(bar, &QScrollBar::rangeChanged, this, [this] { _edges(); });
    rebuildHead();
}

// Builds the card data in a fixed order: playlists, albums, tracks, artists. relayout matches it
// to the existing cards by index, so each entry must be complete, tap actions included.
QList<ShelfCardData> Shelf::_cards(double width)
{
    const AppLocalizations& l = l10n::L();
    QList<ShelfCardData> out;
    const auto card = [&](bool circular, const QString& image, const QString& title, const QString& subtitle) {
        ShelfCardData data;
        data.width = width;
        data.circular = circular;
        data.imageUrl = image;
        data.title = title;
        data.subtitle = subtitle;
        return data;
    };
    // The inner function keeps its own copy of the route, since a tap comes long after the loop
    // variables are gone.
    const auto goTo = [this](QString route) { return [this, route] { app_.go(route); }; };
    for (const Playlist& p : section_.playlists) {
        QString subtitle = p.subtitle;
        // Falls back in steps: the playlist's own subtitle, then the track count if it is at least
        // 1, then the owner.
        if (subtitle.isEmpty()) subtitle = p.trackCount >= 1 ? l.countTracks(p.trackCount) : p.owner;
        ShelfCardData data = card(false, p.imageUrl, p.name, subtitle);
        data.onTap = goTo(Route::remote(Route::Kind::remotePlaylist, sourceId_, p.id).text());
        data.plays = p.plays;
        out << data;
    }
    for (const Album& a : section_.albums) {
        ShelfCardData data = card(false, a.imageUrl, a.name, shelfArtistsText(a.artists));
        data.onTap = goTo(Route::remote(Route::Kind::remoteAlbum, sourceId_, a.id).text());
        out << data;
    }
    QList<data::Track> tracks;
    for (const Track& t : section_.tracks) tracks << data::Track::of(t.withSource(sourceId_));
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        const data::Track track = tracks[i];
        ShelfCardData data = card(false, track.imageUrl, track.name, track.artists);
        // Each card carries the whole track list and its own place in it. The place counts tracks
        // only: after 3 albums, the fourth card passes index 0.
        data.onTap = [this, tracks, i] { app_.playList(tracks, {}, section_.title, std::nullopt, i); };
        data.onSecondaryTap = [this, track](QPoint windowPos) {
            menu::showMenu(this, windowPos, menus::trackMenu(this, app_, track));
        };
        out << data;
    }
    for (const Artist& a : section_.artists) {
        ShelfCardData data = card(true, a.imageUrl, a.name, QString());
        data.onTap = goTo(Route::remote(Route::Kind::remoteArtist, sourceId_, a.id).text());
        out << data;
    }
    return out;
}

int Shelf::offset() const { return strip_->horizontalScrollBar()->value(); }

void Shelf::_edges()
{
    if (laidOutWidth_ < 0) return;
    const QScrollBar* bar = strip_->horizontalScrollBar();
    // One pixel of tolerance at both ends. With a maximum of 400, the right end counts as reached
    // from 399 on, and the left end opens from 2.
    const bool left = bar->value() > 1;
    const bool right = bar->value() < bar->maximum() - 1;
    // Runs on every scroll step, so it stops here unless an end has changed, which spares
    // rebuilding the mask.
    if (left == canScrollLeft_ && right == canScrollRight_) return;
    canScrollLeft_ = left;
    canScrollRight_ = right;
    if (prev_) prev_->setEnabled(canScrollLeft_);
    if (next_) next_->setEnabled(canScrollRight_);
    applyFade();
}

void Shelf::_page(int direction, double step)
{
    if (laidOutWidth_ < 0) return;
    const QScrollBar* bar = strip_->horizontalScrollBar();
    // During an animation the bar holds only a rounded position, so the exact value is taken. A
    // second press at 300 with a step of 600 aims at 900, or at the bar's maximum if that is
    // lower.
    const double current = scroll_.running() ? scroll_.value() : double(bar->value());
    const double target = std::clamp(current + direction * step, 0.0, double(bar->maximum()));
    // The wheel may have moved the bar since the last animation; without this the next one would
    // start from the old position.
    if (!scroll_.running()) scroll_.set(current);
    scroll_.animateTo(target, theme::home_paging::pageMs, motion::Curve::easeOutCubic());
}

void Shelf::rebuildHead()
{
    // The pager buttons belong to the old heading's layout and go with it, so both pointers are
    // cleared before anything can use them.
    delete head_;
    QList<QWidget*> actions;
    prev_ = nullptr;
    next_ = nullptr;
    if (overflow_) {
        actions = home_sections::_pager(
            canScrollRight_, [this] { _page(+1, pageStep()); }, [this] { _page(-1, pageStep()); }, canScrollLeft_,
            this);
        prev_ = qobject_cast<IconBtn*>(actions.value(0));
        next_ = qobject_cast<IconBtn*>(actions.value(2));
    }
    head_ = new Head(section_.title, section_.subtitle, actions, this);
    head_->setGeometry(kRoom, kRoom, placeWidth(), Head::kHeight);
    head_->show();
}

int Shelf::stripHeight(const QList<ShelfCardData>& cards, int rows) const
{
    double total = 2 * kStripInset;
    for (int r = 0; r < rows; ++r) {
        double tallest = 0;
        // Cards fill columns from top to bottom, so a row takes every rows-th card: with 2 rows
        // and 7 cards, row 0 holds 0, 2, 4, 6 and row 1 holds 1, 3, 5. The tallest card sets the
        // row's height, as in relayout's row tops.
        for (qsizetype i = r; i < cards.size(); i += rows) tallest = std::max(tallest, ShelfCard::heightFor(cards[i]));
        total += std::ceil(tallest) + (r > 0 ? kRowGap : 0);
    }
    return int(std::ceil(total));
}

int Shelf::placeWidth() const { return std::max(1, width() - 2 * kRoom); }

int Shelf::stripTop() const { return kRoom + Head::kHeight + kStripGap; }

// Repeats relayout's sums for any width without touching the widgets, so a change to one belongs
// in the other. The width includes the room on both sides. The cast is there because _cards is not
// const; the cards built here serve only for measuring.
int Shelf::heightForWidth(int width) const
{
    width = std::max(1, width - 2 * kRoom);
    const int cols = shelf_layout::columns(width);
    const double w = shelf_layout::cardWidth(width, cols);
    const int rows = shelf_layout::rows(itemCount(section_), cols);
    // Only the texts and the width decide a card's height.
    QList<ShelfCardData> cards = const_cast<Shelf*>(this)->_cards(w);
    return Head::kHeight + kStripGap + stripHeight(cards, rows) + 2 * kRoom;
}

QSize Shelf::sizeHint() const
{
    const int w = width() > 0 ? width() : 1000;
    return QSize(w, heightForWidth(w));
}

void Shelf::resizeEvent(QResizeEvent*)
{
    // relayout changes the height, which brings another resize event. The width check ends that
    // round, so the layout does not call itself again.
    if (width() != laidOutWidth_) relayout();
    if (head_) head_->setGeometry(kRoom, kRoom, placeWidth(), Head::kHeight);
    // The strip spans the room on both sides; its content starts with it.
    strip_->setGeometry(0, stripTop(), width(), content_->height());
}

void Shelf::relayout()
{
    const double width = placeWidth();
    // Recorded before any size changes below, since the check in resizeEvent relies on it.
    laidOutWidth_ = this->width();
    columns_ = shelf_layout::columns(width);
    cardWidth_ = shelf_layout::cardWidth(width, columns_);
    rows_ = shelf_layout::rows(itemCount(section_), columns_);
    const QList<ShelfCardData> cards = _cards(cardWidth_);

    while (cards_.size() > cards.size()) delete cards_.takeLast();
    // Existing cards get new data and only the missing ones are created, so a resize does not
    // rebuild the whole strip.
    for (qsizetype i = 0; i < cards.size(); ++i) {
        if (i < cards_.size())
            cards_[i]->setData(cards[i]);
        else
            cards_ << new ShelfCard(cards[i], content_);
    }

    // Cards run down each column first, then on to the next column.
    QList<double> rowTops;
    double top = kStripInset;
    for (int r = 0; r < rows_; ++r) {
        rowTops << top;
        double tallest = 0;
        for (qsizetype i = r; i < cards.size(); i += rows_) tallest = std::max(tallest, ShelfCard::heightFor(cards[i]));
        top += std::ceil(tallest) + kRowGap;
    }
    for (qsizetype i = 0; i < cards_.size(); ++i) {
        // With 2 rows, card 5 lands in column 2, row 1.
        const qsizetype column = i / rows_;
        const int row = int(i % rows_);
        cards_[i]->move(int(std::lround(column * (cardWidth_ + kGap))), int(rowTops[row]) - kRoom);
        cards_[i]->show();
    }
    // Rounds up to whole columns: 7 cards in 2 rows need 4. The width then drops the gap after the
    // last column.
    const qsizetype n = (cards.size() + rows_ - 1) / rows_;
    const double stripWidth = std::max(0.0, n * (cardWidth_ + kGap) - kGap);
    const int height = stripHeight(cards, rows_);
    content_->resize(int(std::ceil(stripWidth)) + 2 * kRoom, height);

    const bool overflow = width < n * (cardWidth_ + kGap) - kGap;
    // The pager is present only while the columns are wider than the shelf's place, so the heading
    // is rebuilt just when that switches.
    if (overflow != overflow_ || !head_) {
        overflow_ = overflow;
        rebuildHead();
    }
    const int total = stripTop() + height + kRoom;
    if (this->height() != total) {
        setFixedHeight(total);
        updateGeometry();
    }
    strip_->setGeometry(0, stripTop(), this->width(), height);
    // Comes after the content and the strip have their sizes, because the bar's maximum follows
    // from both.
    _edges();
    // Called again even if _edges did so, because _edges returns early when neither end changed,
    // while the mask also depends on the new width and card size.
    applyFade();
}

void Shelf::applyFade()
{
    const bool left = leftFaded();
    const bool right = rightFaded();
    fade_->setEnabled(left || right);
    if (!left && !right) return;
    // The fade runs across the shelf's place; the room beyond takes the end's alpha.
    const double visible = std::max(1, strip_->width() - 2 * kRoom);
    // The fade is half a card and a gap wide, as a share of the visible width. The limit of 0.5
    // keeps the two inner stops from crossing on a narrow shelf.
    const double f = std::min(0.5, (cardWidth_ / 2 + kGap) / visible);
    // An opacity mask uses only the alpha: black keeps the strip fully visible and clear hides it.
    const auto alpha = [](bool faded) { return faded ? theme::colors::clear : theme::colors::black; };
    QLinearGradient mask(kRoom, 0, kRoom + visible, 0);
    mask.setColorAt(0, alpha(left));
    mask.setColorAt(f, theme::colors::black);
    mask.setColorAt(1 - f, theme::colors::black);
    mask.setColorAt(1, alpha(right));
    fade_->setOpacityMask(mask);
}

bool Shelf::eventFilter(QObject* watched, QEvent* event)
{
    // The wheel takes over from a page animation.
    if (watched == strip_->viewport() && event->type() == QEvent::Wheel && scroll_.running())
        scroll_.set(scroll_.value());
    // The wheel event is passed on and not consumed, so the strip still scrolls by it.
    return QWidget::eventFilter(watched, event);
}
