#include "pages/settings/settings_blocks.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "l10n/l10n.h"
#include "pages/settings/theme_settings_tokens.h"
#include "ui/fade_in.h"
#include "ui/text.h"
#include "ui/theme.h"

namespace settings {

namespace {

constexpr int kTitleHeight = 24;
constexpr int kTitleGap = 10;
constexpr int kBlockCardPadding = 24;
constexpr int kColumnWidth = 512;
constexpr int kColumnGap = 24;
constexpr int kSectionGap = 28;

// The label of a row and its optional hint, painted as plain text: the
// label wraps to two lines, the hint as far as it needs; a row grows past its
// own height only when its texts need more.
class RowText : public QWidget {
public:
    static constexpr int kHintGap = 4;
    static constexpr int kLabelLines = 2;
    // Above and below the texts when they make the row taller than its height.
    static constexpr int kPadding = 12;

    RowText(Text label, Text hint, QWidget* parent) : QWidget(parent), label_(std::move(label)), hint_(std::move(hint))
    {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QSize sizeHint() const override { return {1, heightForWidth(kColumnWidth)}; }
    QSize minimumSizeHint() const override { return {1, heightForWidth(kColumnWidth)}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return int(std::ceil(textHeight(width))) + 2 * kPadding; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (width() < 2) return;
        const AppLocalizations& l = l10n::L();
        const theme::Tx label = labelText(l);
        const QString hint = hint_ ? hint_(l) : QString();
        QPainter p(this);
        const double labelHeight = label.sizeFor(width()).height();
        double y = (height() - textHeight(width())) / 2;
        label.paint(p, QRectF(0, y, width(), labelHeight));
        if (hint.isEmpty()) return;
        y += labelHeight + kHintGap;
        const theme::Tx below = hintText(hint);
        below.paint(p, QRectF(0, y, width(), below.sizeFor(width()).height()));
    }

private:
    theme::Tx labelText(const AppLocalizations& l) const
    {
        return theme::Tx(label_(l), theme::ts(14, theme::Ts().w(600).c(theme::settings::label)),
                         theme::TxOptions(kLabelLines));
    }
    static theme::Tx hintText(const QString& hint)
    {
        return theme::Tx(hint, theme::ts(12, theme::Ts().w(500).c(theme::settings::hint)),
                         theme::TxOptions(std::nullopt));
    }
    double textHeight(int width) const
    {
        const AppLocalizations& l = l10n::L();
        const double w = std::max(1, width);
        double height = labelText(l).sizeFor(w).height();
        const QString hint = hint_ ? hint_(l) : QString();
        if (!hint.isEmpty()) height += kHintGap + hintText(hint).sizeFor(w).height();
        return height;
    }

    Text label_;
    Text hint_;
};

// The two columns of a tab, centred with the gap between them: each as wide
// as the width allows, up to its full width. Each column stacks its sections
// at the height they need at that width.
class TwoColumns : public QWidget {
public:
    TwoColumns(const QList<QWidget*>& left, const QList<QWidget*>& right)
    {
        for (const QList<QWidget*>* items : {&left, &right}) {
            QList<QWidget*> column;
            for (QWidget* item : *items) {
                // Each section fades in when first shown.
                auto* fade = new FadeIn(item, 0, 0, this);
                column << fade;
            }
            columns_ << column;
        }
        // Given more height than it needs, it keeps its sections at the top.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    }

    static int columnWidth(int width) { return std::clamp((width - kColumnGap) / 2, 1, kColumnWidth); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int column = columnWidth(width);
        int tallest = 0;
        for (const QList<QWidget*>& items : columns_) {
            int height = 0;
            for (QWidget* item : items) height += heightOf(item, column) + (height > 0 ? kSectionGap : 0);
            tallest = std::max(tallest, height);
        }
        return tallest;
    }
    QSize sizeHint() const override
    {
        const int full = 2 * kColumnWidth + kColumnGap;
        return {full, heightForWidth(width() > 1 ? width() : full)};
    }
    // Never wider than the room it is given: the columns narrow instead.
    QSize minimumSizeHint() const override { return {kColumnGap + 2, sizeHint().height()}; }

protected:
    bool event(QEvent* event) override
    {
        // A section changed what it needs (a row's hint, a block shown).
        if (event->type() == QEvent::LayoutRequest) {
            place();
            updateGeometry();
        }
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent*) override
    {
        place();
        // The height follows the width: the scroll view takes the new one.
        if (heightForWidth(width()) != height()) updateGeometry();
    }

private:
    static int heightOf(QWidget* item, int width)
    {
        const int needed = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
        return std::max(needed, item->minimumSizeHint().height());
    }
    void place()
    {
        const int column = columnWidth(width());
        int x = std::max(0, (width() - 2 * column - kColumnGap) / 2);
        for (const QList<QWidget*>& items : columns_) {
            int y = 0;
            for (QWidget* item : items) {
                const int height = heightOf(item, column);
                item->setGeometry(x, y, column, height);
                y += height + kSectionGap;
            }
            x += column + kColumnGap;
        }
    }

    QList<QList<QWidget*>> columns_;
};

class Rule : public QWidget {
public:
    explicit Rule(QWidget* parent = nullptr) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), theme::settings::rule); }
};

}  // namespace

Section::Section(Text title, QWidget* child, QWidget* parent) : QWidget(parent), title_(std::move(title))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kBlockCardPadding, kTitleHeight + kTitleGap, kBlockCardPadding, 0);
    layout->setSpacing(0);
    layout->addWidget(child);
}

QString Section::title() const { return title_(l10n::L()); }

void Section::paintEvent(QPaintEvent*)
{
    if (width() < 2) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const theme::TextStyle style = theme::ts(16, theme::Ts().w(700));
    p.setFont(style.font);
    p.setPen(style.color);
    p.drawText(QRectF(0, 0, width(), kTitleHeight), Qt::AlignLeft | Qt::AlignVCenter, title());
    p.setPen(Qt::NoPen);
    p.setBrush(theme::settings::card);
    p.drawRoundedRect(QRectF(0, kTitleHeight + kTitleGap, width(), height() - kTitleHeight - kTitleGap),
                      theme::settings::cardRadius, theme::settings::cardRadius);
}

QWidget* row(Text label, QWidget* control, int height, Text hint)
{
    auto* widget = new QWidget;
    // The row's own height, or more where its texts wrap.
    if (height > 0) widget->setMinimumHeight(height);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(new RowText(std::move(label), std::move(hint), widget), 1);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    return widget;
}

QWidget* rule() { return new Rule; }

QWidget* twoColumns(const QList<QWidget*>& left, const QList<QWidget*>& right) { return new TwoColumns(left, right); }

}  // namespace settings
