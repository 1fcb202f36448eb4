/*
 * Shows artists as a scrolling cloud of bubbles and opens an artist's page on a click. A new list
 * or width goes to relayout(), which takes a kept layout, makes one at once or has a worker make
 * it; showCloud() then puts it in place. Painting and hit testing both start from visible(), and
 * viewFor() makes a bubble's view when it is first needed. Placement indexes belong to cloud_ and
 * artist indexes to cloudArtists_, so those two change together, while artists_ may already be a
 * newer list whose layout is still to come.
 */
#include "pages/library/artist_cloud.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextOption>
#include <algorithm>
#include <cmath>

#include "core/pool_work.h"
#include "pages/library/bubble_names.h"
#include "pages/library/theme_library_tokens.h"
#include "state/app_state.h"
#include "ui/cover.h"
#include "ui/device_pixels.h"
#include "ui/elision_report.h"
#include "ui/fade_in.h"
#include "ui/no_bars.h"
#include "ui/shadow_painter.h"
#include "ui/text.h"
#include "ui/theme.h"

namespace library {

namespace {

// How far a bubble reaches above the top of its circle (grown while
// hovered) and below it at most (the largest circle, its name and shadow).
constexpr double kReachAbove = 40;
constexpr double kReachBelow = cloud::kMaxDiameter * 1.1 + 100;

}  // namespace

// The initialisers read bubble_, as the parameter has been moved from by then.
BubbleView::BubbleView(QWidget* owner, Bubble bubble, bool current, QString route)
    : bubble_(std::move(bubble)),
      current_(current),
      route_(std::move(route)),
      art_(owner, bubble_.image),
      press_(owner, theme::bubble::pressScale, theme::bubble::hoverScale),
      shadow_(owner, 0.0)
{
    const theme::TextStyle style = bubbleNameStyle(bubble_.size);
    font_ = style.font;
    // The name stays within the room the cloud keeps between two circles side
    // by side, on up to two lines (the cloud keeps room below a circle for them).
    const BubbleName shown = bubbleName(bubble_.name, style, bubbleNameRoom(bubble_.size), kBubbleNameLines,
                                        bubble_.nameLines, bubble_.nameWidth);
    shownName_ = shown.shown;
    // A shown name that ends in an ellipsis counts as shortened and is reported with its full
    // text.
    if (shownName_.endsWith(QChar(0x2026))) theme::reportElided(bubble_.name, shownName_);
    nameHeight_ = shown.height;
    nameWidth_ = shown.width;
    name_ = shown.text;
}

double BubbleView::nameSize(int diameter) { return bubbleNameSize(diameter); }

void BubbleView::setStates(bool hovered, bool pressed)
{
    // Pointer moves within one bubble come here again and again; returning early keeps them from
    // restarting the animations.
    if (hovered == hovered_ && pressed == pressed_) return;
    hovered_ = hovered;
    pressed_ = pressed;
    press_.update(pressed, hovered);
    shadow_.animateTo(hovered ? 1.0 : 0.0, theme::bubble::hoverMs, motion::Curve::linear());
}

QRectF BubbleView::box(QPointF circleTopLeft) const
{
    // The circle with room at both sides and the name below it: the area the press and hover
    // scaling works on.
    return {circleTopLeft.x() - kSideRoom, circleTopLeft.y(), bubble_.size + 2 * kSideRoom,
            bubble_.size + kNameGap + nameHeight_};
}

QRectF BubbleView::nameRect(QPointF circleTopLeft) const
{
    const double d = bubble_.size;
    // Centred under the circle and possibly wider than it: a 140 px name under a 100 px circle
    // starts 20 px to its left.
    return {circleTopLeft.x() + (d - nameWidth_) / 2, circleTopLeft.y() + d + kNameGap, nameWidth_, nameHeight_};
}

QPixmap BubbleView::face(QPainter& painter)
{
    // The ratio the painter really draws at (a view rendered into an image
    // of another ratio than its screen's included), so the face is copied
    // pixel for pixel instead of scaled on every frame.
    const double ratio = device_pixels::ratioOf(painter);
    const int d = bubble_.size;
    if (!bubble_.image.isEmpty()) art_.image().request(bubble_.image, covers::decodeWidth(d, ratio));
    const ImageSlot::State state = art_.state();
    // While another size is loading, the pixmap already held still counts as a picture, so the
    // bubble doesn't fall back to a tile in between.
    const bool picture =
        state == ImageSlot::State::loaded || (state == ImageSlot::State::loading && !art_.image().pixmap().isNull());
    const bool waiting = state == ImageSlot::State::loading && !picture;
    // A circle is costly to fill with anti-aliasing: each face is drawn once,
    // the pictureless one once per size for every bubble (and kept by the
    // view, so a frame need not look it up).
    if (faceRatio_ == ratio && (picture ? !faceIsTile_ && faceKey_ == art_.image().pixmap().cacheKey()
                                        : faceIsTile_ && faceWaiting_ == waiting))
        return face_;
    // These fields record what face_ was drawn from; the test above compares them on the next
    // paint, so a new input to the face has to be added in both places.
    faceIsTile_ = !picture;
    faceWaiting_ = waiting;
    faceRatio_ = ratio;
    if (!picture) {
        face_ = bubbleTile(d, ratio, waiting);
        return face_;
    }
    // The pixmap is sized in device pixels: a 90 px circle at a ratio of 1.5 is 135 pixels wide
    // but still drawn in units of 90.
    QPixmap shown(QSize(d, d) * ratio);
    shown.setDevicePixelRatio(ratio);
    shown.fill(theme::colors::clear);
    {
        // The block ends the painter before the pixmap is shared with face_ and the caller.
        QPainter p(&shown);
        QPainterPath round;
        round.addEllipse(QRectF(0, 0, d, d));
        _art(p, art_, round, QRectF(0, 0, d, d), d / 3.0);
    }
    face_ = shown;
    // Read after _art(), which makes a request of its own, so the key is that of the pixmap now
    // held. A picture loaded later has another key and the face is drawn again.
    faceKey_ = art_.image().pixmap().cacheKey();
    return shown;
}

void BubbleView::paint(QPainter& painter, QPointF circleTopLeft, double opacity)
{
    // A bubble still waiting for its fade stops here, before face(), and so doesn't ask for its
    // picture yet.
    if (opacity <= 0) return;
    const double d = bubble_.size;
    const QRectF circle(circleTopLeft, QSizeF(d, d));
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    // From here to restore() everything is scaled together: shadow, face, ring and name.
    press_.apply(painter, box(circleTopLeft));
    if (const double alpha = shadow_.value(); alpha > 0) {
        // A copy, so the fading alpha doesn't change the shared shadow.
        theme::BoxShadow shadow = theme::bubble::hoverShadow;
        shadow.color.setAlphaF(float(shadow.color.alphaF() * alpha));
        theme::drawShadow(painter, circle, d / 2, shadow);
    }
    const QPixmap shown = face(painter);
    // Placed on whole device pixels, without which the cached face would be resampled and blurred.
    painter.drawPixmap(device_pixels::onPixels(circle.topLeft(), shown.devicePixelRatio()), shown);
    if (current_) {
        const double w = theme::bubble::currentBorder;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(theme::accent, w));
        // The pen straddles its path, so the ellipse is drawn in by half the width and the ring
        // stays inside the circle.
        painter.drawEllipse(circle.adjusted(w / 2, w / 2, -w / 2, -w / 2));
    }
    painter.setFont(font_);
    painter.setPen(current_ ? theme::accent : QColor::fromRgba(theme::P.text));
    painter.drawStaticText(QPointF(circle.center().x() - (nameWidth_ + 1) / 2, circle.bottom() + kNameGap), name_);
    painter.restore();
}

