#pragma once

// The stand-in of a page whose own view is not built yet: it fills the place
// the page would fill and names the page and its arguments, so every route
// shows something of the right size.

#include <QStringList>
#include <QWidget>

#include "pages/page_route.h"

class PlaceholderPage : public QWidget, public RoutedPage {
    Q_OBJECT

public:
    // A page of a route.
    explicit PlaceholderPage(const Route& route, QWidget* parent = nullptr);
    // Any other view: a name and lines below it; an opaque one paints the
    // window's background under them (a layer that covers the pages).
    PlaceholderPage(QString name, QStringList details, bool opaque, QWidget* parent = nullptr);

    const QString& name() const { return name_; }
    const QStringList& details() const { return details_; }
    const Route& route() const { return route_; }
    // How often the host handed it a new route.
    int routesShown() const { return routesShown_; }

    void showRoute(const Route& route) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Route route_;
    QString name_;
    QStringList details_;
    bool opaque_ = false;
    int routesShown_ = 0;
};
