/*
 * Turns the current source's playlists into cards and shows either a scrolling grid of them or an
 * empty state. State changes and filter changes all end in one refresh, which rebuilds the cards,
 * compares them with those last shown and replaces the grid only when the cards, the source or the
 * filter differ. The scroll view passes its width to the grid on every resize, and the grid sets
 * its own height from that. Cards report changes of look to the grid, which paints their shadows.
 */
#include "pages/library/playlists_body.h"

#include <QPainter>
#include <QResizeEvent>
#include <cmath>

#include "l10n/l10n.h"
#include "pages/library/empty_state.h"
#include "pages/library/playlist_filter.h"
#include "pages/library/theme_library_tokens.h"
#include "state/app_state.h"
#include "state/routes.h"
#include "state/source_library.h"
#include "ui/fade_in.h"
#include "ui/keyed_widget_switcher.h"
#include "ui/no_bars.h"
#include "ui/shadow_painter.h"
#include "ui/state_binding.h"

namespace library {

namespace {

motion::SwitchOptions filterSwitch()
{
    motion::SwitchOptions options;
    options.durationMs = theme::playlist_grid::switchMs;
    options.in = motion::Curve::linear();
    options.out = motion::Curve::linear();
    options.transition = motion::switch_transition::fade();
    return options;
}

}  // namespace

QList<PlaylistCard> playlistCards(const QList<Playlist>& playlists)
{
    const AppLocalizations& l = l10n::L();
    QList<PlaylistCard> cards;
    cards.reserve(playlists.size());
    for (const Playlist& p : playlists) {
        // An own playlist shows its track count, or the "created by me" label when the count is
        // below 1. One of somebody else's shows its owner, or the "collected" label when the owner
        // is empty.
        QString subtitle;
        if (p.mine)
            subtitle = p.trackCount < 1 ? l.libraryCreatedByMe() : l.countTracks(p.trackCount);
        else
            subtitle = p.owner.isEmpty() ? l.libraryCollected() : p.owner;
        cards << PlaylistCard{p.id, p.name, subtitle, p.imageUrl, p.mine};
    }
    return cards;
}

QList<PlaylistCard> filterCards(const QList<PlaylistCard>& cards, int filter)
{
    // Any value but the own and saved filters keeps all cards, so an unknown filter behaves like
    // "all".
    if (filter != kOwnPlaylists && filter != kSavedPlaylists) return cards;
    QList<PlaylistCard> kept;
    for (const PlaylistCard& card : cards)
        if (card.mine == (filter == kOwnPlaylists)) kept << card;
    return kept;
}

PlaylistGrid::PlaylistGrid(AppState& app, const QList<PlaylistCard>& cards, const QString& sourceId, QWidget* parent)
    : QWidget(parent)
{
    // The play action holds this pointer and its own copies of the two ids. It must not refer to
    // the cards list, which may be a temporary that is gone by the time of a tap.
    AppState* state = &app;
    for (int i = 0; i < cards.size(); ++i) {
        const PlaylistCard& card = cards[i];
        const QString route = Route::remote(Route::Kind::remotePlaylist, sourceId, card.id).text();
        PlaylistCardView::PlayAction play = [state, sourceId, id = card.id] {
            return state->playPlaylist(sourceId, id);
        };
        auto* view = new PlaylistCardView(app, card, route, std::move(play), 1);
        // The shadow belongs to the grid's painting, so a card that changes its look has to
        // repaint the grid too.
        view->setOnLook([this] { update(); });
        auto* holder = new FadeIn(view, i * theme::playlist_grid::cardDelayMs, theme::playlist_grid::cardRise, this);
        // Both lists are filled in step: index i in one is the card inside holder i of the other,
        // which layoutFor relies on.
        cards_ << view;
        holders_ << holder;
    }
}

double PlaylistGrid::cardWidthFor(double width)
{
    // A width of 1000 gives (1000 - 80 - 48) / 4 = 218. Rounding down keeps four cards and their
    // gaps from exceeding the row.
    return std::max(1.0, std::floor((width - 2 * kSide - (kColumns - 1) * kGap) / kColumns));
}

void PlaylistGrid::layoutFor(int width)
{
    const double w = cardWidthFor(width);
    const double inner = std::max(0, width - 2 * kSide);
    // For a width of 1000 this is (920 + 16) / (218 + 16) = 4. Very narrow views, where the card
    // width is held at 1, can get fewer columns, but not less than one, as the column count
    // divides below.
    const int columns = std::max(1, int(std::floor((inner + kGap) / (w + kGap))));
    const double lift = theme::playlist_card::lift;
    double bottom = kTop;
    for (int i = 0; i < holders_.size(); ++i) {
        const int row = i / columns;
        const int column = i % columns;
        const double x = kSide + column * (w + kGap);
        const double y = kTop + row * (PlaylistCardView::kHeight + kGap);
        cards_[i]->setCardWidth(w);
        // The card stands in a holder as tall as the lift above the box.
        holders_[i]->setGeometry(int(x), int(y - lift), int(w), int(PlaylistCardView::kHeight + lift));
        bottom = y + PlaylistCardView::kHeight;
    }
    // After the loop, bottom is the lower edge of the last row. Without cards it is still kTop, so
    // an empty grid is 8 + 120 = 128 high.
    resize(width, int(std::ceil(bottom + kBottom)));
}

void PlaylistGrid::paintEvent(QPaintEvent*)
{
    QPainter painter;
    for (PlaylistCardView* card : cards_) {
        const double alpha = card->shadowAlpha();
        if (alpha <= 0 || !card->isVisible()) continue;
        // The painter starts at the first shadow to draw, so a repaint with no hovered card costs
        // only the loop.
        if (!painter.isActive()) {
            painter.begin(this);
            painter.setRenderHint(QPainter::Antialiasing);
        }
        // The box is in the card's coordinates and the card sits inside a holder, so mapTo carries
        // it through both offsets into the grid's.
        const QRectF box = card->box().translated(card->mapTo(this, QPoint(0, 0)));
        theme::BoxShadow shadow = theme::playlist_card::hoverShadow;
        shadow.color.setAlphaF(float(shadow.color.alphaF() * alpha));
        theme::drawShadow(painter, box, theme::playlist_card::radius, shadow);
    }
}

PlaylistScroll::PlaylistScroll(PlaylistGrid* grid, QWidget* parent) : QScrollArea(parent), grid_(grid)
{
    setFrameShape(QFrame::NoFrame);
    // The grid sets its own size in layoutFor; a resizable scroll area would override it.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setWidget(grid_);
    // The page's background shows through (setWidget fills it otherwise).
    grid_->setAutoFillBackground(false);
    theme::NoBars::apply(this);
}

void PlaylistScroll::resizeEvent(QResizeEvent* event)
{
    // No frame and no bars: the content is as wide as the view.
    grid_->layoutFor(width());
    QScrollArea::resizeEvent(event);
}

PlaylistsBody::PlaylistsBody(AppState& app, QWidget* parent) : QWidget(parent), app_(app)
{
    // The switcher has to exist before refreshNow below, because refresh uses it without a check.
    switcher_ = new KeyedWidgetSwitcher(filterSwitch(), this);
    binding_ = new StateBinding(this, app, {StateArea::library, StateArea::sources, StateArea::settings},
                                [this] { refresh(); });
    connect(&_playlistFilter(), &IntNotifier::changed, this, [this] { refresh(); });
    binding_->refreshNow();
}

PlaylistsBody::~PlaylistsBody() = default;

PlaylistGrid* PlaylistsBody::grid() const
{
    auto* scroll = qobject_cast<PlaylistScroll*>(switcher_->currentWidget());
    return scroll ? scroll->grid() : nullptr;
}

void PlaylistsBody::refresh()
{
    // Holding the shared pointer keeps this snapshot alive until the refresh ends.
    const std::shared_ptr<SourceLibrary> library = app_.library();
    const QString sourceId = app_.sourceId();
    const auto list = library ? library->playlists : std::shared_ptr<const QList<Playlist>>();
    QList<PlaylistCard> cards = list ? playlistCards(*list) : QList<PlaylistCard>();
    // A new snapshot with the same playlists keeps the cards shown.
    if (cards != cards_ || sourceId != sourceId_) shownFilter_ = -1;
    cards_ = std::move(cards);
    sourceId_ = sourceId;

    // The empty state counts every playlist, whatever the filter.
    const std::exception_ptr error = library ? library->errors.value(SourceLibrary::kPlaylists) : nullptr;
    const bool loading = library && library->loading.contains(SourceLibrary::kPlaylists);
    // Without a library this is false, so a grid with no cards shows instead of the empty state.
    const bool empty = library && cards_.isEmpty();
    if (empty) {
        // The empty view is rebuilt only when it is missing or its error or loading flag changed;
        // other state updates leave it standing. Two exception pointers are equal only when they
        // refer to the same exception object.
        if (!empty_ || !emptyShown_ || error != errorShown_ || loading != loadingShown_) {
            delete empty_;
            empty_ = _emptyState(app_, SourceLibrary::kPlaylists, 0, l10n::L().libraryNoPlaylists(), this);
            if (empty_) {
                empty_->setGeometry(rect());
                empty_->show();
            }
        }
        emptyShown_ = true;
        errorShown_ = error;
        loadingShown_ = loading;
        switcher_->hide();
        // Makes the next refresh that has cards build a new grid, even when the filter is the same
        // as before.
        shownFilter_ = -1;
        return;
    }
    emptyShown_ = false;
    // The QPointer turns null with the deletion, so resizeEvent and emptyView see no stale view.
    delete empty_;
    switcher_->show();

    const int filter = int(_playlistFilter().value());
    if (filter == shownFilter_) return;
    // Only a change of filter over the same cards fades. Going from filter 0 to 1 finds
    // shownFilter_ at 0 and the key "0", so it animates; new cards or another source have set
    // shownFilter_ to -1, so the grid is replaced at once.
    const bool animate = shownFilter_ >= 0 && switcher_->currentWidget();
    const bool otherFilter = switcher_->currentKey() != QString::number(filter);
    shownFilter_ = filter;
    auto* scroll = new PlaylistScroll(new PlaylistGrid(app_, filterCards(cards_, filter), sourceId_));
    switcher_->showWidget(QString::number(filter), scroll, animate && otherFilter);
}

void PlaylistsBody::resizeEvent(QResizeEvent*)
{
    switcher_->setGeometry(rect());
    if (empty_) empty_->setGeometry(rect());
}

}  // namespace library
