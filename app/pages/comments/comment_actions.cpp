#include "pages/comments/comment_actions.h"

#include "core/toast.h"
#include "l10n/l10n.h"
#include "pages/comments/comment_error.h"

namespace comments {

QCoro::Task<void> _like(std::shared_ptr<CommentFeed> feed, Comment comment)
{
    std::optional<QString> failure;
    try {
        QCoro::Task<void> like = feed->like(comment);
        co_await std::move(like);
    } catch (const std::exception& error) {
        // The table of the whole program: the pane may be gone by now.
        failure = _err(error, l10n::L().commentLikeFailed());
    }
    if (failure) misc::showToast(*failure);
}

}  // namespace comments
