#pragma once

// The full-window editor of a new comment or a reply. It fades in when made
// and out when it closes; its backdrop takes every click (and gives the focus
// back to the text). The header shows the track's cover and name, or for a
// reply the author and the comment answered; below lie the text field, the
// character counter, Cancel and Post. Posting keeps the composer open until
// the source answers: on success a toast and the composer closes, on failure
// a toast and the text stays.

#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "music/comment_feed.h"
#include "pages/comments/avatar.h"
#include "state/data.h"
#include "ui/cover.h"
#include "ui/motion.h"

class Btn;

namespace comments {

class ComposerField;

struct ComposerState {
    bool posting = false;
    bool closing = false;
};

class Composer : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSide = 120;
    static constexpr int kTop = 152;
    static constexpr int kBottom = 168;
    static constexpr double kHeaderArt = 56;
    static constexpr int kHeaderGap = 16;
    static constexpr double kCaptionFont = 13;
    static constexpr int kCaptionGap = 4;
    static constexpr double kTitleFont = 22;
    static constexpr int kQuoteGap = 20;
    static constexpr double kQuoteFont = 15;
    static constexpr int kFieldWidth = 900;
    static constexpr int kFieldGap = 40;
    static constexpr int kActionsHeight = 48;
    static constexpr int kButtonGap = 8;
    static constexpr double kCounterFont = 13;

    Composer(data::Track track, std::shared_ptr<CommentFeed> feed, std::optional<Comment> replyTo,
             QWidget* parent = nullptr);

    // What closing runs once the fade-out ends (it removes the overlay entry).
    void setOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }

    const ComposerState& state() const { return state_; }
    const std::optional<Comment>& replyTo() const { return replyTo_; }
    ComposerField* field() const { return field_; }
    Btn* cancelButton() const { return cancel_; }
    Btn* postButton() const { return post_; }
    QString counterText() const;
    // The fade's progress: 0 hidden, 1 fully shown.
    double shown() const { return anim_.value(); }

    // The trimmed text is not empty and no post is running.
    bool ready() const;
    // Posts the text when ready.
    void send();
    // Fades out, then runs the close action; only the first call acts.
    void close();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QCoro::Task<void> post(QString text);
    void rebuild();
    void layoutChildren();
    void applyFade();
    QRect content() const;
    int fieldTop() const;

    data::Track track_;
    std::shared_ptr<CommentFeed> feed_;
    std::optional<Comment> replyTo_;
    std::function<void()> onClose_;
    ComposerState state_;
    CoverArt cover_;
    Avatar avatar_;
    ComposerField* field_;
    Btn* cancel_;
    Btn* post_;
    motion::AnimatedValue<double> anim_;
    bool closed_ = false;
};

}  // namespace comments
