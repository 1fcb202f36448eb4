/*
 * Keeps the header and the body in step with the route and the current source. State changes and
 * showRoute both lead to refresh, which updates the header each time but builds a new body only
 * when the tab changes or a library arrives or goes.
 */
#include "pages/library/library_page.h"

#include "pages/library/library_empty.h"
#include "pages/library/library_header.h"
#include "pages/library/tab_bodies.h"
#include "pages/library/theme_library_tokens.h"
#include "state/app_state.h"
#include "state/source_library.h"
#include "ui/keyed_widget_switcher.h"
#include "ui/state_binding.h"

LibraryPage::LibraryPage(AppState& app, const Route& route, QWidget* parent)
    : QWidget(parent),
      app_(app),
      route_(route),
      header_(new library::LibraryHeader(app, this)),
      switcher_(
          new KeyedWidgetSwitcher({.durationMs = theme::library_page::bodySwitchMs,
                                   .in = motion::Curve::easeOutCubic(),
                                   .out = motion::Curve::linear(),
                                   .transition = motion::switch_transition::fadeSlideShare(QPointF(0, kBodyRise))},
                                  this))
{
    setObjectName(QStringLiteral("library_page"));
    setFocusPolicy(Qt::StrongFocus);
    // The header is drawn over the bodies.
    header_->raise();
    // Bound last, because refresh uses the header and the switcher.
    binding_ = new StateBinding(this, app_, {StateArea::library, StateArea::sources, StateArea::settings},
                                [this] { refresh(); });
    binding_->refreshNow();
}

QWidget* LibraryPage::body() const { return switcher_->currentWidget(); }

void LibraryPage::showRoute(const Route& route)
{
    ++routesShown_;
    // Must be stored first: refresh reads the tab from route_.
    route_ = route;
    refresh();
}

void LibraryPage::refresh()
{
    // Holding the shared pointer keeps the snapshot alive while the header reads it through a
    // plain one.
    const std::shared_ptr<SourceLibrary> library = app_.library();
    header_->showFor(route_.tab(), library.get());
    const bool hasLibrary = library != nullptr;
    const bool otherTab = switcher_->currentKey() != route_.tab();
    // With no body yet, one is always built. New counts on the same tab leave the body standing;
    // losing the library makes hasLibrary differ from tabBodyShown_ and replaces it.
    if (body() && !otherTab && hasLibrary == tabBodyShown_) return;
    tabBodyShown_ = hasLibrary;
    QWidget* next = hasLibrary ? library::makeTabBody(app_, route_.tab(), nullptr) : new library::LibraryEmpty(app_);
    // A new tab rises in; the same tab's library arriving or going swaps at once.
    switcher_->showWidget(route_.tab(), next, otherTab);
}

void LibraryPage::resizeEvent(QResizeEvent*)
{
    header_->setGeometry(0, 0, width(), kHeaderHeight);
    // At a height of 100 the rest would be -40, so it is held at 0.
    switcher_->setGeometry(0, kHeaderHeight, width(), std::max(0, height() - kHeaderHeight));
}
