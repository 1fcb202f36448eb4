/*
 * Gathers a track's comments page by page from a Source and applies posts and likes to the held
 * list. Construction starts the first loadMore(); later pages are appended, posted comments go to
 * the front, and changes are announced through notify() until dispose(). The operations wait on
 * the source, so each keeps its own reference to it and checks that the feed still exists before
 * touching members again.
 */
#include "music/comment_feed.h"

#include <QSet>
#include <algorithm>

#include "core/async.h"
#include "core/lifetime.h"
#include "l10n/l10n.h"

QString commentSortName(CommentSort sort)
{
    return sort == CommentSort::hot ? QStringLiteral("hot") : QStringLiteral("new");
}

CommentFeed::CommentFeed(std::shared_ptr<Source> source, QString id, CommentSort sort, QObject* parent)
    : QObject(parent), source_(std::move(source)), id_(std::move(id)), sort_(sort)
{
    async::start(loadMore(), QStringLiteral("comments: "));
}

void CommentFeed::notify()
{
    if (!disposed_) emit changed();
}

void CommentFeed::dispose()
{
    disposed_ = true;
    disconnect(this, &CommentFeed::changed, nullptr, nullptr);
}

qsizetype CommentFeed::indexOf(const QString& commentId) const
{
    const auto found = std::find_if(comments_.cbegin(), comments_.cend(),
                                    [&commentId](const Comment& c) { return c.id == commentId; });
    return found == comments_.cend() ? -1 : found - comments_.cbegin();
}

QCoro::Task<void> CommentFeed::loadMore()
{
    // loading_ is set before the first wait, so a call made meanwhile returns here and no page is
    // requested twice at once.
    if (loading_ || !hasMore_) co_return;
    const lifetime::Guard alive(this);
    // The source stays alive in this frame while it answers.
    const std::shared_ptr<Source> source = source_;
    loading_ = true;
    notify();
    try {
        QCoro::Task<CommentPage> call = source->comments(id_, comments_.size(), commentSortName(sort_));
        const CommentPage page = co_await std::move(call);
        co_await alive;
        // Pages can overlap when the source's list shifts between requests. With a and b held, a
        // page of b, c, c adds c once.
        QSet<QString> held;
        for (const Comment& c : std::as_const(comments_)) held.insert(c.id);
        for (const Comment& c : page.comments) {
            if (held.contains(c.id)) continue;
            held.insert(c.id);
            comments_ << c;
        }
        total_ = page.total;
        // An empty page ends the paging whatever the source says, as the next request would ask
        // for the same offset again.
        hasMore_ = page.more && !page.comments.isEmpty();
        error_.reset();
    } catch (const std::exception& failure) {
        if (!alive) co_return;
        // A failure also ends the paging. The error is set only while the list is empty; otherwise
        // the comments held simply stay.
        hasMore_ = false;
        if (comments_.isEmpty()) {
            const auto* sourceError = dynamic_cast<const SourceError*>(&failure);
            error_ = sourceError && !sourceError->message().isEmpty() ? sourceError->message()
                                                                      : l10n::L().commentLoadFailed();
        }
    }
    loading_ = false;
    notify();
}

QCoro::Task<void> CommentFeed::post(QString text, std::optional<Comment> replyTo)
{
    const lifetime::Guard alive(this);
    const std::shared_ptr<Source> source = source_;
    QCoro::Task<std::optional<Comment>> call = source->postComment(id_, text, replyTo ? replyTo->id : QString());
    const std::optional<Comment> posted = co_await std::move(call);
    co_await alive;
    // Counted even when the source returns no comment to show.
    ++total_;
    if (posted) comments_.prepend(*posted);
    notify();
}

QCoro::Task<void> CommentFeed::like(Comment comment)
{
    const qsizetype at = indexOf(comment.id);
    if (at < 0) co_return;
    const lifetime::Guard alive(this);
    const std::shared_ptr<Source> source = source_;
    const bool on = !comment.liked;
    // The caller's copy stays untouched as the state to restore. The clamp keeps an unlike at 0
    // likes from giving -1.
    comments_[at] = comment.copyWith(on, std::clamp<qint64>(comment.likes + (on ? 1 : -1), 0, kMaxLikes));
    notify();
    try {
        QCoro::Task<void> call = source->likeComment(id_, comment.id, on);
        co_await std::move(call);
    } catch (...) {
        if (alive) {
            // The list may have changed meanwhile: the comment is put back where it now stands.
            const qsizetype now = indexOf(comment.id);
            if (now >= 0) comments_[now] = comment;
            notify();
        }
        throw;
    }
}
