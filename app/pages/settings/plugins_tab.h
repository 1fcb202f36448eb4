#pragma once

// The Plugins tab of the settings page: the title with the find and install
// buttons, the music source picker, the switch between the installed
// plug-ins and the official ones (each with its count) beside the folder and
// reload buttons, the grid of the chosen side and the footer. It starts the
// once-per-run update check after it first shows.

#include <QString>
#include <QWidget>

#include "ui/state_fill.h"
#include "ui/tap.h"

class AppState;
class Btn;
class FadeIn;

namespace plugin_ui {
class OfficialGrid;
class PluginCardGrid;
class SourcePicker;
}  // namespace plugin_ui

namespace settings {

// The code host's search for repositories with the plug-in topic, and the
// plug-in documentation.
QString pluginSearchAddress();
QString pluginDocsAddress();

// Creates the plug-ins folder when it is missing and opens it in the file manager.
void _openPluginsDir();

// A label with a count on its baseline; bright while selected or hovered.
class TextTab : public Tap {
    Q_OBJECT

public:
    static constexpr double kCountGap = 6;

    TextTab(QString label, int count, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);

    const QString& label() const { return label_; }
    int count() const { return count_; }
    bool selected() const { return selected_; }
    void set(QString label, int count, bool selected);
    QColor labelColor() const { return color_.value(); }
    QColor countColor() const;

    QSize sizeHint() const override;

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    QString label_;
    int count_;
    bool selected_;
    StateFill color_;
};

class PluginsTabBody;

class PluginsTab : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 1048;
    static constexpr int kOfficialCount = 4;

    explicit PluginsTab(AppState& app, QWidget* parent = nullptr);

    // Whether the official list is shown; false each time the tab is made.
    bool _official() const;
    void _setOfficial(bool official);
    // 1 (the local source) + running + switched off + failed.
    static int installedCount(const AppState& app);

    PluginsTabBody* body() const { return body_; }
    Btn* findButton() const;
    Btn* installButton() const;
    Btn* openDirButton() const;
    Btn* reloadButton() const;
    TextTab* installedTab() const;
    TextTab* officialTab() const;
    Tap* docsLink() const;
    plugin_ui::SourcePicker* sourcePicker() const;
    // The grid shown; the other is null.
    plugin_ui::PluginCardGrid* cardGrid() const;
    plugin_ui::OfficialGrid* officialGrid() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    AppState& app_;
    PluginsTabBody* body_;
    FadeIn* fade_;
    int reported_ = -1;
};

// What the tab holds, laid out at most kMaxWidth wide from the left.
class PluginsTabBody : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeaderHeight = 40;
    static constexpr int kPickerGap = 24;
    static constexpr int kSwitchGap = 40;
    static constexpr int kSwitchHeight = 32;
    static constexpr int kTabGap = 32;
    static constexpr int kGridGap = 20;
    static constexpr int kFooterGap = 32;
    static constexpr int kBottom = 32;

    explicit PluginsTabBody(AppState& app, QWidget* parent = nullptr);

    bool official() const { return official_; }
    void setOfficial(bool official);

    Btn* find() const { return find_; }
    Btn* install() const { return install_; }
    Btn* openDir() const { return openDir_; }
    Btn* reload() const { return reload_; }
    TextTab* installedTab() const { return installedTab_; }
    TextTab* officialTab() const { return officialTab_; }
    Tap* docs() const { return docs_; }
    plugin_ui::SourcePicker* picker() const { return picker_; }
    plugin_ui::PluginCardGrid* cardGrid() const { return cardGrid_; }
    plugin_ui::OfficialGrid* officialGrid() const { return officialGrid_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void showGrid();
    void layoutChildren();
    QWidget* grid() const;
    int contentWidth(int width) const;
    double footerHeight() const;

    AppState& app_;
    bool official_ = false;
    Btn* find_;
    Btn* install_;
    Btn* openDir_;
    Btn* reload_;
    TextTab* installedTab_;
    TextTab* officialTab_;
    Tap* docs_;
    plugin_ui::SourcePicker* picker_;
    plugin_ui::PluginCardGrid* cardGrid_ = nullptr;
    plugin_ui::OfficialGrid* officialGrid_ = nullptr;
};

}  // namespace settings
