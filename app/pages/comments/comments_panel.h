#pragma once

// The comments pane of one track: a header with the sort tabs (top or
// latest), the comment count and Write Comment, then the comments of the
// state's feed for the chosen sort. Switching the sort takes the feed of that
// sort; the state keeps recent feeds, so switching back shows the earlier
// list at once. Without a feed (the source has no comments) the pane is empty.

#include <QPointer>
#include <QWidget>
#include <memory>

#include "music/comment_feed.h"
#include "state/data.h"

class AppState;
class Btn;

namespace comments {

class CommentsList;
class SortTab;

// What the pane remembers while it is shown: the chosen sort.
struct CommentsPanelState {
    CommentSort sort = CommentSort::hot;
};

class CommentsPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 760;
    static constexpr int kHeaderHeight = 32;
    static constexpr int kTabGap = 16;
    static constexpr int kListGap = 24;
    static constexpr int kStatusGap = 12;
    static constexpr double kCountFont = 13;
    static constexpr double kStatusFont = 13;

    CommentsPanel(AppState& app, data::Track track, QWidget* parent = nullptr);

    const data::Track& track() const { return track_; }
    const CommentsPanelState& state() const { return state_; }
    const std::shared_ptr<CommentFeed>& feed() const { return feed_; }
    // Chooses a sort, as its tab does.
    void choose(CommentSort sort);

    SortTab* sortTab(CommentSort sort) const;
    // Null while the source cannot post.
    Btn* writeButton() const;
    CommentsList* list() const { return list_; }
    // The count shown at the header's right end ("" when hidden).
    QString countText() const { return count_; }
    // The text shown in place of the list ("" while the list shows).
    QString statusText() const { return status_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void rebuild();
    void layoutHeader();
    int contentWidth() const;

    AppState& app_;
    data::Track track_;
    CommentsPanelState state_;
    std::shared_ptr<CommentFeed> feed_;
    QMetaObject::Connection feedConnection_;
    SortTab* hot_;
    SortTab* latest_;
    Btn* write_;
    CommentsList* list_;
    QString count_;
    QString status_;
};

}  // namespace comments