ArtistCloud::ArtistCloud(AppState& app, FrozenList<LibraryArtist> artists, QWidget* parent)
    : QAbstractScrollArea(parent), app_(app)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    // Hovering needs move events without a button held.
    viewport()->setMouseTracking(true);
    theme::NoBars::apply(this);
    setArtists(std::move(artists));
}

// The fade's listener captures this, so it must be gone before the cloud is.
ArtistCloud::~ArtistCloud() { stopFade(); }

void ArtistCloud::setArtists(FrozenList<LibraryArtist> artists)
{
    if (artists == artists_) return;
    artists_ = std::move(artists);
    // The cloud shown stays, with its own list, until the new list's layout
    // comes (a rescan replaces the list while the tab is in sight).
    layoutWidth_ = -1;
    // The width of -1 matches no real width, as cloudWidth() is at least 1, so relayout() can't
    // return early with the old list's cloud.
    relayout();
}

void ArtistCloud::setCurrentArtist(const QString& text)
{
    if (text == currentArtist_) return;
    currentArtist_ = text;
    // Views made later ask isCurrent() themselves in viewFor().
    for (auto& [placement, view] : views_) view->setCurrent(isCurrent(placement));
    viewport()->update();
}

double ArtistCloud::cloudWidth() const { return std::max(1, viewport()->width() - 2 * kSide); }

