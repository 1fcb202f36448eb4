/*
 * Provides a one-line text field on top of QLineEdit. InputBox applies the options to an Editor,
 * forwards its signals to the callbacks and centres it vertically. The Editor suppresses Qt's
 * caret and, after the base class has painted, draws the placeholder and its own blinking caret.
 * When a maximum is set, GraphemeLimit sees each edit before it is accepted and refuses or
 * shortens it.
 */
#include "ui/input_box.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QTextBoundaryFinder>
#include <cmath>

#include "ui/elision_report.h"
#include "ui/squircle.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

namespace input_box {

int graphemeCount(const QString& text)
{
    // The finder starts at 0 and returns -1 past the end: "ab" gives 1, 2, -1 and counts as 2, an
    // empty text as 0.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

QString firstGraphemes(const QString& text, int count)
{
    if (count <= 0) return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        // The text has fewer characters than asked for, so it is returned whole.
        if (next < 0) return text;
        end = next;
    }
    return text.left(end);
}

// GraphemeLimit

GraphemeLimit::GraphemeLimit(int maximum, QLineEdit* editor)
    : QValidator(editor), maximum_(std::max(0, maximum)), editor_(editor), accepted_(editor->text())
{
    // validate is given only the proposed text. The current one is remembered here so that it can
    // tell a full field from one with room left.
    connect(editor, &QLineEdit::textChanged, this, [this](const QString& text) { accepted_ = text; });
}

QValidator::State GraphemeLimit::validate(QString& input, int& pos) const
{
    if (graphemeCount(input) <= maximum_) return Acceptable;
    // Already full: the edit is refused and the text stays as it was.
    if (graphemeCount(accepted_) >= maximum_) return Invalid;
    // With a maximum of 5, pasting "defg" after "abc" leaves "abcde" and moves the cursor from 7
    // to 5. The cut falls at the end of the whole text, even when the paste went into the middle.
    input = firstGraphemes(input, maximum_);
    pos = std::min(pos, int(input.size()));
    return Acceptable;
}

// Editor

namespace {

// Hides the line edit's own caret: the editor draws one in the accent colour.
class NoCaretStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_TextCursorWidth) return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QStyle* noCaretStyle()
{
    // One style for every editor, kept for the life of the application.
    static QStyle* style = [] {
        auto* made = new NoCaretStyle;
        // QWidget::setStyle does not take ownership, so the application object is made the parent
        // that deletes the style.
        made->setParent(qApp);
        return made;
    }();
    return style;
}

}  // namespace

Editor::Editor(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setStyle(noCaretStyle());
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setTextMargins(0, 0, 0, 0);
    const int flash = QApplication::cursorFlashTime();
    // The flash time covers a full on and off cycle, so 1000 ms toggles every 500. At zero or
    // below the system asks for no blinking; restartBlink then leaves the timer stopped and the
    // caret stays lit.
    blink_.setInterval(flash > 0 ? flash / 2 : 500);
    connect(&blink_, &QTimer::timeout, this, [this] {
        caretOn_ = !caretOn_;
        update();
    });
    // Typing and cursor moves light the caret again, so it is never in its dark phase while the
    // user works.
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { restartBlink(); });
    connect(this, &QLineEdit::textChanged, this, [this] { restartBlink(); });
}

void Editor::setPlaceholder(QString text, QColor color)
{
    placeholder_ = std::move(text);
    placeholderColor_ = std::move(color);
    update();
}

void Editor::restartBlink()
{
    caretOn_ = true;
    // Starting a running QTimer begins a full interval anew, so the caret stays lit that long
    // after the last change.
    if (hasFocus() && QApplication::cursorFlashTime() > 0) blink_.start();
    update();
}

void Editor::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    restartBlink();
}

void Editor::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // caretShown already needs focus; stopping the timer also spares an unfocused field the
    // repaints.
    blink_.stop();
    update();
}

void Editor::paintEvent(QPaintEvent* event)
{
    // The base class paints the text and selection first, so the caret lands on top of them.
    QLineEdit::paintEvent(event);
    const QRect caret = cursorRect();
    if (!placeholderShown() && !caretShown()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (placeholderShown()) {
        painter.setFont(font());
        painter.setPen(placeholderColor_);
        // Starts where the caret stands in the empty field. The minimum of 1 keeps the width
        // positive when the caret is at the right edge.
        const QRectF box(caret.center().x(), 0, std::max(1, width() - caret.center().x()), height());
        const QFontMetricsF metrics(font());
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, theme::elidedText(metrics, placeholder_, box.width()));
    }
    if (caretShown()) {
        const QFontMetricsF metrics(font());
        const double h = std::min(double(height()), std::ceil(metrics.height()));
        // Centred on the cursor position: at x = 10 the 2 px bar spans 9 to 11.
        const QRectF bar(caret.center().x() - kCaretWidth / 2, (height() - h) / 2, kCaretWidth, h);
        theme::squircle(theme::input_box::caretRadius).fill(theme::accent).paint(painter, bar);
    }
}

}  // namespace input_box

// InputBox

InputBox::InputBox(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), editor_(new input_box::Editor(this))
{
    const QColor color = options_.color.value_or(QColor::fromRgba(theme::P.text));
    const theme::TextStyle style = theme::ts(options_.fontSize, theme::Ts().w(options_.fontWeight).c(color));
    editor_->setFont(style.font);
    QPalette palette = editor_->palette();
    // Clear base and window colours let whatever lies behind the field show through.
    palette.setColor(QPalette::Base, theme::colors::clear);
    palette.setColor(QPalette::Window, theme::colors::clear);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::Highlight, theme::withAlpha(theme::accent, theme::input_box::selectionAlpha));
    palette.setColor(QPalette::HighlightedText, color);
    editor_->setPalette(palette);
    editor_->setPlaceholder(options_.placeholder, QColor::fromRgba(theme::P.text3));
    // The editor is the validator's parent and deletes it.
    if (options_.maxLength) editor_->setValidator(new input_box::GraphemeLimit(*options_.maxLength, editor_));
    // textChanged also fires for setText, so onChanged hears changes made by the program as well
    // as typing.
    connect(editor_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (options_.onChanged) options_.onChanged(text);
    });
    connect(editor_, &QLineEdit::returnPressed, this, [this] {
        if (options_.onSubmitted) options_.onSubmitted(editor_->text());
    });
    // Focus given to the box goes on to the editor.
    setFocusProxy(editor_);
}

QSize InputBox::sizeHint() const
{
    const QFontMetricsF metrics(editor_->font());
    return QSize(200, int(std::ceil(metrics.height())) + 4);
}

void InputBox::showEvent(QShowEvent*)
{
    // focused_ records that autofocus has been used, so showing the box again does not take the
    // focus back.
    if (options_.autofocus && !focused_) {
        focused_ = true;
        editor_->setFocus(Qt::OtherFocusReason);
    }
}

void InputBox::resizeEvent(QResizeEvent*)
{
    // One line, vertically centred, clipped to the box.
    const int h = std::min(height(), editor_->sizeHint().height());
    // An editor 22 px high in a box of 40 sits at y = 9; in a box of 16 it shrinks to 16 at y = 0.
    editor_->setGeometry(0, (height() - h) / 2, width(), h);
}
