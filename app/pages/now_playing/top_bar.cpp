/*
 * Builds a centred row of pills from the stored tab and the tabs the state allows. A state change
 * leads to refresh(), which moves the selection when the tabs are the same and otherwise makes the
 * pills anew. A tap only writes the tab to the state. pills_ and views_ run in parallel, index for
 * index, and pill() and refresh() depend on that.
 */
#include "pages/now_playing/top_bar.h"

#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "ui/cover_pill.h"
#include "ui/state_binding.h"

namespace now_playing {

namespace {

QString labelOf(NpTab tab, const AppLocalizations& l)
{
    switch (tab) {
        case NpTab::lyrics: return l.npTitle();
        case NpTab::comments: return l.npComments();
        case NpTab::queue: return l.miniQueue();
        case NpTab::similar: return l.npSimilar();
    }
    return {};
}

}  // namespace

TopBar::TopBar(AppState& app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      // The stored tab, and which tabs the current track's source can fill.
      binding_(new StateBinding(this, app, {StateArea::navigation, StateArea::queue, StateArea::sources},
                                [this] { refresh(); }))
{
    setAttribute(Qt::WA_TranslucentBackground);
    binding_->refreshNow();
}

CoverPill* TopBar::pill(NpTab tab) const
{
    for (qsizetype i = 0; i < pills_.size(); ++i)
        if (pills_[i].tab == tab) return views_.value(i);
    return nullptr;
}

void TopBar::refresh()
{
    const QList<TabPill> pills = tabPills(app_.npTab(), app_.canSimilar(), app_.canComments());
    if (pills == pills_) return;
    bool sameTabs = pills.size() == pills_.size();
    // Compares the tabs in order and leaves out the active flag, so a mere change of selection
    // keeps the widgets.
    for (qsizetype i = 0; sameTabs && i < pills.size(); ++i) sameTabs = pills[i].tab == pills_[i].tab;
    pills_ = pills;
    if (sameTabs) {
        for (qsizetype i = 0; i < pills_.size(); ++i) views_[i]->setSelected(pills_[i].active);
        return;
    }
    qDeleteAll(views_);
    views_.clear();
    const AppLocalizations& l = AppLocalizations::of(this);
    AppState* state = &app_;
    for (const TabPill& pill : pills_) {
        // Copied for the tap handler, which runs long after the loop's reference is gone.
        const NpTab tab = pill.tab;
        auto* view = new CoverPill(
            labelOf(tab, l), std::nullopt, pill.active, [state, tab] { state->setNpTab(tab); }, this);
        view->show();
        views_ << view;
    }
    // New pills bring no resize event, so they are placed here, before listeners hear of the new
    // width.
    relayout();
    emit pillsChanged();
}

void TopBar::resizeEvent(QResizeEvent*) { relayout(); }

QSize TopBar::sizeHint() const
{
    int w = 0;
    for (CoverPill* view : views_) w += view->sizeHint().width();
    w += kGap * int(std::max<qsizetype>(0, views_.size() - 1));
    return {w, CoverPill::kHeight};
}

void TopBar::relayout()
{
    // In a 500 px bar, 300 px of pills start at 100; a row wider than the bar starts at 0 and runs
    // past the right edge.
    int x = std::max(0, (width() - sizeHint().width()) / 2);
    for (CoverPill* view : views_) {
        const int w = view->sizeHint().width();
        view->setGeometry(x, 0, w, CoverPill::kHeight);
        x += w + kGap;
    }
}

}  // namespace now_playing