void ArtistCloud::relayout()
{
    const double width = cloudWidth();
    if (width == layoutWidth_ && cloud_) return;
    // A layout kept for this list and width is used whatever the list's length. Clearing
    // layingOut_ also makes a worker's result still to come stale.
    if (CloudRef kept = _keptCloud(artists_, width); kept || !artists_ || artists_->size() <= kLaidOutOnTheSpot) {
        layingOut_.reset();
        showCloud(kept ? kept : _cloud(artists_, width), width);
        return;
    }
    // One layout at a time: a width asked for meanwhile (a window being
    // resized) is laid out once this one is done.
    if (layingOut_) return;
    // The job holds its own share of the list and its width, so the worker needs nothing from the
    // widget.
    layingOut_ = std::make_shared<const LayingOut>(LayingOut{artists_, width});
    QPointer<ArtistCloud> self(this);
    async::workThenDeliver([job = layingOut_] { return _layCloud(*job->artists, job->width); },
                           [self, job = layingOut_](Cloud laid) {
                               // Kept before the checks below, so the work isn't lost when the
                               // widget has gone or no longer waits for it.
                               const CloudRef cloud = _keepCloud(job->artists, job->width, std::move(laid));
                               if (!self || self->layingOut_ != job) return;
                               // Has to be cleared before relayout(), which would otherwise take
                               // this job as still running. If the window went from 900 to 1000
                               // wide meanwhile, relayout() now goes for 1000.
                               self->layingOut_.reset();
                               if (job->artists == self->artists_ && job->width == self->cloudWidth())
                                   self->showCloud(cloud, job->width);
                               else
                                   self->relayout();
                           });
}

void ArtistCloud::showCloud(CloudRef cloud, double width)
{
    // Another list sets the views aside. A new width for the same list keeps them under their
    // placement indexes, which relies on an index standing for the same artist and size at both
    // widths.
    if (cloudArtists_ != artists_) keepViewsForReuse();
    cloudArtists_ = artists_;
    layoutWidth_ = width;
    cloud_ = std::move(cloud);
    byTop_.resize(std::size_t(cloud_->placements.size()));
    for (std::size_t i = 0; i < byTop_.size(); ++i) byTop_[i] = int(i);
    const auto& placements = cloud_->placements;
    auto top = [&](int i) { return placements[i].centre.y() - placements[i].diameter / 2.0; };
    // Sorted by top edge for the binary search in visible(); equal tops keep their placement
    // order.
    std::stable_sort(byTop_.begin(), byTop_.end(), [&](int a, int b) { return top(a) < top(b); });
    // The range comes first, because it can clamp the scroll value; then the pointer is tested
    // again, as another bubble may now lie under a mouse that didn't move.
    updateRange();
    setPointer(pointer_);
    viewport()->update();
}

