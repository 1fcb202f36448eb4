#pragma once

namespace runner {

// Raises the soft limit of open descriptors to the hard limit, so that many
// connections, files and child programs at once do not run out of them.
// Nothing happens when the limit cannot be read or changed.
void raiseDescriptorLimit();

}  // namespace runner
