/*
 * Orders the library's albums, hands them to the shelf and the timeline, and turns input into
 * moves of one fractional position. refresh() compares the library's list and order with those
 * last taken, has them sorted here or on a worker, and takeOrder() and showAlbums() pass the
 * result on. Keys, wheel, timeline, taps on another album and drag ends meet in _goTo(), which
 * also stores the focused album in the session. current_ is the index the shelf is heading for,
 * anim_ holds where it is now, and drag_ has a value while a drag runs.
 */
#include "pages/library/albums_body.h"

#include <QKeyEvent>
#include <QPointer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "core/background_release.h"
#include "core/pool_work.h"
#include "l10n/l10n.h"
#include "pages/library/album_order.h"
#include "pages/library/album_shelf.h"
#include "pages/library/empty_state.h"
#include "pages/library/theme_shelf_tokens.h"
#include "pages/library/timeline.h"
#include "state/app_state.h"
#include "state/source_library.h"
#include "ui/state_binding.h"

namespace library {

AlbumsBody::AlbumsBody(AppState& app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      anim_(this, 0.0, [this] { pushPosition(); }),
      shelf_(new AlbumShelf(app,
                            {.tap = [this](int index) { tapped(index); },
                             .dragStart =
                                 [this](double x, qint64 ms) {
                                     // Holds the shelf where a running spring had brought it, so
                                     // the drag starts from the position on screen and nothing
                                     // jumps.
                                     anim_.set(anim_.value());
                                     drag_.emplace(anim_.value(), x, ms);
                                     // With drag_ set, settled() is now false, so the shelf hears
                                     // that it no longer rests before the first move.
                                     pushPosition();
                                 },
                             .dragMove =
                                 [this](double x, qint64 ms) {
                                     // An arrow key or an emptied list can clear drag_ while the
                                     // button is still down; the moves that follow are then
                                     // ignored.
                                     if (drag_) anim_.set(drag_->moveTo(x, ms, int(albums_.size())));
                                 },
                             .dragEnd =
                                 [this](qint64 ms) {
                                     // The index is worked out before _goTo() runs, because
                                     // _goTo() clears drag_.
                                     if (drag_) _goTo(drag_->settleIndex(drag_->velocity(ms)));
                                 },
                             .dragCancel =
                                 [this] {
                                     if (drag_) _goTo(drag_->cancelIndex());
                                 }},
                            this)),
      timeline_(new Timeline(
          {}, 1, 0, [this](int index) { _goTo(index); },
          [this](int index) { return timelineLabel(albums_.value(index), sort_); }, {}, this))
{
    setObjectName(QStringLiteral("albums_body"));
    setFocusPolicy(Qt::StrongFocus);
    // Made last, since refresh() reaches into shelf_ and timeline_.
    binding_ = new StateBinding(this, app_, {StateArea::library, StateArea::sources}, [this] { refresh(); });
    binding_->refreshNow();
}

AlbumsBody::~AlbumsBody() = default;

std::optional<double> AlbumsBody::dragPosition() const
{
    if (!drag_) return std::nullopt;
    return drag_->position();
}

void AlbumsBody::refresh()
{
    const std::shared_ptr<SourceLibrary> library = app_.library();
    const std::shared_ptr<const QList<data::Album>> source = library ? library->albums : nullptr;
    const int sort = app_.albumSort();
    // Lists are compared by pointer, so a rescan's list is ordered anew even when its albums are
    // equal.
    if (source == source_ && sort == sort_) {
        // An order for another list is no longer wanted.
        sorting_.reset();
        // The empty view and the focused album may have changed although the list has not.
        showAlbums(std::nullopt);
        return;
    }
    // 2000 albums are still sorted here, 2001 go to a worker. Clearing sorting_ makes a result
    // still on its way stale.
    if (!source || source->size() <= kSortedOnTheSpot) {
        sorting_.reset();
        takeOrder(source, sort, orderFor(source ? *source : QList<data::Album>(), sort, shelf_->seen()));
        return;
    }
    // The shelf shows the albums before until the new order is ready.
    if (!sorting_ || sorting_->source != source || sorting_->sort != sort) sortOffThread(source, sort);
}

void AlbumsBody::sortOffThread(const std::shared_ptr<const QList<data::Album>>& source, int sort)
{
    // What is being sorted, to tell a late result from the one still wanted.
    auto wanted = std::make_shared<const PendingOrder>(PendingOrder{source, sort});
    // The pointer itself marks the request: a newer request or a reset leaves sorting_ different
    // from wanted, and the late result is dropped.
    sorting_ = wanted;
    // The body may be deleted before the worker is done.
    QPointer<AlbumsBody> self(this);
    // What the shelf keeps of every album and the timeline's ticks are made
    // there too.
    async::workThenDeliver([wanted, seen = shelf_->seen()] { return orderFor(*wanted->source, wanted->sort, seen); },
                           [self, wanted](Ordered ordered) {
                               if (!self || self->sorting_ != wanted) {
                                   async::releaseInBackground(std::move(ordered));
                                   return;
                               }
                               self->sorting_.reset();
                               self->takeOrder(wanted->source, wanted->sort, std::move(ordered));
                           });
}

// Static and without access to members, so it can run on a worker. The ticks are made from the
// albums already in order, which keeps their indexes equal to the shelf's.
AlbumsBody::Ordered AlbumsBody::orderFor(const QList<data::Album>& albums, int sort, const ShelfSeen& seen)
{
    Ordered made;
    made.shelf = makeShelfList(orderAlbums(albums, sort), seen);
    made.ticks = timelineTicks(made.shelf.albums, sort);
    return made;
}

void AlbumsBody::takeOrder(std::shared_ptr<const QList<data::Album>> source, int sort, Ordered ordered)
{
    sort_ = sort;
    // The lists replaced are freed together on a pool thread (the shelf frees
    // the share it held when it takes the new one): the library's may be the
    // last share, and a free on the main loop right after a rescan's frees
    // would gather up all the heap they left behind.
    async::releaseInBackground(std::make_tuple(std::exchange(source_, std::move(source)),
                                               std::exchange(albums_, ordered.shelf.albums),
                                               std::exchange(ticks_, std::move(ordered.ticks))));
    // sort_, albums_ and ticks_ have to be in place by now, as showAlbums() reads them. The albums
    // were shared above, not moved out, so the shelf's list is still whole.
    showAlbums(std::move(ordered.shelf));
}

void AlbumsBody::showAlbums(std::optional<ShelfList> reordered)
{
    const int count = int(albums_.size());

    delete empty_;
    empty_ = _emptyState(app_, SourceLibrary::kAlbums, count, l10n::L().libraryNoAlbums(), this);
    if (empty_ || count == 0) {
        // Drag callbacks that still arrive find no drag and do nothing.
        drag_.reset();
        shelf_->hide();
        timeline_->hide();
        if (empty_) {
            empty_->setGeometry(rect());
            empty_->show();
        }
        return;
    }

    // A focused album that is not in the list falls back to index 0; where ids repeat, the first
    // match counts.
    int selected = 0;
    const QString& focused = app_.focusedAlbum();
    for (int i = 0; i < count; ++i)
        if (albums_.at(i).id == focused) {
            selected = i;
            break;
        }
    // The shelf takes the new list before pushPosition() below, whose indexes refer to it.
    if (reordered) shelf_->setList(std::move(*reordered), selected);
    if (current_ < 0) {
        // The first albums appear at the focused one at once, without a spring.
        current_ = selected;
        anim_.set(selected);
    } else if (selected != current_ && !drag_) {
        // When a new order moves the focused album from index 3 to 40, the shelf springs from 3 to
        // 40. A drag under way is left alone.
        current_ = selected;
        anim_.animateTo(selected, theme::shelf::springMs, SpringCurve{theme::shelf::springBounce});
    }
    syncTimeline();
    pushPosition();
    shelf_->show();
    timeline_->show();
    // Focus is taken once, so later refreshes don't pull it away from another widget. If the body
    // is not visible yet, showEvent() does it.
    if (!focused_ && isVisible()) {
        focused_ = true;
        setFocus(Qt::OtherFocusReason);
    }
}

void AlbumsBody::_goTo(int index)
{
    const int count = int(albums_.size());
    if (count == 0) return;
    current_ = std::clamp(index, 0, count - 1);
    drag_.reset();
    anim_.animateTo(current_, theme::shelf::springMs, SpringCurve{theme::shelf::springBounce});
    // Tells the shelf its new target and that it is moving, without waiting for the spring's first
    // step.
    pushPosition();
    syncTimeline();
    const QString key = albums_.at(current_).id;
    // current_ is already the new index, so a refresh caused by this update finds an id that
    // occurs once in the same place and starts no second spring.
    if (key != app_.focusedAlbum()) app_.update([&key](SessionFields& session) { session.focusedAlbum = key; });
}

void AlbumsBody::pushPosition() { shelf_->setPosition(anim_.value(), settled(), current_); }

void AlbumsBody::syncTimeline()
{
    const int count = int(albums_.size());
    // The albums' places along the ruler are their indexes: made again only
    // for a list of another length, and shared with the timeline.
    if (positions_.size() != count) {
        QList<double> positions;
        positions.reserve(count);
        for (int i = 0; i < count; ++i) positions.append(i);
        positions_ = std::move(positions);
    }
    // The extent is at least 1: five albums give 4, a single one gives 1 instead of 0. ticks_
    // stays without a strong tick, since the current one is added for this call.
    timeline_->setAlbums(positions_, std::max(count - 1, 1), std::max(current_, 0),
                         count > 0 ? withCurrentTick(ticks_, albums_.at(std::clamp(current_, 0, count - 1)), sort_)
                                   : QList<TimelineTick>());
}

void AlbumsBody::openCurrent()
{
    if (current_ < 0 || current_ >= albums_.size()) return;
    app_.go(AppState::albumRoute(albums_.at(current_).id));
}

void AlbumsBody::tapped(int index)
{
    // current_ is the target, so a second tap opens an album the shelf is still springing to.
    if (index == current_)
        openCurrent();
    else
        _goTo(index);
}

void AlbumsBody::keyPressEvent(QKeyEvent* event)
{
    if (albums_.isEmpty() || !shelf_->isVisible()) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        // Steps count from the target, not from the position on screen: three quick presses at
        // index 5 lead to 8. _goTo() clamps at both ends.
        case Qt::Key_Right: _goTo(current_ + 1); break;
        case Qt::Key_Left: _goTo(current_ - 1); break;
        case Qt::Key_Return:
        case Qt::Key_Enter: openCurrent(); break;
        default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void AlbumsBody::wheelEvent(QWheelEvent* event)
{
    if (albums_.isEmpty() || !shelf_->isVisible()) {
        event->ignore();
        return;
    }
    // Accepted even below the threshold, so that a parent doesn't scroll instead.
    event->accept();
    // Px of scroll, positive towards the later albums (down and right).
    const QPointF delta =
        !event->pixelDelta().isNull() ? -QPointF(event->pixelDelta()) : -QPointF(event->angleDelta()) * kPxPerWheelUnit;
    // The larger axis wins. One notch down is an angle delta of -120, which gives 60 px and so the
    // next album; a larger delta still moves by one.
    const double d = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    if (std::abs(d) <= kScrollThreshold) return;
    _goTo(current_ + (d > 0 ? 1 : -1));
}

void AlbumsBody::resizeEvent(QResizeEvent*) { layoutParts(); }

void AlbumsBody::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // isVisibleTo() asks whether the shelf itself was hidden, as it is while the empty view stands
    // in its place.
    if (!focused_ && shelf_->isVisibleTo(this)) {
        focused_ = true;
        setFocus(Qt::OtherFocusReason);
    }
}

void AlbumsBody::layoutParts()
{
    // A height of 1140 gives 1.5, so the shelf starts at 6 and is 822 high, and the timeline
    // starts at 846. A height of 380 would give 0.5 and is held at 0.55.
    scale_ = std::clamp(height() / kDesignHeight, kMinScale, kMaxScale);
    const double s = scale_;
    shelf_->setGeometry(0, int(std::lround(kTopGap * s)), width(), int(std::lround(AlbumShelf::kHeight * s)));
    shelf_->setScale(s);
    timeline_->setScale(s);
    // The timeline's height is read after setScale(), so a height that follows the scale is
    // already the new one.
    timeline_->setGeometry(0, int(std::lround((kTopGap + AlbumShelf::kHeight + kTimelineGap) * s)), width(),
                           timeline_->height());
    if (empty_) empty_->setGeometry(rect());
}

}  // namespace library
