#pragma once

// A source's page opened in a shown window as the page host makes it, with
// the main loop's stall measured until it shows its data.

#include <QApplication>
#include <QString>
#include <QWidget>
#include <memory>

#include "pages/common/loaded.h"
#include "shell/page_host.h"
#include "support/stall_meter.h"

namespace bench {

template <typename Page>
bool showsData(Page* page)
{
    return page && page->loaded() && page->loaded()->display() == LoadedView::Display::data;
}

// Opens the route's page in the window, waits until it shows its data (at
// most `limitMs`) and `afterMs` more, and closes it again.
template <typename Page>
StepFigures openPage(AppState& app, QWidget& window, const QString& route, int afterMs, int limitMs)
{
    std::unique_ptr<QWidget> made;
    Page* page = nullptr;
    const StepFigures figures = measureStep(
        [&] {
            made.reset(PageHost::_page(app, route));
            page = qobject_cast<Page*>(made.get());
            made->setParent(&window);
            made->setGeometry(window.rect());
            made->show();
        },
        [&] { return showsData(page); }, afterMs, limitMs);
    made.reset();
    QApplication::processEvents();
    return figures;
}

}  // namespace bench
