#pragma once

// The layer that shows a plug-in's sign-in prompt over the whole window:
// while a prompt is pending, a dimmed barrier that takes every pointer event
// and a card with the plug-in's title, the code to scan and a status line,
// closed (the sign-in cancelled) by its button and by Escape. Hidden while no
// prompt is pending. The shell keeps it above the now-playing view and below
// the toast.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "state/qr_code.h"
#include "state/sign_in_prompt.h"
#include "ui/motion.h"

class AppState;
class IconBtn;
class StateBinding;

class SignInPromptLayer : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCardWidth = 380;
    static constexpr int kCodeSide = 200;
    static constexpr int kCodePadding = 12;
    static constexpr int kCodeGap = 24;
    static constexpr int kStatusGap = 20;
    static constexpr int kStatusLines = 3;

    explicit SignInPromptLayer(AppState& app, QWidget* parent = nullptr);

    // The prompt shown; none while idle.
    const std::optional<SignInPrompt>& prompt() const { return prompt_; }
    // Whether Escape pressed now belongs to the layer.
    bool takesEscape() const { return prompt_.has_value() && isVisible(); }

    // What the card shows, and where (layer coordinates).
    QString title() const;
    QString status() const;
    QWidget* card() const { return card_; }
    IconBtn* closeButton() const { return close_; }
    // The code's 200 x 200 place; empty when the prompt has no payload.
    QRect codeRect() const;
    // The payload could not be encoded: the code's place shows a message.
    bool codeFailed() const { return prompt_ && !prompt_->qr.isEmpty() && !code_; }
    const std::optional<QrCode>& code() const { return code_; }
    // The card's entrance, 0..1.
    double entrance() const { return v_.value(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class SignInCard;

    void refresh();
    void layoutCard();
    int cardHeight() const;
    void applyEntrance();

    AppState& app_;
    std::optional<SignInPrompt> prompt_;
    std::optional<QrCode> code_;
    QWidget* card_;
    IconBtn* close_;
    // What had the keyboard focus before the prompt took it.
    QPointer<QWidget> focusOwner_;
    motion::AnimatedValue<double> v_;
    StateBinding* binding_;
};
