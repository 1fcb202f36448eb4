#pragma once

// The message block of the source pages: a message of at most four lines
// under a gap, and a button below it when there is something to do (Retry).

#include <QWidget>
#include <functional>
#include <optional>

class Btn;

class Notice : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTopGap = 48;
    static constexpr int kMaxTextWidth = 560;
    static constexpr int kMaxLines = 4;
    static constexpr int kActionGap = 16;
    static constexpr double kTextSize = 14;

    explicit Notice(QString message, std::optional<QString> action = std::nullopt, std::function<void()> onAction = {},
                    QWidget* parent = nullptr);

    const QString& message() const { return message_; }
    // The action's button, or null without an action.
    Btn* actionButton() const { return button_; }
    // The message's lines as drawn at the current width.
    QStringList shownLines() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeButton();
    double textWidth(int width) const;
    double textHeight(int width) const;

    QString message_;
    Btn* button_ = nullptr;
};
