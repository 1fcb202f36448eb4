/*
 * Builds a row of tabs from a list of labels and places them by hand. The row holds the selected
 * index and gives each tab only a flag. A tap goes out through the callback with the tab's index
 * and changes no selection here: the underline moves once setSelected is called. New labels
 * replace the tabs, while a new selection keeps them so that they can animate.
 */
#include "ui/text_tabs.h"

#include <QPainter>
#include <cmath>

#include "ui/squircle.h"
#include "ui/text.h"
#include "ui/text_tab.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

namespace {

namespace text_tab_look = theme::text_tab;

theme::Tx tabText(const QString& label, QColor color)
{
    return theme::tx(label, 13, theme::Ts().w(700).f(theme::F::semi).c(color));
}

}  // namespace

TextTab::TextTab(QString label, bool selected, QWidget* parent)
    : Tap(parent),
      label_(std::move(label)),
      selected_(selected),
      color_(
          this,
          {.rest = text_tab_look::label, .hover = text_tab_look::hoverLabel, .selected = text_tab_look::selectedLabel},
          text_tab_look::labelMs),
      underline_(this, 0.0)
{
    // Both values start where the flag puts them, so a tab built as selected appears underlined at
    // once.
    color_.jumpTo({.selected = selected_});
    underline_.set(selected_ ? 1.0 : 0.0);
    setAccessibleName(label_);
}

void TextTab::setSelected(bool selected)
{
    if (selected_ == selected) return;
    selected_ = selected;
    underline_.animateTo(selected_ ? 1.0 : 0.0, text_tab_look::underlineMs);
    onStatesChanged();
}

QSize TextTab::sizeHint() const
{
    const theme::Tx text = tabText(label_, text_tab_look::selectedLabel);
    return {int(std::ceil(text.sizeFor(1e6).width())),
            int(std::ceil(text.lineHeight())) + TextTabs::kUnderlineGap + TextTabs::kUnderline};
}

void TextTab::onStatesChanged()
{
    color_.follow({.hovered = hovered(), .selected = selected_});
    update();
}

void TextTab::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    const QRectF line(rect.left(), rect.bottom() - TextTabs::kUnderline, rect.width(), TextTabs::kUnderline);
    tabText(label_, color_.value())
        .paint(painter, QRectF(rect.left(), rect.top(), rect.width(), line.top() - TextTabs::kUnderlineGap));
    if (underline_.value() <= 0) return;
    painter.save();
    painter.setOpacity(underline_.value());
    theme::squircle(text_tab_look::underlineRadius).fill(text_tab_look::underline).paint(painter, line);
    painter.restore();
}

TextTabs::TextTabs(QStringList labels, int selected, std::function<void(int)> onSelect, QWidget* parent, double gap)
    : QWidget(parent), labels_(std::move(labels)), selected_(selected), onSelect_(std::move(onSelect)), gap_(gap)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    rebuild();
}

void TextTabs::setLabels(QStringList labels)
{
    if (labels_ == labels) return;
    labels_ = std::move(labels);
    rebuild();
}

void TextTabs::setSelected(int selected)
{
    if (selected_ == selected) return;
    selected_ = selected;
    // An index outside the labels clears every flag. Going from 0 to 2, tab 1 returns early and
    // starts no animation.
    for (int i = 0; i < tabs_.size(); ++i) tabs_[i]->setSelected(i == selected_);
}

void TextTabs::rebuild()
{
    qDeleteAll(tabs_);
    tabs_.clear();
    for (int i = 0; i < labels_.size(); ++i) {
        auto* tab = new TextTab(labels_[i], i == selected_, this);
        // The callback is looked up at the tap, so setOnSelect works without a rebuild.
        tab->setOnTap([this, i] {
            if (onSelect_) onSelect_(i);
        });
        // Qt leaves a child added to an already visible parent hidden until it is shown.
        tab->show();
        tabs_ << tab;
    }
    layoutTabs();
    updateGeometry();
}

QSize TextTabs::sizeHint() const
{
    double width = 0;
    int height = 0;
    for (int i = 0; i < tabs_.size(); ++i) {
        const QSize tab = tabs_[i]->sizeHint();
        width += (i > 0 ? gap_ : 0) + tab.width();
        height = std::max(height, tab.height());
    }
    return {int(std::ceil(width)), height};
}

void TextTabs::resizeEvent(QResizeEvent*) { layoutTabs(); }

void TextTabs::layoutTabs()
{
    // The position stays fractional and is rounded only for placing, so errors don't add up: tabs
    // 40 wide with a gap of 20.5 land at 0, 61 and 121.
    double x = 0;
    for (int i = 0; i < tabs_.size(); ++i) {
        if (i > 0) x += gap_;
        const QSize tab = tabs_[i]->sizeHint();
        tabs_[i]->setGeometry(int(std::round(x)), std::max(0, (height() - tab.height()) / 2), tab.width(),
                              tab.height());
        x += tab.width();
    }
}
