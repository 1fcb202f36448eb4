#pragma once

#include <sys/types.h>
#include <vector>

// The processes below a plug-in's worker: the programs it started and
// whatever those started in turn. The worker is their child subreaper, so a
// program that leaves its children behind hands them to the worker, never to
// the system; these functions find and end them, from /proc.
namespace plugin::descendants {

// Every live process below `root` (zombies left out), in no order.
std::vector<pid_t> of(pid_t root);

// Kills every process below `root` (not `root` itself), walking again until
// a walk finds none left, so that one forked meanwhile goes as well. Safe in
// a signal handler: no allocation, no lock.
void end(pid_t root) noexcept;

// Collects the zombies among the direct children of this process that are
// not in `keep` (the children whose end someone else waits for).
void reapOrphans(const std::vector<pid_t>& keep);

}  // namespace plugin::descendants
