#pragma once

#include <memory>
#include <optional>

#include "music/comment_feed.h"
#include "state/data.h"

class QWidget;

namespace comments {

class Composer;

// Opens the composer for a new comment on the track, or for a reply to
// `replyTo`, over the whole window of `context`; it stays until it closes
// itself. Returns the composer without waiting.
Composer* openComposer(QWidget* context, const data::Track& track, std::shared_ptr<CommentFeed> feed,
                       std::optional<Comment> replyTo = std::nullopt);

}  // namespace comments
