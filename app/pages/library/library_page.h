#pragma once

// The library of the current source: one instance serves every tab route
// ("/library/albums", "/library/songs" ...). The header with the tabs stands
// above the body of the shown tab, which rises in when the tab changes; a
// source without a library shows the way to add music instead.

#include <QWidget>

#include "pages/page_route.h"

class AppState;
class KeyedWidgetSwitcher;
class StateBinding;

namespace library {
class LibraryHeader;
}

class LibraryPage : public QWidget, public RoutedPage {
    Q_OBJECT

public:
    static constexpr int kHeaderHeight = 140;
    // Where the incoming body starts, as a share of its height below its place.
    static constexpr double kBodyRise = 0.015;

    LibraryPage(AppState& app, const Route& route, QWidget* parent = nullptr);

    const Route& route() const { return route_; }
    // The view of the shown tab, or the view without a library.
    QWidget* body() const;
    library::LibraryHeader* header() const { return header_; }
    KeyedWidgetSwitcher* bodySwitcher() const { return switcher_; }
    // How often the host handed it a new route.
    int routesShown() const { return routesShown_; }

    void showRoute(const Route& route) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    AppState& app_;
    Route route_;
    library::LibraryHeader* header_;
    KeyedWidgetSwitcher* switcher_;
    StateBinding* binding_;
    // The shown body is a tab's (not the view without a library).
    bool tabBodyShown_ = false;
    int routesShown_ = 0;
};
