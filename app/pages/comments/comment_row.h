#pragma once

// One comment of the list: the author's avatar, then the name, the text in
// all its lines, the comment it answers, and a line with its age, the like
// control and Reply. Painted as one widget; the two controls are its children.

#include <QWidget>
#include <functional>
#include <optional>

#include "music/models.h"
#include "pages/comments/avatar.h"

namespace comments {

class LikeControl;
class ReplyControl;

class CommentRow : public QWidget {
    Q_OBJECT

public:
    static constexpr double kWidth = 760;
    static constexpr double kAvatar = 32;
    static constexpr double kAvatarGap = 12;
    static constexpr double kNameFont = 13;
    static constexpr double kTextGap = 4;
    static constexpr double kTextFont = 15;
    static constexpr double kQuoteGap = 8;
    static constexpr double kQuoteFont = 13;
    static constexpr double kControlsGap = 8;
    static constexpr double kControlsHeight = 20;
    static constexpr double kReplyGap = 20;
    static constexpr double kTimeFont = 12;
    static constexpr double kBottom = 28;

    // like: runs the like of this comment (none: the thumb only shows the
    // count); reply: opens the composer for a reply (none: no Reply).
    CommentRow(Comment comment, std::function<void()> like, std::function<void()> reply, QWidget* parent = nullptr);

    const Comment& comment() const { return comment_; }
    // Takes a new state of the same comment (a like flipped or undone).
    void setComment(const Comment& comment);

    LikeControl* likeControl() const { return like_; }
    // Null without a reply action.
    ReplyControl* replyControl() const { return reply_; }
    // The author line as shown.
    QString authorText() const;
    QString timeText() const { return time_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The top of the controls line at a width.
    double controlsTop(double width) const;
    double columnWidth(double width) const;
    void placeControls();

    Comment comment_;
    QString time_;
    Avatar avatar_;
    LikeControl* like_;
    ReplyControl* reply_ = nullptr;
    std::function<void()> onLike_;
};

}  // namespace comments
