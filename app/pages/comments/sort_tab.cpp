/*
 * Draws a text-only choice whose colour follows the rest, hover and selected states. A tap just
 * runs the callback, so the owner has to call setActive for the selection to change.
 */
#include "pages/comments/sort_tab.h"

#include <cmath>

#include "pages/comments/theme_comments_tokens.h"
#include "ui/text.h"

namespace comments {

namespace {

namespace comments_look = theme::comments;

theme::Tx tabText(const QString& label, QColor color)
{
    return theme::tx(label, SortTab::kFont, theme::Ts().w(700).c(color), theme::TxOptions(1, Qt::AlignVCenter));
}

}  // namespace

SortTab::SortTab(QString label, bool active, std::function<void()> onTap, QWidget* parent)
    : Tap(parent),
      label_(std::move(label)),
      active_(active),
      color_(this,
             {.rest = comments_look::tabRest, .hover = comments_look::tabHover, .selected = comments_look::tabActive},
             comments_look::tabMs)
{
    // Starts at the colour of the initial state, so a tab created active does not fade in from the
    // rest colour.
    color_.jumpTo({.selected = active_});
    setOnTap(std::move(onTap));
    setAccessibleName(label_);
}

void SortTab::setActive(bool active)
{
    if (active_ == active) return;
    active_ = active;
    onStatesChanged();
}

QSize SortTab::sizeHint() const
{
    // The colour has no effect on the size. 1e6 stands for no width limit, and rounding up keeps
    // the last glyph whole.
    const theme::Tx text = tabText(label_, comments_look::tabActive);
    return {int(std::ceil(text.sizeFor(1e6).width())), int(std::ceil(text.lineHeight()))};
}

void SortTab::onStatesChanged()
{
    color_.follow({.hovered = hovered(), .selected = active_});
    update();
}

void SortTab::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    tabText(label_, color_.value()).paint(painter, rect);
}

}  // namespace comments
