#pragma once

// The paged comments of one track of one source in one sort order, with the
// total the source reports, posting and optimistic likes. Views listen to
// changed(); a feed is never reset: starting over means a new feed.

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "music/models.h"
#include "music/source.h"

enum class CommentSort { hot, new_ };

// "hot" or "new", as sources receive it.
QString commentSortName(CommentSort sort);

class CommentFeed : public QObject {
    Q_OBJECT

public:
    // The highest like count a comment shows.
    static constexpr qint64 kMaxLikes = 2147483648;

    // Starts loading the first page at once.
    CommentFeed(std::shared_ptr<Source> source, QString id, CommentSort sort, QObject* parent = nullptr);

    const std::shared_ptr<Source>& source() const { return source_; }
    const QString& id() const { return id_; }
    CommentSort sort() const { return sort_; }
    const QList<Comment>& comments() const { return comments_; }
    qint64 total() const { return total_; }
    bool hasMore() const { return hasMore_; }
    bool loading() const { return loading_; }
    // The message shown in place of the list when the first page failed.
    const std::optional<QString>& error() const { return error_; }
    bool disposed() const { return disposed_; }

    // Loads the next page unless one is loading or the paging has ended.
    QCoro::Task<void> loadMore();
    // Posts a comment, or a reply to replyTo; fails with the source's error.
    QCoro::Task<void> post(QString text, std::optional<Comment> replyTo = std::nullopt);
    // Flips the like of a held comment at once; a failure undoes it and is rethrown.
    QCoro::Task<void> like(Comment comment);
    bool canLike() const { return source_->can(QStringLiteral("likeComment")); }
    bool canPost() const { return source_->can(QStringLiteral("postComment")); }

    // Notifies nobody from now on; a running page load still completes.
    void dispose();

signals:
    void changed();

private:
    void notify();
    qsizetype indexOf(const QString& commentId) const;

    std::shared_ptr<Source> source_;
    QString id_;
    CommentSort sort_;
    QList<Comment> comments_;
    qint64 total_ = 0;
    bool hasMore_ = true;
    bool loading_ = false;
    std::optional<QString> error_;
    bool disposed_ = false;
};
