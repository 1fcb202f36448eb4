#pragma once

// The two controls under a comment: the thumb with the like count, and Reply.

#include "ui/tap.h"

namespace comments {

// The thumb and, above zero, the count, in the accent colour when liked.
// With an action it reacts (brighter while hovered); without one it only
// shows the count.
class LikeControl : public Tap {
    Q_OBJECT

public:
    static constexpr double kIcon = 16;
    static constexpr double kGap = 6;
    static constexpr double kFont = 12;
    static constexpr int kHeight = 20;

    explicit LikeControl(QWidget* parent = nullptr);

    void set(bool liked, qint64 likes, std::function<void()> onLike);
    bool liked() const { return liked_; }
    qint64 likes() const { return likes_; }
    // The colour of the thumb and the count now.
    QColor color() const;
    double opacity() const;

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    bool liked_ = false;
    qint64 likes_ = 0;
};

class ReplyControl : public Tap {
    Q_OBJECT

public:
    static constexpr double kFont = 12;
    static constexpr int kHeight = 20;

    explicit ReplyControl(std::function<void()> onReply, QWidget* parent = nullptr);

    QColor color() const;
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
};

}  // namespace comments
