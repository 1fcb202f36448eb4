/*
 * Builds the settings page at fixed positions: back button, title and tab entries on the left, and
 * a scroll area with the current tab's content beside them. The chosen tab is not a member but is
 * read through selectedTab() from the value settings_tab keeps, so that value has to be set before
 * refresh() or showContent() runs. A tap on an entry goes through _selectNav(), which stores the
 * tab, updates the entries, builds the new content and scrolls to the top. Changes in the settings
 * area of the state only run refresh(), which leaves the content widget in place.
 */
#include "pages/settings/settings_page.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "pages/settings/about_tab.h"
#include "pages/settings/general_tab.h"
#include "pages/settings/mcp_tab.h"
#include "pages/settings/plugins_tab.h"
#include "pages/settings/settings_controls.h"
#include "pages/settings/settings_tab.h"
#include "pages/settings/shortcuts_tab.h"
#include "pages/settings/theme_settings_tokens.h"
#include "state/app_state.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/keyed_widget_switcher.h"
#include "ui/state_binding.h"
#include "ui/tap.h"
#include "ui/theme.h"

namespace {

constexpr int kMargin = 32;
constexpr int kSettingsTitleTop = 64;
constexpr int kTitleHeight = 56;
// 64 + 56 + 24 = 144, the top of both the tab list and the scroll area.
constexpr int kNavTop = kSettingsTitleTop + kTitleHeight + 24;
constexpr int kNavWidth = 200;
constexpr int kNavEntry = 40;
constexpr int kNavGap = 8;
constexpr int kContentLeft = 280;
constexpr int kContentBottomRoom = 200;

// Indexed by tab number, in the same order as kContentKeys, labelOf() and the switch in
// showContent(). A new or moved tab has to be changed in all of them, and kPluginsTab has to keep
// pointing at the plugins entry.
const char* const kIcons[SettingsPage::kTabs] = {"gear", "keyboard", "plugin", "mcp", "info"};
const char* const kContentKeys[SettingsPage::kTabs] = {"general", "shortcuts", "plugins", "mcp", "about"};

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
class SettingsTitle : public QWidget {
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

// The content of the tab: as large as the tab wants, so the scroll view
// scrolls it; the new tab fades in over the old one.
class ContentSwitcher : public KeyedWidgetSwitcher {
public:
    ContentSwitcher()
        : KeyedWidgetSwitcher(motion::SwitchOptions{theme::settings::fadeMs, -1, motion::Curve::linear(),
                                                    motion::Curve::linear(), motion::switch_transition::fade()})
    {}

    // Only the current widget counts, so a taller tab that is fading out does not keep the scroll
    // range long. The 1 x 1 size serves while there is no widget yet.
    QSize sizeHint() const override { return currentWidget() ? currentWidget()->sizeHint() : QSize(1, 1); }
    QSize minimumSizeHint() const override
    {
        return currentWidget() ? currentWidget()->minimumSizeHint() : QSize(1, 1);
    }

protected:
    bool event(QEvent* event) override
    {
        // The tab's layout changed its size: the scroll view takes the new one.
        if (event->type() == QEvent::LayoutRequest) updateGeometry();
        return KeyedWidgetSwitcher::event(event);
    }
};

}  // namespace

// An index out of range gives the nearest tab's key: -1 gives "general" and 9 gives "about".
QString SettingsPage::contentKey(int tab) { return QString::fromLatin1(kContentKeys[std::clamp(tab, 0, kTabs - 1)]); }

// rememberTab() stores any number as it is, so the clamp here keeps it usable as an index.
int SettingsPage::selectedTab() { return std::clamp(settings::rememberedTab(), 0, kTabs - 1); }

SettingsPage::SettingsPage(AppState& app, QWidget* parent) : QWidget(parent), app_(app)
{
    auto* back = new BackBtn([this] { app_.back(); }, this);
    back->move(kMargin, 16);
    auto* title = new SettingsTitle(this);
    title->setGeometry(kMargin, kSettingsTitleTop, 600, kTitleHeight);

    for (int i = 0; i < kTabs; ++i) {
        auto* entry = new settings::NavEntry(QString::fromLatin1(kIcons[i]), this);
        entry->setGeometry(kMargin, kNavTop + i * (kNavEntry + kNavGap), kNavWidth, kNavEntry);
        // The index is captured by value, so each entry keeps its own tab number after the loop
        // has moved on.
        entry->setOnTap([this, i] { _selectNav(i); });
        nav_ << entry;
    }

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is hidden but still holds the scroll position, which _selectNav() resets through it.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    scroll_->viewport()->setAutoFillBackground(false);
    switcher_ = new ContentSwitcher;
    // The content ends with room for the mini player, like every scrolling page.
    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, kContentBottomRoom);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(switcher_);
    // QScrollArea takes ownership of the widget and turns its background filling on, so switching
    // that off has to come after this call.
    scroll_->setWidget(content);
    // The scroll view fills what it shows; the page's background shows through.
    content->setAutoFillBackground(false);
    switcher_->setAutoFillBackground(false);
    // The first tab appears without a fade; the tabs chosen later are animated.
    showContent(false);

    binding_ = new StateBinding(this, app_, StateArea::settings, [this] { refresh(); });
    // The entries were made without a label or selection, and this call gives them both.
    refresh();
}

// A page 1200 px wide leaves the content 1200 - 280 - 32 = 888 px. The lower bound of 1 keeps the
// size valid when the page is narrower than the fixed parts.
void SettingsPage::resizeEvent(QResizeEvent*)
{
    // The content keeps the page's margin from the right edge.
    scroll_->setGeometry(kContentLeft, kNavTop, std::max(1, width() - kContentLeft - kMargin),
                         std::max(1, height() - kNavTop));
}

void SettingsPage::_selectNav(int index)
{
    if (index == selectedTab()) return;
    // Stored first, because the two calls below read the new tab back through selectedTab().
    settings::rememberTab(index);
    refresh();
    showContent(true);
    // The tabs share one scroll area, so without this the new tab would open at the old one's
    // offset.
    scroll_->verticalScrollBar()->setValue(0);
}

void SettingsPage::showContent(bool animate)
{
    const int tab = selectedTab();
    QWidget* content = nullptr;
    // The content is built anew at every switch, so what a tab widget holds only in its members
    // does not outlast a change of tab.
    switch (tab) {
        case 0: content = new settings::GeneralTab(app_); break;
        case 1: content = new settings::ShortcutsTab(app_); break;
        case 2: content = new settings::PluginsTab(app_); break;
        case 3: content = new settings::McpTab(app_); break;
        default: content = new settings::AboutTab(app_); break;
    }
    content_ = content;
    switcher_->showWidget(contentKey(tab), content, animate);
    // The switcher's size hints follow its current widget, so the layout has to ask for them
    // again.
    switcher_->updateGeometry();
}

void SettingsPage::refresh()
{
    // The settings area also brings a new language.
    const AppLocalizations& l = l10n::L();
    for (int i = 0; i < nav_.size(); ++i) {
        nav_[i]->setLabel(labelOf(i, l));
        nav_[i]->setSelected(i == selectedTab());
    }
    // The title keeps no text of its own and looks it up while painting, so a repaint is enough to
    // show it in a new language.
    update();
}
