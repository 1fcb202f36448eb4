/*
 * Switches the library page to a tab by clicking it and waiting until the page's route reports
 * that tab's key, for up to five rounds of four seconds.
 */
#include "journeys/journey_library.h"

#include <QTest>

#include "journeys/journey_input.h"
#include "pages/library/library_header.h"
#include "pages/library/library_page.h"
#include "ui/line_tabs.h"

namespace journey {

bool openLibraryTab(JourneyWindow& run, int index)
{
    const QString key = library::libraryTabs().value(index).key;
    for (int attempt = 0; attempt < 5; ++attempt) {
        auto* page = run.page<LibraryPage>();
        if (page && page->route().tab() == key) return true;
        const QList<LineTab*> tabs = page ? page->header()->tabs()->tabs() : QList<LineTab*>{};
        if (index < tabs.size()) clickOn(tabs[index]);
        if (QTest::qWaitFor(
                [&] {
                    // Asked for anew at each check, since the page may be replaced during the
                    // wait.
                    auto* shown = run.page<LibraryPage>();
                    return shown && shown->route().tab() == key;
                },
                4000))
            return true;
    }
    return false;
}

}  // namespace journey
