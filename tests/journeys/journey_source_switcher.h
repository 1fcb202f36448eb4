#pragma once

#include <QString>

class Rail;

namespace journey {

// Opens the source switcher from the rail's avatar and clicks the row of the
// source, as a person chooses it; false when the panel or the row does not
// come within the wait.
bool chooseSourceInSwitcher(Rail* rail, const QString& sourceId, int waitMs);

}  // namespace journey
