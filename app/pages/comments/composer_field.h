#pragma once

// The composer's text field: plain multi-line text without scroll bars,
// limited to a number of user-perceived characters (longer input is cut to
// the limit), with a wide accent cursor and a placeholder while empty.
// Escape and Meta+Enter are left to the composer.

#include <QPlainTextEdit>

namespace comments {

class ComposerField : public QPlainTextEdit {
    Q_OBJECT

public:
    static constexpr int kLimit = 1000;
    static constexpr double kFont = 18;

    explicit ComposerField(QWidget* parent = nullptr);

    // The number of user-perceived characters of the text.
    int count() const { return count_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void enforceLimit();

    int count_ = 0;
    bool cutting_ = false;
};

}  // namespace comments
