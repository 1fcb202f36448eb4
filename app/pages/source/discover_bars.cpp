/*
 * Builds the category strip once and the chips and panel anew whenever the panel is toggled, then
 * places them by hand without a Qt layout. Picks are reported through the callbacks in Actions,
 * and nothing here changes the selection itself. The same routine measures for heightForWidth and
 * places on resize, and after a change of content relayout also adjusts the widget's own height.
 */
#include "pages/source/discover_bars.h"

#include <algorithm>

#include "pages/home/category_cards.h"
#include "pages/home/category_chip.h"
#include "pages/home/category_panel.h"

namespace {

// Looks one level deep: the options of the choice's groups, not groups inside those options.
bool anyOptionOn(const Choice& grouped, const std::optional<QString>& pending)
{
    for (const ChoiceGroup& group : grouped.groups)
        for (const Choice& option : group.options)
            if (DiscoverBars::isOn(option, pending)) return true;
    return false;
}

}  // namespace

DiscoverBars::DiscoverBars(QList<Choice> tabs, QList<QList<Choice>> filters, Options options, Actions actions,
                           QWidget* parent)
    : QWidget(parent),
      tabs_(std::move(tabs)),
      filters_(std::move(filters)),
      pending_(options.pending),
      panelOpen_(options.panelOpen),
      actions_(std::move(actions))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (!tabs_.isEmpty()) {
        cards_ = new CategoryCards(
            tabs_, selectedTab(tabs_, options.currentTab, pending_),
            [this](int i) {
                if (actions_.onTab) actions_.onTab(tabs_.value(i).page);
            },
            options.tabsExpanded,
            [this](bool expanded) {
                // The new state is set before relayout, which asks the strip for its height again.
                cards_->setState(cards_->selectedIndex(), expanded);
                if (actions_.onExpand) actions_.onExpand(expanded);
                relayout();
            },
            this);
        if (options.stripOffset >= 0) cards_->startAt(options.stripOffset);
    }
    buildChips();
}

bool DiscoverBars::isOn(const Choice& choice, const std::optional<QString>& pending)
{
    // A pending page overrides the flags altogether: a choice the source marked selected reads as
    // off while another page loads. An empty pending page still counts as pending and matches a
    // choice whose page is empty.
    return pending ? choice.page == *pending : choice.selected;
}

int DiscoverBars::selectedTab(const QList<Choice>& tabs, const QString& currentTab,
                              const std::optional<QString>& pending)
{
    // When no tab has the pending page, as when a chip's page is loading, the search falls through
    // to the flagged tab and the strip keeps its selection.
    if (pending)
        for (int i = 0; i < tabs.size(); ++i)
            if (tabs[i].page == *pending) return i;
    for (int i = 0; i < tabs.size(); ++i)
        if (tabs[i].selected) return i;
    for (int i = 0; i < tabs.size(); ++i)
        if (!currentTab.isEmpty() && tabs[i].page == currentTab) return i;
    return -1;
}

const Choice* DiscoverBars::groupedChoice(const QList<QList<Choice>>& filters)
{
    const Choice* found = nullptr;
    for (const QList<Choice>& row : filters)
        for (const Choice& choice : row)
            if (!choice.groups.isEmpty()) found = &choice;
    // The loops have no early exit, so a later choice with groups replaces an earlier one.
    return found;
}

