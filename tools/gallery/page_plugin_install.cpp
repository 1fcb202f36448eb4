// The plug-in install pages: the whole shell with the install dialog over it.
// "plugin-install" shows the link step as it opens; "plugin-install-review"
// the review of a plug-in read from a folder that is installed already (its
// worker running), so the header carries the installed version and the
// button reads Update.
#include <QPainter>
#include <QTimer>
#include <memory>

#include "core/async.h"
#include "gallery.h"
#include "pages/common/plugin_dialog.h"
#include "pages/plugin_install/install_plugin.h"
#include "shell/shell.h"
#include "support/plugin_fixture.h"
#include "support/view_fixture.h"
#include "ui/image_service.h"
#include "ui/theme.h"

namespace {

class PluginInstallPage : public QWidget {
public:
    explicit PluginInstallPage(bool review) : review_(review)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        ImageService::instance().setLoader({});
        app_ = std::make_unique<FixtureApp>();
        shell_ = new Shell(**app_, this);
        // Held until the dialog has come in (and, for the review, the worker started).
        gallery::delayShot(this, 30000);
        QTimer::singleShot(0, this, [this] { async::start(open(), QStringLiteral("[gallery]")); });
    }

    ~PluginInstallPage() override
    {
        delete shell_;
        app_.reset();
    }

protected:
    void resizeEvent(QResizeEvent*) override { shell_->setGeometry(rect()); }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgba(theme::P.bg)); }

private:
    QCoro::Task<void> open()
    {
        AppState& app = **app_;
        if (!review_) {
            plugin_install::showInstallPlugin(this, app);
            gallery::delayShot(this, 700);
            co_return;
        }
        copyFixturePlugin(QStringLiteral("harbour"), AppState::pluginsDir());
        const QString folder =
            copyFixturePlugin(QStringLiteral("harbour"), app_->home.path() + QStringLiteral("/Downloads"));
        QCoro::Task<void> loading = app.loadPlugins();
        co_await std::move(loading);
        plugin_install::showInstallPlugin(this, app);
        plugin_ui::PluginDialogLayer* layer = plugin_ui::shownPluginDialog();
        auto* flow = layer ? qobject_cast<plugin_install::InstallFlowState*>(layer->card()->content()) : nullptr;
        if (!flow) co_return;
        flow->_load(app.fetchPluginFolder(folder));
        // The fetch, then the step's cross-fade and the card's new height.
        QTimer::singleShot(500, this, [this] { gallery::delayShot(this, 700); });
    }

    bool review_;
    std::unique_ptr<FixtureApp> app_;
    Shell* shell_;
};

[[maybe_unused]] const bool pluginInstallRegistered =
    gallery::addPage(QStringLiteral("plugin-install"), QStringLiteral("the plug-in install dialog's link step"),
                     [] { return new PluginInstallPage(false); });

[[maybe_unused]] const bool pluginInstallRegisteredReview =
    gallery::addPage(QStringLiteral("plugin-install-review"),
                     QStringLiteral("the install dialog's review of a plug-in that is installed already"),
                     [] { return new PluginInstallPage(true); });

}  // namespace
