/*
 * Shows groups of options as titled rows of wrapping tags on a rounded panel. The constructor
 * makes the tags, layoutFor both measures and places them, and paintEvent draws the titles beside
 * them. Painting reads the tags' geometry, so it relies on resizeEvent having placed them.
 */
#include "pages/home/category_panel.h"

#include <QPainter>
#include <algorithm>

#include "pages/home/theme_home_tokens.h"
#include "ui/squircle.h"
#include "ui/tag_badge.h"
#include "ui/text.h"

namespace {

constexpr double kTitleSize = 14;

theme::Tx groupTitle(const QString& title)
{
    return theme::tx(title, kTitleSize, theme::Ts().w(700).f(theme::F::semi).c(theme::category::groupTitle));
}

}  // namespace

CategoryPanel::CategoryPanel(QList<ChoiceGroup> groups, std::function<bool(const Choice&)> isOn,
                             std::function<void(const Choice&)> onPick, QWidget* parent)
    : QWidget(parent), groups_(std::move(groups))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    for (const ChoiceGroup& group : groups_) {
        QList<UiTag*> row;
        for (const Choice& option : group.options) {
            // Without an isOn callback the option's own selected flag decides.
            const bool on = isOn ? isOn(option) : option.selected;
            row << new UiTag(
                option.title,
                [onPick, option] {
                    if (onPick) onPick(option);
                },
                on, this);
        }
        tags_ << row;
    }
}

int CategoryPanel::layoutFor(int width, bool place) const
{
    const int left = kInset + kTitleWidth;
    // At a width of 800 the tags run from 96 to 776; the right edge stays past the left one on a
    // very narrow panel.
    const int right = std::max(left + 1, width - kInset);
    int top = kInset;
    for (const QList<UiTag*>& row : tags_) {
        int x = left;
        int y = top;
        int bottom = top + kTitleHeight;
        for (UiTag* tag : row) {
            const QSize size = tag->sizeHint();
            // A tag wraps unless it is first on its line, so one that is too wide causes no empty
            // line. The next line starts below the tallest tag so far.
            if (x > left && x + size.width() > right) {
                x = left;
                y = bottom + kTagGap;
            }
            if (place) tag->setGeometry(x, y, size.width(), size.height());
            x += size.width() + kTagGap;
            bottom = std::max(bottom, y + size.height());
        }
        top = bottom + kRowGap;
    }
    // The last row's gap of 20 plus 4 makes 24, the same as the top inset: one row 28 px high
    // gives 24 + 28 + 24 = 76.
    return top + kBottomInset;
}

int CategoryPanel::heightForWidth(int width) const { return layoutFor(width, false); }

QSize CategoryPanel::sizeHint() const
{
    const int w = width() > 0 ? width() : 800;
    return QSize(w, heightForWidth(w));
}

void CategoryPanel::resizeEvent(QResizeEvent*)
{
    const int h = layoutFor(width(), true);
    if (height() != h) {
        setFixedHeight(h);
        updateGeometry();
    }
}

void CategoryPanel::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    theme::squircle(theme::category::panelRadius).fill(theme::category::panelFill).paint(painter, QRectF(rect()));
    int top = kInset;
    for (qsizetype g = 0; g < groups_.size(); ++g) {
        const theme::Tx title = groupTitle(groups_[g].title);
        const double h = title.lineHeight();
        title.paint(painter, QRectF(kInset, top + (kTitleHeight - h) / 2, kTitleWidth, h));
        int bottom = top + kTitleHeight;
        // Repeats the row steps of layoutFor, so the two must change together. QRect's bottom is y
        // + height - 1, hence the added 1.
        for (UiTag* tag : tags_[g]) bottom = std::max(bottom, tag->geometry().bottom() + 1);
        top = bottom + kRowGap;
    }
}
