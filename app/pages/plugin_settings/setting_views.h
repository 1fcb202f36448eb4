#pragma once

// The small views of the plug-in settings dialog: a setting's label with its
// help, the "Get ›" link, the drop-down of a choice, the wrapping group of
// chips and the account card.

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

#include "ui/state_fill.h"
#include "ui/tap.h"

class AppState;
class Btn;

namespace plugin {
class PluginSource;
}

namespace plugin_settings {

// A setting's label (a row's: 14 px and bright; a field's: 13 px and grey)
// and, below it, its help in small grey type, at most three lines.
class ItemText : public QWidget {
    Q_OBJECT

public:
    enum class Kind { row, field };
    ItemText(QString label, QString help, Kind kind, QWidget* parent = nullptr);

    const QString& label() const { return label_; }
    const QString& help() const { return help_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    QString help_;
    Kind kind_;
};

// A setting's help alone, under its field.
class HelpText : public QWidget {
    Q_OBJECT

public:
    explicit HelpText(QString text, QWidget* parent = nullptr);
    const QString& text() const { return text_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

// "Get ›" in the accent colour, bright while hovered.
class GetLink : public Tap {
    Q_OBJECT

public:
    GetLink(QString text, std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    QString text_;
};

// The 160 x 40 drop-down of a choice: its text (grey when it is the
// placeholder) and a chevron.
class ChoiceButton : public Tap {
    Q_OBJECT

public:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 40;

    explicit ChoiceButton(QWidget* parent = nullptr);

    void setText(const QString& text, bool placeholder);
    const QString& text() const { return text_; }
    bool placeholder() const { return placeholder_; }
    QSize sizeHint() const override { return {kWidth, kHeight}; }

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    QString text_;
    bool placeholder_ = true;
    StateFill fill_;
};

// The chips, left to right, wrapping to new lines; 8 px apart both ways.
class ChipFlow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kGap = 8;

    explicit ChipFlow(const QList<QWidget*>& chips, QWidget* parent = nullptr);

    const QList<QWidget*>& chips() const { return chips_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {480, heightForWidth(480)}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Lays the chips out at the width; the height they take.
    int place(int width, bool apply) const;

    QList<QWidget*> chips_;
};

// The account of a running plug-in that can sign in: who is signed in, and
// Sign In (after closing the dialog), Sign Out (asking first) or the
// signing-in text. Follows the state's accounts.
class AccountCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 64;
    static constexpr int kAvatar = 36;
    // The lines the status under the name may take.
    static constexpr int kStatusLines = 2;

    AccountCard(AppState& app, std::shared_ptr<plugin::PluginSource> running, std::function<void()> close,
                QWidget* parent = nullptr);

    // Sign In or Sign Out; null while signing in.
    Btn* button() const { return button_; }
    const QString& name() const { return name_; }
    const QString& status() const { return status_; }

    QSize sizeHint() const override { return {480, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void placeButton();

    AppState& app_;
    std::shared_ptr<plugin::PluginSource> running_;
    std::function<void()> close_;
    Btn* button_ = nullptr;
    bool signedIn_ = false;
    bool signingIn_ = false;
    QString name_;
    QString status_;
};

}  // namespace plugin_settings
