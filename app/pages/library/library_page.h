#pragma once

// The library of the current source: one instance serves every tab route
// ("/library/albums", "/library/songs" ...) and swaps the body of the tab.

#include <QWidget>

#include "pages/page_route.h"

class AppState;

class LibraryPage : public QWidget, public RoutedPage {
    Q_OBJECT

public:
    LibraryPage(AppState& app, const PageRoute& route, QWidget* parent = nullptr);

    const PageRoute& route() const { return route_; }
    // The view of the shown tab.
    QWidget* body() const { return body_; }
    // How often the host handed it a new route.
    int routesShown() const { return routesShown_; }

    void showRoute(const PageRoute& route) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showBody();

    AppState& app_;
    PageRoute route_;
    QWidget* body_ = nullptr;
    int routesShown_ = 0;
};
