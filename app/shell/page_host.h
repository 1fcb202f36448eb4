#pragma once

// The page area of the shell: turns the current route into its page and
// animates from one page to the next. PageHost::_page is the one table from a
// route to a page; a route it does not know shows the library's albums tab.
// The switch key decides whether a route keeps the page instance shown (the
// library's tabs share one) or makes a new one, which slides and fades in
// over 320 ms while the old one leaves the other way (the other way round
// after going back).

#include <QWidget>

#include "pages/page_route.h"

class AppState;
class KeyedWidgetSwitcher;
class StateBinding;

class PageHost : public QWidget {
    Q_OBJECT

public:
    explicit PageHost(AppState& app, QWidget* parent = nullptr);

    // The route whose page shows for a route, by the rules of the route
    // table: a route without a page of its own shows the library's albums
    // tab, a library or cover-flow route without a tab the albums tab, and
    // the home, discover and search routes carry the source they show.
    static Route routeOf(const AppState& app, const Route& route);
    // The page view of a route text.
    static QWidget* _page(AppState& app, const QString& route);
    // The view of a page: the one place that names the page classes.
    static QWidget* makePage(AppState& app, const Route& route);
    // Routes with the same key share one page instance.
    static QString switchKey(const Route& route, const QString& sourceId);

    QWidget* currentPage() const;
    QString currentKey() const;
    const Route& currentRoute() const { return route_; }
    KeyedWidgetSwitcher* switcher() const { return switcher_; }
    // Page instances made so far.
    int pagesMade() const { return pagesMade_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    AppState& app_;
    KeyedWidgetSwitcher* switcher_;
    StateBinding* binding_;
    Route route_;
    // The way pages slide in: 1 forwards, -1 going back.
    double way_ = 1.0;
    int pagesMade_ = 0;
};
