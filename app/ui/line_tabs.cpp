/*
 * Draws a row of tabs as child widgets and reports taps by index. The row holds the specs and the
 * selected index; rebuild() makes one child per spec and layoutTabs() places them by their size
 * hints. A tap just calls the owner's function: the selection moves when setSelected() is called,
 * which hands the new state to each tab. The tab then animates its bar and label colour. The row
 * paints the hairline, while the tabs paint labels, counts and bars.
 */
#include "ui/line_tabs.h"

#include <QPainter>
#include <cmath>

#include "ui/squircle.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

namespace {

namespace line_tab_look = theme::line_tab;

theme::Tx labelText(const QString& label, QColor color)
{
    return theme::tx(label, 20, theme::Ts().w(700).f(theme::F::semi).c(color));
}

theme::TextStyle countStyle(QColor color) { return theme::ts(13, theme::Ts().w(700).tnum().c(color)); }

}  // namespace

// LineTab

LineTab::LineTab(LineTabSpec spec, bool selected, bool underlined, QWidget* parent)
    : Tap(parent),
      spec_(std::move(spec)),
      selected_(selected),
      underlined_(underlined),
      color_(
          this,
          {.rest = line_tab_look::label, .hover = line_tab_look::hoverLabel, .selected = line_tab_look::selectedLabel},
          line_tab_look::labelMs, motion::Curve::linear()),
      bar_(this, 0.0)
{
    color_.jumpTo({.selected = selected_});
    bar_.set(selected_ ? 1.0 : 0.0);
    setAccessibleName(spec_.label);
}

// LineTabs::setSelected() calls this on each tab, so an unchanged tab returns early and its bar
// animation is not started again.
void LineTab::setSelected(bool selected)
{
    if (selected_ == selected) return;
    selected_ = selected;
    bar_.animateTo(selected_ ? 1.0 : 0.0, line_tab_look::barMs, motion::Curve::linear());
    onStatesChanged();
}

QSize LineTab::sizeHint() const
{
    // The huge width leaves the label on one unbroken line while it is measured. The colour passed
    // here has no effect on the size.
    double width = std::ceil(labelText(spec_.label, line_tab_look::selectedLabel).sizeFor(1e6).width());
    if (spec_.count)
        width +=
            kCountGap + std::ceil(theme::tabularWidth(countStyle(line_tab_look::selectedCount).font, *spec_.count));
    // Underlined, the height is 28 + 6 + 2 = 36; otherwise it is the label row's 28.
    return QSize(int(width), underlined_ ? kLabelRow + kBarGap + kBar : kLabelRow);
}

void LineTab::onStatesChanged()
{
    color_.follow({.hovered = hovered(), .selected = selected_});
    update();
}

void LineTab::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    const QRectF row(rect.left(), rect.top(), rect.width(), kLabelRow);
    const theme::Tx label = labelText(spec_.label, color_.value());
    const double labelWidth = std::min(row.width(), std::ceil(label.sizeFor(1e6).width()));
    const double lineHeight = label.lineHeight();
    label.paint(painter, QRectF(row.left(), row.center().y() - lineHeight / 2, labelWidth, lineHeight));
    if (spec_.count) {
        const QColor color = selected_ ? line_tab_look::selectedCount : line_tab_look::count;
        const theme::TextStyle style = countStyle(color);
        const QFontMetricsF metrics(style.font);
        // On the label's baseline.
        const QFontMetricsF labelMetrics(label.style().font);
        // The label's box is centred in the row, so its top plus the label font's ascent gives the
        // line on which the smaller count stands.
        const double baseline = row.center().y() - lineHeight / 2 + labelMetrics.ascent();
        painter.save();
        painter.setPen(color);
        theme::drawTabular(painter, QPointF(row.left() + labelWidth + kCountGap, baseline), style.font, *spec_.count);
        painter.restore();
    }
    // A bar that has faded out fully is skipped; in between, the animated value is used directly
    // as its opacity.
    if (!underlined_ || bar_.value() <= 0) return;
    painter.save();
    painter.setOpacity(bar_.value());
    painter.fillRect(QRectF(rect.left(), row.bottom() + kBarGap, rect.width(), kBar), line_tab_look::bar);
    painter.restore();
}

// LineTabs

LineTabs::LineTabs(QList<LineTabSpec> tabs, int selected, std::function<void(int)> onSelect, double gap,
                   bool underlined, QWidget* parent)
    : QWidget(parent),
      specs_(std::move(tabs)),
      selected_(selected),
      onSelect_(std::move(onSelect)),
      gap_(gap),
      underlined_(underlined)
{
    setSizePolicy(underlined_ ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    rebuild();
}

void LineTabs::setTabs(QList<LineTabSpec> tabs)
{
    if (specs_ == tabs) return;
    specs_ = std::move(tabs);
    rebuild();
}

// Does not call onSelect_, so an owner may call it from that function without a loop. An index
// outside the list leaves no tab selected.
void LineTabs::setSelected(int selected)
{
    selected_ = selected;
    for (int i = 0; i < tabs_.size(); ++i) tabs_[i]->setSelected(i == selected_);
}

// Replaces the children outright, so pointers taken from tabs() earlier are dangling afterwards.
// The selected index is kept and applied to the new list by position.
void LineTabs::rebuild()
{
    qDeleteAll(tabs_);
    tabs_.clear();
    for (int i = 0; i < specs_.size(); ++i) {
        auto* tab = new LineTab(specs_[i], i == selected_, underlined_, this);
        tab->setOnTap([this, i] {
            // The copy keeps the function alive while it runs, even if it takes down this row and
            // the lambda with it.
            auto call = onSelect_;
            if (call) call(i);
        });
        // Qt does not show a child added to a parent that is already visible, so tabs made by
        // setTabs() need this.
        tab->show();
        tabs_ << tab;
    }
    layoutTabs();
    updateGeometry();
}

void LineTabs::layoutTabs()
{
    // The position is summed unrounded and rounded per tab, so errors do not build up: widths of
    // 50 with a gap of 10.5 put tabs at 0, 61 and 121.
    double x = 0;
    for (int i = 0; i < tabs_.size(); ++i) {
        if (i > 0) x += gap_;
        const QSize size = tabs_[i]->sizeHint();
        tabs_[i]->setGeometry(int(std::round(x)), 0, size.width(), size.height());
        x += size.width();
    }
}

QSize LineTabs::sizeHint() const
{
    double width = 0;
    for (int i = 0; i < tabs_.size(); ++i) width += tabs_[i]->sizeHint().width() + (i > 0 ? gap_ : 0);
    return QSize(int(std::ceil(width)),
                 underlined_ ? LineTab::kLabelRow + LineTab::kBarGap + LineTab::kBar : LineTab::kLabelRow);
}

void LineTabs::resizeEvent(QResizeEvent*) { layoutTabs(); }

void LineTabs::paintEvent(QPaintEvent*)
{
    if (!underlined_ || width() < 1 || height() < 1) return;
    // The hairline under the whole row; the tabs' bars are drawn over it.
    QPainter painter(this);
    // In a row 36 high this is the pixel at 35, the lower half of a bar that spans 34 to 36.
    // Children paint after their parent, so the bar covers it.
    painter.fillRect(QRectF(0, height() - 1, width(), 1), line_tab_look::hairline);
}
