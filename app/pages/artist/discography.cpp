/*
 * Shows groups of releases as tabs, with a horizontally scrolled row of cards for the chosen tab
 * and two buttons that page through it. Choosing a tab stores its index through a pointer from the
 * owner and builds a new row, which the switcher brings in. Each row reads and writes its scroll
 * position through a pointer into the owner's map, so a tab comes back where it was left. The
 * pager follows the current row's positionChanged signal. The index and the map must outlive these
 * widgets.
 */
#include "pages/artist/discography.h"

#include <QPainter>
#include <QScrollBar>

#include "l10n/app_localizations.h"
#include "pages/artist/disc_card.h"
#include "pages/artist/theme_artist_tokens.h"
#include "state/app_state.h"
#include "ui/buttons.h"
#include "ui/fade_in.h"
#include "ui/keyed_widget_switcher.h"
#include "ui/theme.h"

namespace artist {

namespace {

constexpr double kDiscCountGap = 6;
constexpr int kDiscCardStepMs = 30;
constexpr int kDiscCardSteps = 6;

theme::TextStyle discTabStyle() { return theme::ts(20, theme::Ts().w(700).f(theme::F::semi)); }
theme::TextStyle discCountStyle() { return theme::ts(13, theme::Ts().w(600)); }

StateColors discTabColors()
{
    StateColors colors;
    colors.rest = theme::artist::tabIdle;
    colors.hover = theme::artist::tabHovered;
    colors.selected = theme::artist::tabSelected;
    return colors;
}

}  // namespace

DiscTab::DiscTab(QString title, int count, std::function<void()> onTap, QWidget* parent)
    : Tap(parent), title_(std::move(title)), count_(count), color_(this, discTabColors(), theme::artist::fillMs)
{
    setOnTap(std::move(onTap));
    color_.jumpTo({});
}

void DiscTab::setSelected(bool selected)
{
    // showRow() calls this for every tab on each switch; only tabs whose state really changes go
    // further.
    if (selected == selected_) return;
    selected_ = selected;
    setToggled(selected);
    onStatesChanged();
}

// Must add up the same parts that paintContent() draws, title, gap and count, or the count would
// be cut off.
QSize DiscTab::sizeHint() const
{
    const QFontMetricsF title(discTabStyle().font);
    const QFontMetricsF count(discCountStyle().font);
    return {int(std::ceil(title.horizontalAdvance(title_) + kDiscCountGap +
                          count.horizontalAdvance(QString::number(count_)))),
            Discography::kTabHeight};
}

void DiscTab::onStatesChanged()
{
    // Pressed is passed as false, so a press alone leaves the colour as it is.
    color_.follow({.hovered = hovered(), .pressed = false, .selected = selected_, .disabled = false});
    Tap::onStatesChanged();
}

void DiscTab::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    const theme::TextStyle title = discTabStyle();
    const QFontMetricsF titleMetrics(title.font);
    // Title and count share this baseline, so the smaller digits stand on the title's line.
    const double baseline = (rect.height() - titleMetrics.height()) / 2 + titleMetrics.ascent();
    painter.setFont(title.font);
    painter.setPen(color_.value());
    painter.drawText(QPointF(0, baseline), title_);
    const theme::TextStyle count = discCountStyle();
    painter.setFont(count.font);
    painter.drawText(QPointF(titleMetrics.horizontalAdvance(title_) + kDiscCountGap, baseline),
                     QString::number(count_));
}

DiscRow::DiscRow(AppState& app, const QList<ArtistDisc>& discs, int* offset, QWidget* parent)
    : QScrollArea(parent),
      offset_(offset),
      scroll_(this, 0.0, [this] { horizontalScrollBar()->setValue(int(std::round(scroll_.value()))); })
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    strip_ = new QWidget;
    strip_->setAutoFillBackground(false);
    for (int i = 0; i < discs.size(); ++i) {
        const ArtistDisc& disc = discs[i];
        // The side of 1 is a placeholder until place() knows the width of the viewport.
        auto* card = new DiscCard(
            disc, 1, [&app, route = disc.route] { app.go(route); },
            [&app, play = disc.onPlay] {
                if (play) play(app);
            });
        cards_ << card;
        // Cards come in one after another: the first at 0 ms, the fourth at 90, and from the
        // seventh on all at 180, so a long row keeps nobody waiting.
        new FadeIn(card, std::min(i, kDiscCardSteps) * kDiscCardStepMs, FadeIn::kDy, strip_);
    }
    setWidget(strip_);
    strip_->setAutoFillBackground(false);
    // Without pages to turn the row stays where it is.
    if (!scrolls()) horizontalScrollBar()->setEnabled(false);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Before restore() has run, changes come from layout and not from the user; storing them
        // would overwrite the saved position. A released row stores nothing either.
        if (restored_ && !released_) *offset_ = value;
        emit positionChanged();
    });
    // A restore put off for want of a scroll range gets its chance here, and the pager learns the
    // new end.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        restore();
        emit positionChanged();
    });
}