void ArtistCloud::updateRange()
{
    const double content = cloud_ ? kTop + cloud_->height + kBottom : 0;
    QScrollBar* bar = verticalScrollBar();
    // Rounded up so that the last fraction of a pixel can be reached: content of 1500.2 in a 600
    // px viewport scrolls to 901. Content that fits gives 0.
    bar->setRange(0, std::max(0, int(std::ceil(content)) - viewport()->height()));
    bar->setPageStep(std::max(1, viewport()->height()));
    bar->setSingleStep(48);
}

QPointF ArtistCloud::circleTopLeft(int placement) const
{
    const Placement& p = cloud_->placements[placement];
    // From cloud to viewport coordinates: a centre at y 300 with a diameter of 80, scrolled by
    // 100, has its top at kTop + 160.
    return {kSide + p.centre.x() - p.diameter / 2.0,
            kTop + p.centre.y() - p.diameter / 2.0 - verticalScrollBar()->value()};
}

QRectF ArtistCloud::circleRect(int placement) const
{
    const int d = cloud_->placements[placement].diameter;
    return {circleTopLeft(placement), QSizeF(d, d)};
}

bool ArtistCloud::isCurrent(int placement) const
{
    const int artist = cloud_->placements[placement].artist;
    // Matched by name, so artists who share a name are all marked. The name comes from
    // cloudArtists_, the list the placement was laid out from.
    return !currentArtist_.isEmpty() && (*cloudArtists_)[artist].name == currentArtist_;
}

BubbleView* ArtistCloud::viewOf(int placement) const
{
    const auto found = views_.find(placement);
    return found == views_.end() ? nullptr : found->second.get();
}

BubbleView& ArtistCloud::viewFor(int placement)
{
    auto& view = views_[placement];
    if (!view) {
        const Placement& p = cloud_->placements[placement];
        const LibraryArtist& artist = (*cloudArtists_)[p.artist];
        // Passes on the lines and width the layout found for the name.
        const Bubble bubble{artist.name, artist.imageUrl, p.diameter, p.name.shown, p.name.width};
        if (const auto spare = spareViews_.find(reuseKey(bubble, artist.route)); spare != spareViews_.end()) {
            view = std::move(spare->second);
            spareViews_.erase(spare);
            // The reuse key leaves out whether the artist is current, so a spare may carry an
            // outdated mark.
            view->setCurrent(isCurrent(placement));
        } else {
            view = std::make_unique<BubbleView>(viewport(), bubble, isCurrent(placement), artist.route);
        }
    }
    return *view;
}

QString ArtistCloud::reuseKey(const Bubble& bubble, const QString& route)
{
    // The separator keeps the parts apart: name "ab" with image "c" must not equal name "a" with
    // image "bc". The size belongs to the key because the font and the face depend on it.
    return bubble.name + QChar(0x1f) + bubble.image + QChar(0x1f) + route + QChar(0x1f) + QString::number(bubble.size);
}

void ArtistCloud::keepViewsForReuse()
{
    // The placements of another list mean other bubbles: the views made for
    // the old ones wait, by what they draw, for the same bubble in the new
    // cloud, so that its name is not measured and its picture not asked for
    // again. Those not taken by the next frame go.
    spareViews_.clear();
    for (auto& [placement, view] : views_) {
        // hovered_ and pressed_ are cleared below, so a view must not come back looking hovered or
        // pressed.
        view->setStates(false, false);
        spareViews_.emplace(reuseKey(view->bubble(), view->route()), std::move(view));
    }
    views_.clear();
    hovered_.reset();
    pressed_.reset();
    // These are indexes into the old placements; while the list is empty, visible() finds nothing.
    byTop_.clear();
}

