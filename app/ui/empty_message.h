#pragma once

// The message of an empty page or tab: a large title, an optional line or
// two of text and an optional centred row of actions, all centred.

#include <QList>
#include <QWidget>
#include <optional>

class EmptyMessage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTextGap = 10;
    static constexpr int kActionsGap = 24;
    static constexpr int kActionSpacing = 8;

    // The actions become children of the message.
    EmptyMessage(QString title, std::optional<QString> text = std::nullopt, QList<QWidget*> actions = {},
                 bool onCover = false, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    const std::optional<QString>& text() const { return text_; }
    const QList<QWidget*>& actionWidgets() const { return actions_; }
    bool onCover() const { return onCover_; }

    // The height of the column at a width.
    int contentHeight(int width) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return contentHeight(width); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double top() const;
    int actionsHeight() const;
    void layoutActions();

    QString title_;
    std::optional<QString> text_;
    QList<QWidget*> actions_;
    bool onCover_;
};
