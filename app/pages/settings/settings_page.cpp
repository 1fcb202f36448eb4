#include "pages/settings/settings_page.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "pages/placeholder_page.h"
#include "pages/settings/general_tab.h"
#include "pages/settings/settings_tab.h"
#include "pages/settings/theme_settings_tokens.h"
#include "state/app_state.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/state_binding.h"
#include "ui/tap.h"
#include "ui/theme.h"

namespace {

constexpr int kMargin = 32;
constexpr int kTitleTop = 64;
constexpr int kTitleHeight = 56;
constexpr int kNavTop = kTitleTop + kTitleHeight + 24;
constexpr int kNavWidth = 200;
constexpr int kNavEntry = 40;
constexpr int kNavGap = 8;
constexpr int kContentLeft = 280;

const char* const kIcons[SettingsPage::kTabs] = {"gear", "keyboard", "plugin", "mcp", "info"};

QString labelOf(int index, const AppLocalizations& l)
{
    switch (index) {
        case 0: return l.settingsGeneral();
        case 1: return l.settingsShortcuts();
        case 2: return l.settingsPlugins();
        case 3: return QStringLiteral("MCP");
        default: return l.settingsAbout();
    }
}

// The page's title line.
class Title : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const theme::TextStyle style = theme::ts(44, theme::Ts().w(800).f(theme::F::wide));
        p.setFont(style.font);
        p.setPen(style.color);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, l10n::L().navSettings());
    }
};

}  // namespace

int SettingsPage::selectedTab() { return std::clamp(settings::rememberedTab(), 0, kTabs - 1); }

SettingsPage::SettingsPage(AppState& app, QWidget* parent) : QWidget(parent), app_(app)
{
    auto* back = new BackBtn([this] { app_.back(); }, this);
    back->move(kMargin, 16);
    auto* title = new Title(this);
    title->setGeometry(kMargin, kTitleTop, 600, kTitleHeight);

    for (int i = 0; i < kTabs; ++i) {
        auto* tap = new Tap(this);
        tap->setGeometry(kMargin, kNavTop + i * (kNavEntry + kNavGap), kNavWidth, kNavEntry);
        tap->setOnTap([this, i] { _selectNav(i); });
        tap->setBuilder([this, i](QPainter& p, const QRectF& r, bool hovered, bool) {
            p.setRenderHint(QPainter::Antialiasing);
            const bool on = selectedTab() == i;
            p.setPen(Qt::NoPen);
            if (on || hovered) {
                p.setBrush(on ? theme::settings::navFillOn : theme::settings::navFillHover);
                p.drawRoundedRect(r, 10, 10);
            }
            const QColor colour = on || hovered ? theme::settings::navTextOn : theme::settings::navText;
            p.drawPixmap(QPointF(r.left() + 12, r.center().y() - 9),
                         icons::pixmap(QString::fromLatin1(kIcons[i]), 18, colour, devicePixelRatioF()));
            const theme::TextStyle style = theme::ts(14, theme::Ts().w(on ? 700 : 500).c(colour));
            p.setFont(style.font);
            p.setPen(colour);
            p.drawText(r.adjusted(40, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, labelOf(i, l10n::L()));
        });
        nav_ << tap;
    }

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    scroll_->viewport()->setAutoFillBackground(false);
    showContent();

    binding_ = new StateBinding(this, app_, StateArea::settings, [this] { refresh(); });
}

void SettingsPage::resizeEvent(QResizeEvent*)
{
    scroll_->setGeometry(kContentLeft, kNavTop, std::max(1, width() - kContentLeft), std::max(1, height() - kNavTop));
}

void SettingsPage::_selectNav(int index)
{
    if (index == settings::rememberedTab()) return;
    settings::rememberTab(index);
    for (Tap* tap : nav_) tap->update();
    showContent();
    scroll_->verticalScrollBar()->setValue(0);
}

void SettingsPage::showContent()
{
    const int tab = selectedTab();
    QWidget* content = nullptr;
    if (tab == 0)
        content = new settings::GeneralTab(app_);
    else
        content = new PlaceholderPage(labelOf(tab, l10n::L()), {}, false);
    content_ = content;
    scroll_->setWidget(content);
}

void SettingsPage::refresh()
{
    for (Tap* tap : nav_) tap->update();
    update();
}
