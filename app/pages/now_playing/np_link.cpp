/*
 * Draws a piece of text that may act as a link and turns a complete left click on it into opening
 * its route. Whether there is a non-empty route decides the cursor, the hover look and whether
 * presses are taken; everything else falls through to the base widget. Measuring uses the plain
 * style and painting the hover-aware one.
 */
#include "pages/now_playing/np_link.h"

#include <QMouseEvent>
#include <QPainter>

#include "l10n/app_localizations.h"
#include "pages/now_playing/theme_now_playing_tokens.h"
#include "state/app_state.h"
#include "ui/text.h"

namespace now_playing {

namespace now_playing_look = theme::now_playing;

// A line count below 1 is raised to 1. The count matters only without a prefix, since a prefixed
// link is laid out on one line.
Link::Link(AppState& app, QString text, QString prefix, std::optional<QString> route, theme::TextStyle style,
           int maxLines, QWidget* parent)
    : QWidget(parent),
      app_(app),
      text_(std::move(text)),
      prefix_(std::move(prefix)),
      route_(std::move(route)),
      style_(std::move(style)),
      maxLines_(std::max(1, maxLines))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(prefix_ + text_);
    if (linked()) setCursor(Qt::PointingHandCursor);
}

theme::TextStyle Link::textStyle() const
{
    theme::TextStyle style = style_;
    if (hovered_ && linked()) {
        style.color = now_playing_look::linkHover;
        style.font.setUnderline(true);
    }
    return style;
}

int Link::heightFor(int width) const
{
    // With a prefix the height is that of one line, whatever the width.
    if (!prefix_.isEmpty()) return int(std::ceil(theme::Tx(text_, style_, theme::TxOptions(1)).lineHeight()));
    return int(std::ceil(theme::Tx(text_, style_, theme::TxOptions(maxLines_)).sizeFor(std::max(1, width)).height()));
}

void Link::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (prefix_.isEmpty()) {
        theme::Tx(text_, textStyle(), theme::TxOptions(maxLines_)).paint(painter, QRectF(rect()));
        return;
    }
    // One line: the prefix, then the text cut to what is left.
    theme::TextStyle prefixStyle = style_;
    prefixStyle.color = now_playing_look::prefix;
    const theme::Tx prefix(prefix_, prefixStyle, theme::TxOptions(1));
    // In a link 200 wide, a prefix of 40 leaves 160 for the text. A prefix that needs more is held
    // to the full width, and the text keeps a nominal width of 1.
    const double prefixWidth = std::min<double>(width(), prefix.sizeFor(width()).width());
    prefix.paint(painter, QRectF(0, 0, prefixWidth, height()));
    theme::Tx(text_, textStyle(), theme::TxOptions(1))
        .paint(painter, QRectF(prefixWidth, 0, std::max(1.0, width() - prefixWidth), height()));
}

void Link::enterEvent(QEnterEvent*)
{
    hovered_ = true;
    if (linked()) update();
}

void Link::leaveEvent(QEvent*)
{
    hovered_ = false;
    pressed_ = false;
    if (linked()) update();
}

void Link::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && linked()) {
        pressed_ = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void Link::mouseReleaseEvent(QMouseEvent* event)
{
    // Counts as a click only if the left button went down on this link and comes up inside its
    // bounds.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (!click) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // Opening closes the view, which may delete this link.
    const QString route = *route_;
    // Nothing may touch a member after this call.
    app_.open(route);
}

// Callers must handle the null result. The parent also supplies the language of the prefix, and an
// empty route leaves the name as plain text.
Link* fromLink(AppState& app, double size, QWidget* parent)
{
    const QString name = app.queueName();
    if (name.isEmpty()) return nullptr;
    return new Link(app, name, AppLocalizations::of(parent).npFromPrefix(), app.queueFromRoute(),
                    theme::ts(size, theme::Ts().w(600).c(now_playing_look::secondary)), 1, parent);
}

}  // namespace now_playing
