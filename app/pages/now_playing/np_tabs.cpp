/*
 * Decides from the stored tab and the source's abilities alone which tab takes effect, so the page
 * and the pills can share one answer.
 */
#include "pages/now_playing/np_tabs.h"

namespace now_playing {

NpTab effectiveTab(NpTab stored, bool canSimilar, bool canComments)
{
    if (stored == NpTab::similar && !canSimilar) return NpTab::queue;
    if (stored == NpTab::comments && !canComments) return NpTab::queue;
    return stored;
}

bool bigInfo(NpTab effective, bool hasLines, bool loading)
{
    return effective == NpTab::lyrics && !hasLines && !loading;
}

QList<TabPill> tabPills(NpTab stored, bool canSimilar, bool canComments)
{
    // The queue pill stands for every tab that falls back to the queue.
    const NpTab lit = effectiveTab(stored, canSimilar, canComments);
    // With similar stored but not available, the result is lyrics, then queue lit; exactly one
    // pill is active in every case.
    QList<TabPill> pills;
    pills << TabPill{NpTab::lyrics, lit == NpTab::lyrics};
    if (canComments) pills << TabPill{NpTab::comments, lit == NpTab::comments};
    pills << TabPill{NpTab::queue, lit == NpTab::queue};
    if (canSimilar) pills << TabPill{NpTab::similar, lit == NpTab::similar};
    return pills;
}

}  // namespace now_playing
