#pragma once

// The frameless one-line text input of the pages: a placeholder in muted
// text while empty, a caret in the accent colour, the accent at 35 % behind
// the selection and an optional maximum length counted in user-perceived
// characters (an emoji sequence or a letter with its accents is one).

#include <QColor>
#include <QLineEdit>
#include <QString>
#include <QTimer>
#include <QValidator>
#include <QWidget>
#include <functional>
#include <optional>

namespace input_box {

// The number of user-perceived characters (grapheme clusters) of the text.
int graphemeCount(const QString& text);
// The text cut after its first `count` user-perceived characters.
QString firstGraphemes(const QString& text, int count);

// Refuses an edit that would go over the maximum; a longer paste into a
// shorter text is cut at the maximum.
class GraphemeLimit : public QValidator {
    Q_OBJECT

public:
    GraphemeLimit(int maximum, QLineEdit* editor);
    State validate(QString& input, int& pos) const override;
    int maximum() const { return maximum_; }

private:
    int maximum_;
    QLineEdit* editor_;
    QString accepted_;
};

// The line edit inside: no frame or background, a caret of its own.
class Editor : public QLineEdit {
    Q_OBJECT

public:
    static constexpr double kCaretWidth = 2;

    explicit Editor(QWidget* parent);

    void setPlaceholder(QString text, QColor color);
    const QString& placeholder() const { return placeholder_; }
    // Whether the placeholder is drawn now.
    bool placeholderShown() const { return text().isEmpty() && !placeholder_.isEmpty(); }
    // Whether the caret is drawn now (it blinks while focused).
    bool caretShown() const { return hasFocus() && caretOn_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void restartBlink();

    QString placeholder_;
    QColor placeholderColor_;
    QTimer blink_;
    bool caretOn_ = true;
};

}  // namespace input_box

class InputBox : public QWidget {
    Q_OBJECT

public:
    struct Options {
        std::optional<int> maxLength;
        QString placeholder;
        double fontSize = 14;
        int fontWeight = 600;
        std::function<void(const QString&)> onChanged;
        std::function<void(const QString&)> onSubmitted;
        bool autofocus = false;
        std::optional<QColor> color;
    };

    explicit InputBox(Options options, QWidget* parent = nullptr);

    // The text field (the text and focus live there).
    QLineEdit* editor() const { return editor_; }
    QString text() const { return editor_->text(); }
    void setText(const QString& text) { editor_->setText(text); }
    bool placeholderShown() const { return editor_->placeholderShown(); }
    const Options& options() const { return options_; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Options options_;
    input_box::Editor* editor_;
    bool focused_ = false;
};