void ArtistCloud::visible(std::vector<int>& into) const
{
    into.clear();
    if (!cloud_ || byTop_.empty()) return;
    const auto& placements = cloud_->placements;
    const double viewTop = verticalScrollBar()->value() - kTop;
    const double viewBottom = viewTop + viewport()->height();
    auto top = [&](int i) { return placements[i].centre.y() - placements[i].diameter / 2.0; };
    // Starts at the first bubble whose lower parts could still reach into view, then runs on until
    // a top lies too far below. Both steps need byTop_ sorted.
    auto first = std::lower_bound(byTop_.begin(), byTop_.end(), viewTop - kReachBelow,
                                  [&](int i, double value) { return top(i) < value; });
    for (auto it = first; it != byTop_.end() && top(*it) <= viewBottom + kReachAbove; ++it) into.push_back(*it);
    // Later bubbles lie above earlier ones.
    std::sort(into.begin(), into.end());
}

void ArtistCloud::paintEvent(QPaintEvent*)
{
    if (!cloud_ || viewport()->width() < 1 || viewport()->height() < 1) return;
    // Started before the bubbles are painted, so this frame already has the fade's first opacities
    // instead of a flash at full strength.
    if (fadePending_ && isVisible()) startFade();
    visible(painted_);
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    for (const int placement : painted_) {
        BubbleView& view = viewFor(placement);
        view.paint(painter, circleTopLeft(placement), fadeOpacity(placement));
    }
    spareViews_.clear();
    warmTiles(device_pixels::ratioOf(painter));
    // Views far out of sight let their images go.
    if (views_.size() > painted_.size() + 256) {
        // Reached once more than 256 views beyond the painted ones are held. In a 600 px viewport,
        // circles with tops between -1200 and 1800 keep theirs, so short scrolls back find them
        // ready. The hovered and pressed ones stay wherever they are.
        const double reach = 2.0 * viewport()->height();
        std::erase_if(views_, [&](const auto& entry) {
            if (entry.first == hovered_ || entry.first == pressed_) return false;
            const double y = circleTopLeft(entry.first).y();
            return y < -reach || y > viewport()->height() + reach;
        });
    }
}

void ArtistCloud::warmTiles(double ratio)
{
    // Done once per cloud and pixel ratio, not on every frame.
    if (cloud_ == warmedCloud_ && ratio == warmedRatio_) return;
    warmedCloud_ = cloud_;
    warmedRatio_ = ratio;
    // The sizes of the bubbles without a picture, the most frequent first.
    std::vector<int> count(cloud::kMaxDiameter + 1, 0);
    for (const Placement& p : cloud_->placements)
        if ((*cloudArtists_)[p.artist].imageUrl.isEmpty())
            ++count[std::size_t(std::clamp(p.diameter, 0, cloud::kMaxDiameter))];
    std::vector<int> diameters;
    for (int d = 0; d <= cloud::kMaxDiameter; ++d)
        if (count[std::size_t(d)] > 0) diameters.push_back(d);
    // Three circles of 40, nine of 60 and three of 80 give the order 60, 40, 80: equal counts keep
    // the smaller size first.
    std::stable_sort(diameters.begin(), diameters.end(),
                     [&](int a, int b) { return count[std::size_t(a)] > count[std::size_t(b)]; });
    tileWarmer_.warm(std::move(diameters), ratio);
}

void ArtistCloud::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
    // The new layout may come later from a worker; until then the old cloud needs a range for the
    // new viewport height.
    updateRange();
}

void ArtistCloud::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    updateRange();
}

void ArtistCloud::scrollContentsBy(int, int)
{
    viewport()->update();
    // Scrolling moves the bubbles under a resting pointer, so the hovered one is looked up again.
    setPointer(pointer_);
}

std::optional<int> ArtistCloud::placementAt(QPointF point) const
{
    std::vector<int> candidates;
    visible(candidates);
    // Backwards, so that of two overlapping bubbles the one painted on top is found.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        const int placement = *it;
        const QRectF circle = circleRect(placement);
        const double r = circle.width() / 2;
        const QPointF from = point - circle.center();
        // Squared distances avoid a root: with a radius of 50, a point 30 across and 40 down gives
        // 2500 and still hits the rim. The corners around the circle don't.
        if (from.x() * from.x() + from.y() * from.y() <= r * r) return placement;
        if (const BubbleView* view = viewOf(placement); view && view->nameRect(circle.topLeft()).contains(point))
            return placement;
    }
    return std::nullopt;
}