// kPerPage cards with gaps only between them fill the width exactly, hence one gap fewer than
// cards.
double DiscRow::cardSide(double width) { return std::max(1.0, (width - kGap * (kPerPage - 1)) / kPerPage); }

int DiscRow::offset() const { return horizontalScrollBar()->value(); }

int DiscRow::maxOffset() const { return horizontalScrollBar()->maximum(); }

// One page is the viewport plus a gap, so the next page begins at a card's left edge. During an
// animation the step counts from its target: with steps of 1000 and a maximum of 1500, two quick
// taps from 0 aim at 1000 and then at 1500.
void DiscRow::_page(int direction)
{
    const int max = maxOffset();
    const double from = scroll_.running() ? scroll_.target() : double(offset());
    const double to = std::clamp(from + direction * (viewport()->width() + kGap), 0.0, double(max));
    // Starts from where the row really is, since it can have been scrolled without scroll_.
    scroll_.set(offset());
    scroll_.animateTo(to, theme::artist::pagerMs, motion::Curve::easeOutCubic());
}

void DiscRow::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    place();
}

void DiscRow::place()
{
    const double side = cardSide(viewport()->width());
    const double height = DiscCard::heightFor(side);
    double x = 0;
    for (DiscCard* card : std::as_const(cards_)) {
        card->setSide(side);
        // The card sits inside its FadeIn, so the wrapper is what gets moved along the strip.
        if (QWidget* fade = card->parentWidget())
            fade->setGeometry(int(std::round(x)), 0, card->width(), card->height());
        // x keeps its fraction and is rounded only when used, so rounding errors don't add up
        // along the row.
        x += side + kGap;
    }
    // The loop leaves a gap after the last card, which is taken off again.
    const int stripWidth = cards_.isEmpty() ? 1 : int(std::ceil(x - kGap));
    // A row without pages gets the viewport's width, so rounding can't give it a pixel to scroll.
    strip_->resize(scrolls() ? stripWidth : viewport()->width(), int(std::ceil(height)));
    restore();
}

void DiscRow::restore()
{
    // The tab's position comes back once the row has its real width.
    if (restored_ || released_ || viewport()->width() <= 1) return;
    // Without a range yet the saved position would be clamped to 0 and count as restored;
    // rangeChanged tries again.
    if (scrolls() && maxOffset() <= 0) return;
    horizontalScrollBar()->setValue(std::clamp(*offset_, 0, maxOffset()));
    // Set after the move, so the valueChanged handler doesn't store a clamped value: a saved 900
    // with a maximum of 600 shows 600 and stays 900.
    restored_ = true;
}

DiscPager::DiscPager(QWidget* parent) : QWidget(parent)
{
    const AppLocalizations& l = AppLocalizations::of(this);
    previous_ = new IconBtn(QStringLiteral("chevron-left"), BtnSize::s, this);
    previous_->setTooltip(l.actionPrevPage());
    previous_->setOnTap([this] {
        if (row_) row_->_page(-1);
    });
    next_ = new IconBtn(QStringLiteral("chevron-right"), BtnSize::s, this);
    next_->setTooltip(l.actionNextPage());
    next_->setOnTap([this] {
        if (row_) row_->_page(+1);
    });
    const QSize size = previous_->sizeHint();
    previous_->setGeometry(0, 0, size.width(), size.height());
    next_->setGeometry(size.width() + kGap, 0, size.width(), size.height());
    _tick();
}

QSize DiscPager::sizeHint() const
{
    const QSize size = previous_->sizeHint();
    return {2 * size.width() + kGap, size.height()};
}

