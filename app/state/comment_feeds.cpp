/*
 * Finds or creates a feed in a list ordered by last use, and tells whether the current track's
 * source offers comments. Both methods need an entry with a source track.
 */
#include "state/app_state.h"

// The comment feeds of the comments panel: one per track and sort order,
// the last twelve used kept, older ones disposed.

namespace {
const QString kComments = QStringLiteral("comments");
}  // namespace

// Returns null when the entry has no source track, or its source is not found or lacks comments,
// so callers must check.
std::shared_ptr<CommentFeed> AppState::commentsOf(const data::Track& t, CommentSort sort)
{
    if (!t.track) return nullptr;
    const std::shared_ptr<Source> source = sources_.get(t.track->source);
    if (!source || !source->can(kComments)) return nullptr;
    const QString key = t.key() + u'|' + commentSortName(sort);
    std::shared_ptr<CommentFeed> feed;
    const auto found = std::find_if(_commentFeeds.begin(), _commentFeeds.end(),
                                    [&key](const auto& entry) { return entry.first == key; });
    if (found != _commentFeeds.end()) {
        feed = found->second;
        // Removing the entry and appending it below keeps the least recently used feed at the
        // front, where eviction takes it.
        _commentFeeds.erase(found);
    } else {
        if (_commentFeeds.size() >= kMaxCommentFeeds) _commentFeeds.takeFirst().second->dispose();
        feed = std::make_shared<CommentFeed>(source, t.track->id, sort);
    }
    _commentFeeds.append({key, feed});
    return feed;
}

bool AppState::canComments() const
{
    const data::Track t = track();
    return t.track && sourceCan(t.track->source, kComments);
}
