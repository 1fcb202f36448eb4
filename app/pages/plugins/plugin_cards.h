#pragma once

// The cards of the installed view of the Plugins tab: the built-in local
// source, a running plug-in, a switched-off plug-in, a plug-in folder that
// failed to start, and the card shown when no plug-in is installed. Each card
// follows the state on its own; which cards exist is the grid's business.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "pages/plugins/plugin_card.h"
#include "plugin/plugin_manifest.h"

class AppState;
class Btn;
class StateBinding;

namespace plugin {
class PluginSource;
}

namespace plugin_ui {

class PluginIcon;

class LocalCard : public PluginCard {
    Q_OBJECT

public:
    explicit LocalCard(AppState& app, QWidget* parent = nullptr);

    // The card's content for the state now; `context` is where its actions open their dialogs.
    static PluginCardContent contentOf(AppState& app, QWidget* context);

private:
    void refresh();

    AppState& app_;
};

class RunningCard : public PluginCard {
    Q_OBJECT

public:
    RunningCard(AppState& app, std::shared_ptr<plugin::PluginSource> source, QWidget* parent = nullptr);

    const std::shared_ptr<plugin::PluginSource>& source() const { return source_; }
    // The status line of a running plug-in, first rule that applies: an
    // update, a server setting still empty, not signed in, its hosts, its account.
    static CardStatus statusOf(AppState& app, const plugin::PluginSource& source);

    // Switches the plug-in off, then says so.
    void _disable();

private:
    void refresh();

    AppState& app_;
    std::shared_ptr<plugin::PluginSource> source_;
    PluginIcon* pluginIcon_;
};

class DisabledCard : public PluginCard {
    Q_OBJECT

public:
    DisabledCard(AppState& app, QString folder, plugin::PluginManifest manifest, QWidget* parent = nullptr);

    const QString& folder() const { return folder_; }
    // Switches the plug-in on, then says so.
    void _enable();

private:
    void refresh();

    AppState& app_;
    QString folder_;
    plugin::PluginManifest manifest_;
    PluginIcon* pluginIcon_;
};

class FailedCard : public PluginCard {
    Q_OBJECT

public:
    FailedCard(AppState& app, QString folder, QString error, QWidget* parent = nullptr);

    const QString& folder() const { return folder_; }
    // The last segment of the folder's path.
    static QString nameOf(const QString& folder);

private:
    void refresh();

    AppState& app_;
    QString folder_;
    QString error_;
};

// An outlined card with the plug-in icon, the title, the hint and the
// button that opens the install dialog.
class EmptyCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int kInset = 24;
    static constexpr int kIcon = 24;

    explicit EmptyCard(AppState& app, QWidget* parent = nullptr);

    Btn* installButton() const { return install_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {1, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double contentHeight() const;
    void refresh();

    AppState& app_;
    Btn* install_;
};

}  // namespace plugin_ui
