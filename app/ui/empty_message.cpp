/*
 * Lays out and paints one column, centred as a block in the widget: title, optional text, then a
 * row of actions. contentHeight is the shared measure behind the size hint, the painting and the
 * placing of the actions, so painted text and child widgets agree on where the column starts.
 * Title and text are painted, while the actions are real children moved on resize.
 */
#include "ui/empty_message.h"

#include <QPainter>
#include <cmath>

#include "ui/text.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

namespace {

using theme::Ts;
namespace empty_message_look = theme::empty_message;

theme::Tx titleText(const QString& title, bool onCover)
{
    return theme::tx(
        title, 30,
        Ts().w(900).f(theme::F::wide).c(onCover ? empty_message_look::coverTitle : empty_message_look::title),
        theme::TxOptions(1, Qt::AlignHCenter | Qt::AlignTop));
}

theme::Tx bodyText(const QString& text, bool onCover)
{
    return theme::tx(text, 15, Ts().w(600).c(onCover ? empty_message_look::coverBody : empty_message_look::body),
                     theme::TxOptions(2, Qt::AlignHCenter | Qt::AlignTop));
}

}  // namespace

EmptyMessage::EmptyMessage(QString title, std::optional<QString> text, QList<QWidget*> actions, bool onCover,
                           QWidget* parent)
    : QWidget(parent), title_(std::move(title)), text_(std::move(text)), actions_(std::move(actions)), onCover_(onCover)
{
    for (QWidget* action : actions_) {
        action->setParent(this);
        // Changing the parent hides a widget, so each action has to be shown again.
        action->show();
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask heightForWidth only when the policy carries this flag.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int EmptyMessage::actionsHeight() const
{
    int height = 0;
    for (const QWidget* action : actions_) height = std::max(height, action->sizeHint().height());
    return height;
}

int EmptyMessage::contentHeight(int width) const
{
    double height = titleText(title_, onCover_).lineHeight();
    // With a title 36 high, text 20 and actions 40 the sum is 36 + 10 + 20 + 24 + 40 = 130; a
    // missing part drops its gap too.
    if (text_) height += kTextGap + bodyText(*text_, onCover_).sizeFor(std::max(1, width)).height();
    if (!actions_.isEmpty()) height += kActionsGap + actionsHeight();
    return int(std::ceil(height));
}

QSize EmptyMessage::sizeHint() const
{
    // The huge width lets the title be measured uncut; the text has no say in the width, only in
    // the height.
    int width = int(std::ceil(titleText(title_, onCover_).sizeFor(1e6).width()));
    int row = 0;
    for (const QWidget* action : actions_) row += action->sizeHint().width();
    row += kActionSpacing * std::max(0, int(actions_.size()) - 1);
    width = std::max({width, row, 1});
    return {width, contentHeight(width)};
}

// A column taller than the widget starts at 0 and runs over the bottom edge, so the title stays in
// view.
double EmptyMessage::top() const { return std::max(0.0, (height() - contentHeight(width())) / 2.0); }

void EmptyMessage::resizeEvent(QResizeEvent*) { layoutActions(); }

void EmptyMessage::layoutActions()
{
    if (actions_.isEmpty()) return;
    int row = 0;
    for (const QWidget* action : actions_) row += action->sizeHint().width();
    row += kActionSpacing * (int(actions_.size()) - 1);
    const int rowHeight = actionsHeight();
    double x = (width() - row) / 2.0;
    // The row ends where the column ends: 130 of content in a height of 200 starts at 35, so a row
    // 40 high sits at 125.
    const double y = top() + contentHeight(width()) - rowHeight;
    for (QWidget* action : actions_) {
        const QSize hint = action->sizeHint();
        action->setGeometry(int(std::round(x)), int(std::round(y + (rowHeight - hint.height()) / 2.0)), hint.width(),
                            hint.height());
        x += hint.width() + kActionSpacing;
    }
}

void EmptyMessage::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    double y = top();
    const theme::Tx title = titleText(title_, onCover_);
    title.paint(painter, QRectF(0, y, width(), title.lineHeight()));
    y += title.lineHeight();
    if (text_) {
        y += kTextGap;
        const theme::Tx body = bodyText(*text_, onCover_);
        body.paint(painter, QRectF(0, y, width(), body.sizeFor(width()).height()));
    }
}
