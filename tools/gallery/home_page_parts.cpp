/*
 * Builds home page sections from fixture data, fakes a pointer entering a widget and paints a
 * plain background.
 */
#include "home_page_parts.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QPainter>

#include "support/fixture_pages.h"
#include "support/view_fixture.h"
#include "ui/theme.h"

namespace gallery {

Section fixtureHomeSection(const ViewFixture& fixture, int index)
{
    return Browse::fromJson(view_fixture::homePage(fixture.catalogue())).sections.value(index);
}

void hover(QWidget* target)
{
    const QPointF at(target->rect().center());
    QEnterEvent event(at, target->mapTo(target->window(), at), target->mapToGlobal(at));
    QCoreApplication::sendEvent(target, &event);
}

// With this attribute Qt does not erase the background first, so paintEvent has to cover the whole
// rect itself.
Backdrop::Backdrop() { setAttribute(Qt::WA_OpaquePaintEvent); }

void Backdrop::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(theme::P.bg));
}

}  // namespace gallery
