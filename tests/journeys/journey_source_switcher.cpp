/*
 * Picks a music source through the rail's avatar and the panel it opens, waiting for each stage
 * before the next click.
 */
#include "journeys/journey_source_switcher.h"

#include <QTest>

#include "journeys/journey_input.h"
#include "pages/source_switcher/source_switcher.h"
#include "shell/rail.h"

namespace journey {

bool chooseSourceInSwitcher(Rail* rail, const QString& sourceId, int waitMs)
{
    if (!rail || !clickOn(rail->avatar())) return false;
    source_switcher::Panel* panel = nullptr;
    // Wait for the entrance to finish as well, so that the row is not clicked while the panel is
    // still coming in.
    if (!QTest::qWaitFor([&] { return (panel = source_switcher::openPanel()) && panel->entrance() >= 1.0; }, waitMs))
        return false;
    source_switcher::SourceRow* row = nullptr;
    // Rows are read again on every poll, and this wait gets its own full waitMs.
    const bool found = QTest::qWaitFor(
        [&] {
            for (source_switcher::SourceRow* r : panel->rows())
                if (r->id() == sourceId) row = r;
            return row != nullptr;
        },
        waitMs);
    return found && clickOn(row);
}

}  // namespace journey
