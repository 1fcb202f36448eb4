#pragma once

// The field of the name prompt: a rounded box holding the one-line input and
// a counter of the characters typed against the maximum ("3 / 40"). It tells
// whether the trimmed text is not blank, which is when a name may be given.

#include <QString>
#include <QWidget>
#include <functional>

#include "core/value_notifier.h"

class InputBox;
class QLineEdit;

class NameField : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 48;
    static constexpr int kInset = 20;
    static constexpr int kGap = 12;

    NameField(const QString& placeholder, int maxLength, QWidget* parent = nullptr);

    InputBox* input() const { return input_; }
    QLineEdit* editor() const;
    QString text() const;
    // The trimmed text is not blank.
    BoolNotifier* canSubmit() { return &canSubmit_; }
    // "<characters typed> / <maximum>", characters as the user sees them.
    QString counterText() const;
    // Enter in the input, with the trimmed text.
    void setOnSubmitted(std::function<void(const QString& trimmed)> onSubmitted)
    {
        onSubmitted_ = std::move(onSubmitted);
    }
    void focusInput();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void changed();
    double counterWidth() const;

    InputBox* input_;
    int maxLength_;
    BoolNotifier canSubmit_;
    std::function<void(const QString&)> onSubmitted_;
};
