#pragma once

// The comments of a feed as a scrolling list without scroll bars: one row per
// comment, rising in one after another when the list first shows, and while
// the feed expects more pages a "Loading…" row at the end. The list asks for
// the next page whenever its end comes within reach. It fades out towards its
// bottom edge.

#include <QHash>
#include <QList>
#include <QScrollArea>
#include <functional>

#include "music/models.h"

class FadeIn;

namespace comments {

class CommentRow;

class CommentsList : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int kBottomPadding = 80;
    // The next page is asked for while the end is less than this far away.
    static constexpr int kLoadAhead = 400;
    static constexpr double kLoadingFont = 13;
    static constexpr int kLoadingIndent = 44;
    static constexpr int kLoadingTop = 4;
    static constexpr int kLoadingHeight = 20;
    static constexpr int kMaxDelaySteps = 8;

    struct Actions {
        // Each may be empty: no like, no reply.
        std::function<void(const Comment&)> like;
        std::function<void(const Comment&)> reply;
        std::function<void()> loadMore;
    };

    explicit CommentsList(QWidget* parent = nullptr);

    // Shows the comments in this order; rows of comments already shown are
    // kept (and updated), the others made or dropped. `canLike` and
    // `canReply` decide which controls rows have.
    void setComments(const QList<Comment>& comments, bool hasMore, bool canLike, bool canReply);
    // Drops every row and returns to the top (another feed comes).
    void clear();
    void setActions(Actions actions) { actions_ = std::move(actions); }

    QList<CommentRow*> rows() const;
    CommentRow* rowOf(const QString& commentId) const;
    bool showsLoadingRow() const { return hasMore_ && !entries_.isEmpty(); }
    // Asks for the next page when the end is within reach and more are expected.
    void checkLoadMore();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Entry {
        QString id;
        FadeIn* wrap = nullptr;
        CommentRow* row = nullptr;
    };
    class Content;

    void relayout();
    CommentRow* makeRow(const Comment& comment) const;

    Content* content_;
    QList<Entry> entries_;
    Actions actions_;
    bool hasMore_ = false;
    bool canLike_ = false;
    bool canReply_ = false;
};

}  // namespace comments
