/*
 * Limits the text after the fact: a change of the document leads to enforceLimit(), which recounts
 * the whole text and cuts its tail, so count() matches what is left. The backgrounds are cleared
 * so that the composer's backdrop shows through, and the cursor is painted on top of Qt's own
 * drawing.
 */
#include "pages/comments/composer_field.h"

#include <QKeyEvent>
#include <QPainter>

#include "pages/comments/graphemes.h"
#include "pages/comments/theme_comments_tokens.h"
#include "ui/no_bars.h"
#include "ui/text.h"

namespace comments {

namespace comments_look = theme::comments;

ComposerField::ComposerField(QWidget* parent) : QPlainTextEdit(parent)
{
    theme::NoBars::apply(this);
    setFrameShape(QFrame::NoFrame);
    setFont(theme::ts(kFont, theme::Ts().w(500)).font);
    setTabChangesFocus(true);
    // The cursor is drawn here, wider and in the accent colour.
    setCursorWidth(0);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setBackgroundVisible(false);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, theme::colors::clear);
    colours.setColor(QPalette::Text, comments_look::fieldText);
    colours.setColor(QPalette::PlaceholderText, comments_look::placeholder);
    colours.setColor(QPalette::HighlightedText, comments_look::fieldText);
    colours.setColor(QPalette::Highlight, theme::withAlpha(theme::accent, float(comments_look::selectionAlpha)));
    setPalette(colours);
    document()->setDocumentMargin(0);
    connect(document(), &QTextDocument::contentsChanged, this, &ComposerField::enforceLimit);
}

void ComposerField::enforceLimit()
{
    // Removing text below changes the document and calls this again; the flag stops that inner
    // call.
    if (cutting_) return;
    const QString text = toPlainText();
    count_ = graphemeCount(text);
    if (count_ <= kLimit) return;
    cutting_ = true;
    // A cluster can span several UTF-16 units, so the cut position comes from the kept text's
    // size, not from kLimit. With 1005 clusters the last 5 go, even if the new input went into the
    // middle.
    const QString kept = graphemePrefix(text, kLimit);
    QTextCursor cut(document());
    cut.setPosition(int(kept.size()));
    cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    cutting_ = false;
    count_ = kLimit;
}

void ComposerField::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (event->key() == Qt::Key_Escape || (enter && (event->modifiers() & Qt::MetaModifier))) {
        // An ignored key event goes on to the parent widget, which is how the composer gets it.
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ComposerField::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);
    if (!hasFocus() || isReadOnly()) return;
    const QRect at = cursorRect();
    // cursorRect() is in viewport coordinates, so the painter opens on the viewport.
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::accent);
    p.drawRoundedRect(QRectF(at.left(), at.top(), comments_look::cursorWidth, at.height()), comments_look::cursorRadius,
                      comments_look::cursorRadius);
}

}  // namespace comments
