#pragma once

// What a tap on a comment's thumb does: the feed flips the like at once and
// undoes it when the source fails, and the failure shows as a toast.

#include <QCoroTask>
#include <memory>

#include "music/comment_feed.h"

namespace comments {

QCoro::Task<void> _like(std::shared_ptr<CommentFeed> feed, Comment comment);

}  // namespace comments
