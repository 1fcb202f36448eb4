#pragma once

// The plug-in install dialog: a link or a local folder is fetched into a
// staging folder, the package is reviewed (where it came from, whether this
// program can run it, what it may do and what it offers) and installed or,
// over an installed plug-in of the same id, updated. The dialog owns the
// staged package until its install starts: going back, closing the dialog
// and a fetch that ends for a closed or newer request delete it.

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "pages/common/plugin_dialog.h"
#include "pages/plugin_install/install_steps.h"
#include "plugin/plugin_package.h"

class AppLocalizations;
class AppState;
class KeyedWidgetSwitcher;

namespace plugin_install {

// Opens the dialog in the plug-in dialog host and returns at once; with a
// link it starts fetching that link.
void showInstallPlugin(QWidget* context, AppState& app, std::optional<QString> link = std::nullopt);

// The dialog's inputs.
struct InstallFlow {
    plugin_ui::CloseDialog onClose;
    std::optional<QString> link;
};

// The dialog's content and what it keeps while it is open.
class InstallFlowState : public QWidget {
    Q_OBJECT

public:
    InstallFlowState(AppState& app, InstallFlow widget, QWidget* parent = nullptr);
    // Disposal: a fetch still running finds a closed dialog, and a staged
    // package no install took is deleted.
    ~InstallFlowState() override;

    // Fetches the field's trimmed text; nothing when it is empty or a fetch runs.
    void _fetch();
    // Asks the desktop for a folder and fetches it; nothing while a fetch runs.
    void _pickFolder();
    // Starts a fetch that the dialog awaits (a newer one or a close makes it stale).
    void _load(QCoro::Task<plugin::PluginPackage> loader);
    // Installs (or updates) the staged package; the toast tells how it went.
    void _install();
    // Deletes the staged package and shows the link step again.
    void _back();
    // The age of a release for the source line: today, days, months or years.
    static QString _ago(const QDateTime& time, const QDateTime& now, const AppLocalizations& l);
    // The version of the installed plug-in with the manifest's id, running or
    // disabled; none when it is not installed.
    std::optional<QString> _installedVersion(const plugin::PluginManifest& manifest) const;
    int _generation() const { return generation_; }

    // The right-hand text of the review's source row; `codeHost` is the code
    // host's domain as the package labels begin.
    static QString sourceLine(const plugin::PluginPackage& package, const QString& codeHost, const QDateTime& now,
                              const AppLocalizations& l);

    const InstallFlow& widget() const { return widget_; }
    const QString& url() const { return url_; }
    const std::optional<plugin::PluginPackage>& package() const { return package_; }
    const std::optional<QString>& error() const { return error_; }
    bool busy() const { return busy_; }
    bool installing() const { return installing_; }
    bool installed() const { return installed_; }
    // Whether the dialog this content belongs to is no longer shown.
    bool isClosed() const;

    // The step shown; null for the other.
    LinkStep* linkStep() const { return link_; }
    ReviewStep* reviewStep() const { return review_; }
    KeyedWidgetSwitcher* switcher() const { return switcher_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showStep(bool animate);
    void refresh();
    static QCoro::Task<void> loadTask(QPointer<InstallFlowState> self, QCoro::Task<plugin::PluginPackage> loader,
                                      int generation);
    static QCoro::Task<void> installTask(QPointer<InstallFlowState> self, QPointer<AppState> app,
                                         plugin::PluginPackage package, bool isUpdate, QString name,
                                         plugin_ui::CloseDialog onClose);

    AppState& app_;
    InstallFlow widget_;
    QString url_;
    std::optional<plugin::PluginPackage> package_;
    std::optional<QString> error_;
    bool busy_ = false;
    bool installing_ = false;
    bool installed_ = false;
    int generation_ = 0;

    KeyedWidgetSwitcher* switcher_;
    QPointer<LinkStep> link_;
    QPointer<ReviewStep> review_;
};

}  // namespace plugin_install