void DiscoverBars::buildChips()
{
    // Chips and panel are deleted at once, not with deleteLater, so this must not run inside a
    // click handler of one of them. The strip is left alone and keeps its scroll position.
    qDeleteAll(chips_);
    chips_.clear();
    chipRows_.clear();
    delete panel_;
    panel_ = nullptr;
    const Choice* grouped = groupedChoice(filters_);
    // The panel shows when it was opened by hand, and also when one of its options is on.
    const bool panelShown = grouped && (panelOpen_ || anyOptionOn(*grouped, pending_));
    for (int r = 0; r < filters_.size(); ++r) {
        for (const Choice& choice : filters_[r]) {
            CategoryChip* chip = nullptr;
            if (!choice.groups.isEmpty()) {
                chip = new CategoryChip(
                    choice.title, [this, panelShown] { setPanelOpen(!panelShown); }, false,
                    panelShown && &choice == grouped, this);
            } else {
                // The callback holds its own copy of the page, not the loop's reference.
                const QString page = choice.page;
                chip = new CategoryChip(
                    choice.title,
                    [this, page] {
                        if (actions_.onChip) actions_.onChip(page);
                    },
                    isOn(choice, pending_), false, this);
            }
            // A child added to a parent that is already visible stays hidden until shown, which is
            // the case on a rebuild.
            chip->show();
            chips_ << chip;
            // Kept in step with chips_, index for index; layoutFor starts a new row where this
            // number changes. An empty filter row adds no chip and so takes no space.
            chipRows_ << r;
        }
    }
    if (panelShown) {
        panel_ = new CategoryPanel(
            grouped->groups, [pending = pending_](const Choice& option) { return isOn(option, pending); },
            [this](const Choice& option) {
                if (actions_.onChip) actions_.onChip(option.page);
            },
            this);
        panel_->show();
    }
}

void DiscoverBars::setPanelOpen(bool open)
{
    // The state is stored and reported before the rebuild, which reads it later from the event
    // loop. Qt drops the queued call if these bars are destroyed first.
    panelOpen_ = open;
    if (actions_.onPanel) actions_.onPanel(open);
    // The chip that asked is deleted: rebuild after its click returns.
    QMetaObject::invokeMethod(
        this,
        [this] {
            buildChips();
            relayout();
        },
        Qt::QueuedConnection);
}

int DiscoverBars::layoutFor(int width, bool place) const
{
    width = std::max(1, width);
    int top = 0;
    if (cards_) {
        top += kTopGap;
        const int h = cards_->heightForWidth(width);
        if (place) cards_->setGeometry(0, top, width, h);
        top += h;
    }
    int x = 0;
    int row = -1;
    int rowBottom = top;
    bool first = true;
    for (qsizetype i = 0; i < chips_.size(); ++i) {
        const QSize size = chips_[i]->sizeHint();
        if (chipRows_[i] != row) {
            row = chipRows_[i];
            // For a strip ending at 232 and chips 40 high, the first row stands at 248 and ends at
            // 288; the next filter row starts at 296.
            top = rowBottom + (first ? kFirstRowGap : kRowGap);
            first = false;
            x = 0;
            // The line's height is that of its first chip; later chips on it do not raise
            // rowBottom.
            rowBottom = top + size.height();
        } else if (x > 0 && x + size.width() > width) {
            x = 0;
            top = rowBottom + kChipGap;
            rowBottom = top + size.height();
        }
        if (place) chips_[i]->move(x, top);
        x += size.width() + kChipGap;
    }
    // Without chips this is the strip's bottom, or 0 when there is no strip either.
    int bottom = rowBottom;
    if (panel_) {
        const int h = panel_->heightForWidth(width);
        if (place) panel_->setGeometry(0, bottom + kPanelGap, width, h);
        bottom += kPanelGap + h;
    }
    return bottom;
}

int DiscoverBars::heightForWidth(int width) const { return layoutFor(width, false); }

QSize DiscoverBars::sizeHint() const
{
    // Before the first sizing there is no width to measure with, so 1000 stands in.
    const int w = width() > 0 ? width() : 1000;
    return QSize(w, heightForWidth(w));
}

void DiscoverBars::relayout()
{
    const int h = layoutFor(width(), true);
    // Qt sets WA_Resized once the widget was given a size; until then the parts are placed but the
    // height is left alone. Fixing the height sends another resize event and so re-enters
    // relayout, where the height now equals h and the recursion ends.
    if (testAttribute(Qt::WA_Resized) && height() != h) {
        setFixedHeight(h);
        updateGeometry();
    }
}

void DiscoverBars::resizeEvent(QResizeEvent*) { relayout(); }
