#include "pages/settings/settings_blocks.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "l10n/l10n.h"
#include "pages/settings/theme_settings_tokens.h"
#include "ui/fade_in.h"
#include "ui/theme.h"

namespace settings {

namespace {

constexpr int kTitleHeight = 24;
constexpr int kTitleGap = 10;
constexpr int kBlockCardPadding = 24;
constexpr int kColumnWidth = 512;
constexpr int kNarrowestColumn = 360;
constexpr int kColumnGap = 24;
constexpr int kSectionGap = 28;

// The label of a row and its optional hint, painted as plain text.
class RowText : public QWidget {
public:
    RowText(Text label, Text hint, QWidget* parent) : QWidget(parent), label_(std::move(label)), hint_(std::move(hint))
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    QSize sizeHint() const override { return {1, hint_ ? 40 : 20}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (width() < 2) return;
        const AppLocalizations& l = l10n::L();
        const QString label = label_(l);
        const QString hint = hint_ ? hint_(l) : QString();
        QPainter p(this);
        const theme::TextStyle labelStyle = theme::ts(14, theme::Ts().w(600).c(theme::settings::label));
        const theme::TextStyle hintStyle = theme::ts(12, theme::Ts().w(500).c(theme::settings::hint));
        const QFontMetricsF lm(labelStyle.font);
        const QFontMetricsF hm(hintStyle.font);
        const double total = lm.height() + (hint.isEmpty() ? 0 : 4 + hm.height());
        double y = (height() - total) / 2;
        p.setFont(labelStyle.font);
        p.setPen(labelStyle.color);
        p.drawText(QPointF(0, y + lm.ascent()), lm.elidedText(label, Qt::ElideRight, width()));
        if (hint.isEmpty()) return;
        y += lm.height() + 4;
        p.setFont(hintStyle.font);
        p.setPen(hintStyle.color);
        p.drawText(QPointF(0, y + hm.ascent()), hm.elidedText(hint, Qt::ElideRight, width()));
    }

private:
    Text label_;
    Text hint_;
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
    if (height > 0) widget->setFixedHeight(height);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(new RowText(std::move(label), std::move(hint), widget), 1);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    return widget;
}

QWidget* rule() { return new Rule; }

QWidget* twoColumns(const QList<QWidget*>& left, const QList<QWidget*>& right)
{
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kColumnGap);
    for (const QList<QWidget*>* items : {&left, &right}) {
        auto* column = new QVBoxLayout;
        column->setSpacing(kSectionGap);
        for (QWidget* item : *items) {
            // Narrower only where the window leaves less than two full columns.
            item->setMinimumWidth(kNarrowestColumn);
            item->setMaximumWidth(kColumnWidth);
            item->setSizePolicy(QSizePolicy::Expanding, item->sizePolicy().verticalPolicy());
            // Each section fades in when first shown.
            column->addWidget(new FadeIn(item, 0, 0));
        }
        column->addStretch(1);
        layout->addLayout(column, 1);
    }
    // What the two full columns leave.
    layout->addStretch(0);
    return widget;
}

}  // namespace settings