void DiscPager::setRow(DiscRow* row)
{
    if (row == row_) return;
    // The former row must stop driving the buttons before another takes over.
    disconnect(watch_);
    row_ = row;
    if (row_) watch_ = connect(row_, &DiscRow::positionChanged, this, [this] { _tick(); });
    // The new row may have nothing to report for a while, so its state is read at once.
    _tick();
}

void DiscPager::_tick()
{
    // Without a row nothing is known yet: previous waits, next stays on.
    previous_->setEnabled(row_ && row_->offset() > 0);
    // Goes off one pixel before the end: with a maximum of 600 it is on at 598 and off at 599.
    next_->setEnabled(!row_ || row_->offset() < row_->maxOffset() - 1);
}

Discography::Discography(AppState& app, const QList<QPair<QString, QList<ArtistDisc>>>& groups, int* tab,
                         QMap<int, int>* offsets, QWidget* parent)
    : QWidget(parent), app_(app), tab_(tab), offsets_(offsets)
{
    for (const auto& group : groups) {
        if (group.second.isEmpty()) continue;
        // Empty groups get no tab and no number, so the index fits both lists_ and tabs_. If the
        // first of three groups is empty, the second becomes 0.
        const int index = int(lists_.size());
        lists_ << group.second;
        tabs_ << new DiscTab(
            group.first, int(group.second.size()), [this, index] { select(index); }, this);
    }
    pager_ = new DiscPager(this);
    switcher_ = new KeyedWidgetSwitcher(
        {.durationMs = theme::artist::tabSwitchMs, .transition = motion::switch_transition::fade()}, this);
    // Needs the pager and the switcher, so it comes last; the first row appears without a fade.
    showRow(false);
}

bool Discography::shows(const QList<QPair<QString, QList<ArtistDisc>>>& groups)
{
    for (const auto& group : groups)
        if (!group.second.isEmpty()) return true;
    return false;
}

int Discography::selected() const
{
    if (lists_.isEmpty()) return 0;
    // The stored tab can lie beyond the end when there are fewer groups than before: 3 with two
    // tabs gives 1. The stored number itself is left alone.
    return std::clamp(*tab_, 0, int(lists_.size()) - 1);
}

void Discography::select(int index)
{
    if (index < 0 || index >= lists_.size() || index == selected()) return;
    *tab_ = index;
    showRow(true);
}

int* Discography::_disc(int index)
{
    // Inserts only when missing, since inserting again would reset the position. Adding entries
    // for other tabs leaves the returned pointer valid; removing this entry would not.
    if (!offsets_->contains(index)) offsets_->insert(index, 0);
    return &(*offsets_)[index];
}

void Discography::showRow(bool animate)
{
    const int index = selected();
    for (int i = 0; i < tabs_.size(); ++i) tabs_[i]->setSelected(i == index);
    if (lists_.isEmpty()) return;
    // The old row can still be on screen during the switch, so it is released before the new one
    // takes over.
    if (row_) row_->release();
    auto* row = new DiscRow(app_, lists_[index], _disc(index));
    row_ = row;
    switcher_->showWidget(QString::number(index), row, animate);
    pager_->setRow(row);
    pager_->setVisible(row->scrolls());
    place();
}

// The cards are sized from the width alone, so the height is the same for each tab and a switch
// needs no new layout of the page.
int Discography::heightFor(int width) const
{
    return kTabHeight + kRowGap + int(std::ceil(DiscCard::heightFor(DiscRow::cardSide(width))));
}

void Discography::resizeEvent(QResizeEvent*) { place(); }

void Discography::place()
{
    const int w = std::max(1, width());
    int x = 0;
    for (DiscTab* tab : std::as_const(tabs_)) {
        const QSize size = tab->sizeHint();
        tab->setGeometry(x, 0, size.width(), kTabHeight);
        x += size.width() + kTabGap;
    }
    const QSize pager = pager_->sizeHint();
    pager_->setGeometry(w - pager.width(), (kTabHeight - pager.height()) / 2, pager.width(), pager.height());
    // The constructor gets here before the owner has set a height, so the floor of 1 keeps the
    // size positive.
    switcher_->setGeometry(0, kTabHeight + kRowGap, w, std::max(1, height() - kTabHeight - kRowGap));
}

}  // namespace artist
