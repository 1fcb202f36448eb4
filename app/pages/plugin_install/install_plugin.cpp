/*
 * Runs the plug-in install dialog: a link step loads a package from a link or a folder, and a
 * review step installs it or goes back. Whether package_ is set decides which step showStep()
 * builds, and refresh() passes later changes of state to the step on show. Loading and installing
 * run as coroutines that can outlast the widget, so they hold it by QPointer and check it again
 * after each wait. A loaded package is a staged copy, discarded when the user goes back or closes
 * the dialog before installing.
 */
#include "pages/plugin_install/install_plugin.h"

#include <QLineEdit>

#include "core/async.h"
#include "core/toast.h"
#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "pages/common/plugin_texts.h"
#include "pages/plugin_install/install_steps.h"
#include "pages/plugin_install/theme_install_tokens.h"
#include "platform/folder_picker.h"
#include "plugin/install_error.h"
#include "plugin/plugin_installer.h"
#include "plugin/plugin_source.h"
#include "state/app_state.h"
#include "ui/keyed_widget_switcher.h"
#include "ui/state_binding.h"

namespace plugin_install {

namespace plugin_install_look = theme::plugin_install;

namespace {

const QString kPrefix = QStringLiteral("[plugin install]");
// 86,400,000,000 does not fit in 32 bits, so the product is computed in qint64 from its first
// factor.
constexpr qint64 kMicrosPerDay = qint64(86400) * 1000 * 1000;

QString errorText(const std::exception& error)
{
    if (const auto* app = dynamic_cast<const AppError*>(&error)) return app->text();
    return QString::fromUtf8(error.what());
}

void discardLater(const plugin::PluginPackage& package) { async::start(package.discard(), kPrefix); }

}  // namespace

void showInstallPlugin(QWidget* context, AppState& app, std::optional<QString> link)
{
    AppState* state = &app;
    plugin_ui::showPluginDialog(context, [state, link](const plugin_ui::CloseDialog& close) -> QWidget* {
        // This widget becomes the dialog's content, which is how isClosed() recognises its own
        // dialog.
        return new InstallFlowState(*state, InstallFlow{close, link});
    });
}

InstallFlowState::InstallFlowState(AppState& app, InstallFlow widget, QWidget* parent)
    : QWidget(parent),
      app_(app),
      widget_(std::move(widget)),
      url_(widget_.link.value_or(QString())),
      switcher_(
          new KeyedWidgetSwitcher(motion::SwitchOptions{plugin_install_look::stepMs, -1, motion::Curve::linear(),
                                                        motion::Curve::linear(), motion::switch_transition::fade()},
                                  this))
{
    showStep(false);
    // The review shows the installed version, which follows a reload of the plug-ins.
    new StateBinding(this, app_, StateArea::sources, [this] { refresh(); });
    // Comes last because _fetch() refreshes the step that showStep() has just built.
    if (widget_.link) _fetch();
}

InstallFlowState::~InstallFlowState()
{
    // A load still under way no longer matches the current generation.
    ++generation_;
    // A running install has its own copy of the package and discards it itself if it fails with
    // the dialog closed.
    if (package_ && !installed_ && !installing_) discardLater(*package_);
}

bool InstallFlowState::isClosed() const
{
    plugin_ui::PluginDialogLayer* layer = plugin_ui::shownPluginDialog();
    // Another dialog may have taken this one's place, so a shown dialog alone does not mean that
    // this flow is open.
    return !layer || layer->card()->content() != this;
}

void InstallFlowState::showStep(bool animate)
{
    QWidget* step = nullptr;
    if (package_) {
        ReviewStepModel model;
        model.package = *package_;
        model.sourceLine = sourceLine(*package_, plugin::PluginInstaller(app_.installerSettings()).codeHost(),
                                      QDateTime::currentDateTime(), AppLocalizations::of(this));
        model.openedWithLink = widget_.link.has_value();
        model.programs = app_.programsOnInstall(package_->manifest);
        model.onClose = widget_.onClose;
        model.onBack = [this] { _back(); };
        model.onInstall = [this] { _install(); };
        review_ = new ReviewStep(std::move(model));
        // One of link_ and review_ is null after each switch; refresh() and heightForWidth()
        // choose the step by that, and must not reach the one being replaced.
        link_ = nullptr;
        step = review_;
    } else {
        LinkStepModel model;
        model.text = url_;
        model.error = error_;
        model.busy = busy_;
        // The field takes the focus when the dialog opens without a link.
        model.focus = !widget_.link && !switcher_->currentWidget();
        model.onText = [this](const QString& text) {
            url_ = text;
            refresh();
        };
        model.onFetch = [this] { _fetch(); };
        model.onClear = [this] {
            error_.reset();
            if (link_) link_->field()->clear();
            url_.clear();
            refresh();
        };
        model.onCancel = widget_.onClose;
        model.onPickFolder = [this] { _pickFolder(); };
        link_ = new LinkStep(std::move(model));
        review_ = nullptr;
        step = link_;
    }
    switcher_->showWidget(package_ ? QStringLiteral("review") : QStringLiteral("link"), step, animate);
    // The review model carries neither the installed version nor the install state; the new step
    // gets them here.
    refresh();
}

void InstallFlowState::refresh()
{
    if (link_) link_->follow(url_, busy_, error_);
    if (review_ && package_) review_->follow(_installedVersion(package_->manifest), installing_);
    updateGeometry();
}

int InstallFlowState::heightForWidth(int width) const
{
    if (review_) return review_->heightForWidth(width);
    if (link_) return link_->heightForWidth(width);
    return 1;
}

QSize InstallFlowState::sizeHint() const
{
    const int width = package_ ? kReviewWidth : kLinkWidth;
    return {width, heightForWidth(width)};
}

void InstallFlowState::resizeEvent(QResizeEvent*) { switcher_->setGeometry(rect()); }

void InstallFlowState::_fetch()
{
    const QString text = url_.trimmed();
    // A load in progress blocks another one until loadTask() clears busy_.
    if (text.isEmpty() || busy_) return;
    _load(app_.fetchPluginPackage(text));
}

void InstallFlowState::_pickFolder()
{
    if (busy_) return;
    const QPointer<InstallFlowState> self(this);
    platform::pickFolder(window(), AppLocalizations::of(this).actionSelect(), [self](QString folder) {
        // The dialog may have closed, or another load begun, while the folder picker was open, so
        // the checks are made again.
        if (!self || self->isClosed() || self->busy_) return;
        self->_load(self->app_.fetchPluginFolder(folder));
    });
}

void InstallFlowState::_load(QCoro::Task<plugin::PluginPackage> loader)
{
    // The number goes with the task, so that a result arriving after a newer load or the
    // destructor is recognised as stale.
    const int generation = ++generation_;
    busy_ = true;
    error_.reset();
    refresh();
    async::start(loadTask(QPointer<InstallFlowState>(this), std::move(loader), generation), kPrefix);
}

QCoro::Task<void> InstallFlowState::loadTask(QPointer<InstallFlowState> self, QCoro::Task<plugin::PluginPackage> loader,
                                             int generation)
{
    std::optional<QString> failure;
    try {
        plugin::PluginPackage package = co_await std::move(loader);
        // A package that arrives too late has no owner in the flow, so it is discarded here rather
        // than left staged.
        if (!self || self->generation_ != generation || self->isClosed()) {
            QCoro::Task<void> discarding = package.discard();
            co_await std::move(discarding);
            co_return;
        }
        // Must precede showStep(), which builds the review because package_ is set.
        self->package_ = package;
        self->busy_ = false;
        self->showStep(true);
        co_return;
    } catch (const std::exception& error) {
        // The loaders fail with an InstallError; anything else is shown the same way.
        failure = errorText(error);
    }
    // A stale failure is dropped without touching busy_, which by then may belong to a newer load.
    if (!self || self->generation_ != generation || self->isClosed()) co_return;
    self->error_ = failure;
    self->busy_ = false;
    self->refresh();
}

// Looks through the loaded plug-ins first and then the disabled ones, so an update of a disabled
// plug-in also counts as an update. No value means that the plug-in is new.
std::optional<QString> InstallFlowState::_installedVersion(const plugin::PluginManifest& manifest) const
{
    const QString id = manifest.info.id;
    for (const std::shared_ptr<plugin::PluginSource>& source : app_.plugins())
        if (source->id() == id) return source->manifest().info.version;
    for (const plugin::PluginManifest& disabled : app_.disabledManifests())
        if (disabled.info.id == id) return disabled.info.version;
    return std::nullopt;
}

void InstallFlowState::_install()
{
    if (!package_ || installing_) return;
    // Asked before the install starts: afterwards the plug-in would be found and a first install
    // would be announced as an update.
    const bool isUpdate = _installedVersion(package_->manifest).has_value();
    const QString name = plugin_ui::pluginTr(package_->root, package_->manifest.info.name);
    installing_ = true;
    refresh();
    // The task gets copies of the package, name and close callback, so it can finish and report
    // after the dialog has gone.
    async::start(installTask(QPointer<InstallFlowState>(this), QPointer<AppState>(&app_), *package_, isUpdate, name,
                             widget_.onClose),
                 kPrefix);
}

QCoro::Task<void> InstallFlowState::installTask(QPointer<InstallFlowState> self, QPointer<AppState> app,
                                                plugin::PluginPackage package, bool isUpdate, QString name,
                                                plugin_ui::CloseDialog onClose)
{
    if (!app) co_return;
    std::optional<QString> failure;
    try {
        QCoro::Task<void> installing = app->installPluginPackage(package);
        co_await std::move(installing);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (failure) {
        misc::showToast(l10n::L().pluginInstallFailed(*failure));
        // With the dialog still open, the package is kept and Install is enabled again for another
        // try.
        if (self && !self->isClosed()) {
            self->installing_ = false;
            self->refresh();
        } else {
            // Nobody can press Install again: the staged copy goes.
            discardLater(package);
        }
        co_return;
    }
    // Set before onClose(), as closing may destroy the widget and its destructor reads the flag.
    if (self) self->installed_ = true;
    misc::showToast(isUpdate ? l10n::L().pluginUpdatedToast(name) : l10n::L().pluginInstalledToast(name));
    if (onClose) onClose();
}

void InstallFlowState::_back()
{
    // The package belongs to a running install until it ends.
    if (!package_ || installing_) return;
    // Copied before the reset, since the discard still needs the package. url_ is kept, so the
    // link step returns with the text entered before.
    const plugin::PluginPackage package = *package_;
    package_.reset();
    error_.reset();
    discardLater(package);
    showStep(true);
}

QString InstallFlowState::_ago(const QDateTime& time, const QDateTime& now, const AppLocalizations& l)
{
    // Counts full spans of 24 hours, not calendar days: 23 hours ago is 0 days and reads as today,
    // as does a time in the future. 45 days give 45 / 30 = 1 month, 364 days 12 months and 365
    // days 1 year.
    const qint64 micros = time.msecsTo(now) * 1000;
    const qint64 days = micros / kMicrosPerDay;
    if (days <= 0) return l.timeToday();
    if (days < 30) return l.timeDaysAgo(days);
    if (days < 365) return l.timeMonthsAgo(days / 30);
    return l.timeYearsAgo(days / 365);
}

QString InstallFlowState::sourceLine(const plugin::PluginPackage& package, const QString& codeHost,
                                     const QDateTime& now, const AppLocalizations& l)
{
    // A release name takes precedence over the origin. Without one, a package with an origin gets
    // the latest-code line if its label starts with the code host and a slash, else an empty line;
    // one without an origin counts as a local folder.
    if (!package.release.isEmpty()) {
        QString line = QStringLiteral("Release ") + package.release;
        if (package.published) line += l.pluginPublishedAgo(_ago(*package.published, now, l));
        return line;
    }
    if (!package.origin.isEmpty())
        return package.label.startsWith(codeHost + QLatin1Char('/')) ? l.pluginLatestCode() : QString();
    return l.pluginLocalFolder();
}

}  // namespace plugin_install