void ArtistCloud::setPointer(std::optional<QPointF> point)
{
    // Remembered so that scrolling and a new cloud can repeat the test without a mouse event.
    pointer_ = point;
    setHovered(point && cloud_ ? placementAt(*point) : std::nullopt);
}

void ArtistCloud::setHovered(std::optional<int> placement)
{
    if (placement == hovered_) return;
    // The old bubble's view may no longer exist, so it is looked up and not made; the new one is
    // made if needed.
    if (hovered_)
        if (BubbleView* view = viewOf(*hovered_)) view->setStates(false, false);
    hovered_ = placement;
    // Coming back to the bubble the button went down on shows it pressed again.
    if (hovered_) viewFor(*hovered_).setStates(true, pressed_ == hovered_);
    if (hovered_)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
    viewport()->update();
}

void ArtistCloud::mouseMoveEvent(QMouseEvent* event) { setPointer(event->position()); }

void ArtistCloud::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // Brings hovered_ up to date for this very point before it becomes the pressed bubble.
    setPointer(event->position());
    if (event->button() != Qt::LeftButton || !hovered_) return;
    pressed_ = hovered_;
    viewFor(*pressed_).setStates(true, true);
}

void ArtistCloud::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const std::optional<int> pressed = pressed_;
    // Cleared before setPointer(), so that the bubble entered there isn't shown as pressed.
    pressed_.reset();
    setPointer(event->position());
    // setHovered() returns early when the pointer stayed on the bubble, so its pressed look is
    // ended here.
    if (pressed)
        if (BubbleView* view = viewOf(*pressed)) view->setStates(hovered_ == pressed, false);
    // A release on another bubble or beside them all opens nothing.
    if (!pressed || hovered_ != pressed) return;
    // A copy, which stays whole even if going to the page takes this view down.
    const QString route = viewFor(*pressed).route();
    // An artist without an id has no page to open.
    if (!route.isEmpty()) app_.go(route);
}

bool ArtistCloud::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave) setPointer(std::nullopt);
    return QAbstractScrollArea::viewportEvent(event);
}

double ArtistCloud::fadeOpacity(int placement) const
{
    // No listener means no fade, before it starts as well as after it ends.
    if (!fadeListen_) return 1;
    // Bubbles start one after another in placement order; from delaySteps on they share the
    // longest delay, so a long list doesn't take longer.
    const int delay = std::min(placement, theme::bubble::delaySteps) * theme::bubble::delayStepMs;
    return fade_in::frameAt(double(motion::clock().nowMs() - fadeStartMs_), delay, 0).opacity;
}

void ArtistCloud::startFade()
{
    // Cleared before the test below, so the chance to fade is used up even when the cloud is
    // scrolled or its surroundings still move.
    fadePending_ = false;
    // Only when the cloud first shows at its start inside surroundings that
    // rest too.
    if (verticalScrollBar()->value() != 0 || !fade_in::shouldAnimate(this)) return;
    fadeStartMs_ = motion::clock().nowMs();
    // The longest delay plus one full rise, after which the last bubble is done.
    const int total = theme::bubble::delaySteps * theme::bubble::delayStepMs + theme::rise::riseMs;
    // Remembered, so that stopFade() leaves the ticker it joined even if the widget has moved to
    // another window.
    fadeTicker_ = motion::Ticker::of(this);
    fadeListen_ = fadeTicker_->listen([this, total](qint64 now) {
        // The repaint after stopFade() draws the last frame at full opacity.
        if (now - fadeStartMs_ >= total) stopFade();
        viewport()->update();
    });
}

void ArtistCloud::stopFade()
{
    // Can be called repeatedly, also when no fade ever ran: a listener id of 0 means there is
    // nothing to leave.
    if (fadeListen_ && fadeTicker_) fadeTicker_->unlisten(fadeListen_);
    fadeListen_ = 0;
}

}  // namespace library
