#include "pages/library/library_page.h"

#include "pages/library/tab_bodies.h"

LibraryPage::LibraryPage(AppState& app, const PageRoute& route, QWidget* parent)
    : QWidget(parent), app_(app), route_(route)
{
    setObjectName(QStringLiteral("library_page"));
    setFocusPolicy(Qt::StrongFocus);
    showBody();
}

void LibraryPage::showRoute(const PageRoute& route)
{
    ++routesShown_;
    const bool otherTab = route.tab != route_.tab;
    route_ = route;
    if (otherTab) showBody();
}

void LibraryPage::showBody()
{
    delete body_;
    body_ = library::makeTabBody(app_, route_.tab, this);
    body_->setGeometry(rect());
    body_->show();
}

void LibraryPage::resizeEvent(QResizeEvent*)
{
    if (body_) body_->setGeometry(rect());
}
