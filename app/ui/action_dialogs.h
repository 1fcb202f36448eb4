#pragma once

// The short modal questions of the pages: a danger confirmation, the
// sign-out confirmation and a one-line name prompt. Each is one card over a
// dark backdrop, shown above the whole window; one action dialog exists at a
// time. The public functions answer through their task. A dialog that a newer
// one replaces answers as cancelled on the next turn of the event loop, so no
// caller waits for an answer that cannot come.

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/value_notifier.h"
#include "ui/modal_layer.h"

class AppState;
class Btn;
class Source;

namespace common {

// Closes the dialog it belongs to; does nothing once that dialog is closed.
using CloseDialog = std::function<void()>;

// The named arguments of _openActionDialog.
struct ActionDialogExtras {
    // When given, submitting is allowed only while its value is true.
    QPointer<BoolNotifier> canSubmit;
    // A view under the message; the dialog takes ownership.
    QWidget* content = nullptr;
    bool danger = false;
    std::optional<QString> message;
};

// Shows an action dialog in the overlay of the context's window, removing
// the open one first (which then answers as cancelled). registerClose gets
// the close function before the dialog shows. Cancel (the cancel button,
// Escape, a click on the backdrop) runs onCancel and closes; submit (the
// action button, Enter) runs onSubmit when allowed and leaves closing to it.
void _openActionDialog(QWidget* context, const QString& actionLabel,
                       const std::function<void(CloseDialog close)>& registerClose, const QString& icon,
                       std::function<void()> onCancel, std::function<void()> onSubmit, const QString& title,
                       ActionDialogExtras extras = {});

// A name prompt: the trimmed text on submit (allowed while it is not blank),
// none on cancel. The name is at most kMaxNameLength user-perceived characters.
inline constexpr int kMaxNameLength = 40;
QCoro::Task<std::optional<QString>> askName(QWidget* context, QString actionLabel, QString placeholder, QString title);

// A danger confirmation: true when confirmed, false when cancelled.
QCoro::Task<bool> confirmAction(QWidget* context, QString actionLabel, QString icon, QString message, QString title);

// Asks before signing out of the source and, when confirmed while the
// context is still alive, signs out. The answer; a failure of the sign-out
// other than a SourceError (which the state shows as a toast) fails the task.
QCoro::Task<bool> confirmSignOut(QWidget* context, AppState& app, std::shared_ptr<Source> source);

// The whole-window entry of an open action dialog: the backdrop and the card.
class ActionDialog : public ModalLayer {
    Q_OBJECT

public:
    static constexpr int kWidth = 400;
    static constexpr int kInset = 32;
    static constexpr double kDisc = 64;
    static constexpr double kIcon = 24;

    struct State;
    ActionDialog(std::shared_ptr<State> state, const QString& actionLabel, const QString& cancelLabel,
                 const QString& icon, const QString& title, const ActionDialogExtras& extras);
    ~ActionDialog() override;

    // The card in this widget's coordinates.
    QRect cardGeometry() const;
    QWidget* card() const { return card_; }
    QWidget* content() const;
    Btn* cancelButton() const { return cancel_; }
    Btn* submitButton() const { return submit_; }
    const std::shared_ptr<State>& state() const { return state_; }

protected:
    void replaced() override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layoutCard();

    std::shared_ptr<State> state_;
    QWidget* card_;
    Btn* cancel_;
    Btn* submit_;
};

// The open action dialog, or null.
ActionDialog* openActionDialog();

}  // namespace common
