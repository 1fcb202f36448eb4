#pragma once

// The page of "/settings": back button, title, the five tabs and the content
// of the remembered tab in a scroll view.

#include <QWidget>

#include "pages/page_route.h"

class AppState;
class KeyedWidgetSwitcher;
class QScrollArea;
class StateBinding;

namespace settings {
class NavEntry;
}

class SettingsPage : public QWidget, public RoutedPage {
    Q_OBJECT

public:
    static constexpr int kTabs = 5;

    explicit SettingsPage(AppState& app, QWidget* parent = nullptr);

    void showRoute(const Route&) override {}

    // The tab shown: the remembered tab read clamped to 0..4.
    static int selectedTab();
    // The name of a tab's content: "general", "shortcuts", "plugins", "mcp", "about".
    static QString contentKey(int tab);
    // Shows the tab; the one already shown keeps its content and scroll position.
    void _selectNav(int index);

    settings::NavEntry* navEntry(int index) const { return nav_.value(index); }
    QScrollArea* scroll() const { return scroll_; }
    QWidget* content() const { return content_; }
    KeyedWidgetSwitcher* switcher() const { return switcher_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void showContent(bool animate);

    AppState& app_;
    QList<settings::NavEntry*> nav_;
    QScrollArea* scroll_ = nullptr;
    KeyedWidgetSwitcher* switcher_ = nullptr;
    QWidget* content_ = nullptr;
    StateBinding* binding_ = nullptr;
};
