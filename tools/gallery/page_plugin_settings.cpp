// The plug-in settings pages: the whole shell with the settings dialog of a
// real plug-in over it (its worker running), holding a setting of every kind,
// a program permission and an account. "plugin-settings-stopped" shows the
// same plug-in switched off, read from its settings file.
#include <QPainter>
#include <QTimer>
#include <memory>

#include "core/async.h"
#include "core/files.h"
#include "gallery.h"
#include "pages/plugin_settings/plugin_settings.h"
#include "shell/shell.h"
#include "support/plugin_fixture.h"
#include "support/view_fixture.h"
#include "ui/image_service.h"
#include "ui/theme.h"

namespace {

class PluginSettingsPage : public QWidget {
public:
    explicit PluginSettingsPage(bool running) : running_(running)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        ImageService::instance().setLoader({});
        app_ = std::make_unique<FixtureApp>();
        FixtureApp& f = *app_;
        folder_ = copyFixturePlugin(QStringLiteral("harbour"), AppState::pluginsDir());
        files::writeWhole(AppState::supportDir() + QStringLiteral("/plugin-data/harbour/settings.json"),
                          R"({"server":"https://music.home.example:4533","token":"s3cret-token","quality":"low"})",
                          {.ownerOnly = true});
        shell_ = new Shell(*f, this);
        // Held until the worker has started and the dialog has come in.
        gallery::delayShot(this, 30000);
        QTimer::singleShot(0, this, [this] { async::start(open(), QStringLiteral("[gallery]")); });
    }

    ~PluginSettingsPage() override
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
        QCoro::Task<void> loading = app.loadPlugins();
        co_await std::move(loading);
        std::shared_ptr<plugin::PluginSource> source;
        for (const auto& plugin : app.plugins())
            if (plugin->id() == QLatin1String("harbour")) source = plugin;
        const plugin::PluginManifest manifest = plugin::PluginManifest::read(folder_);
        plugin_settings::showPluginSettings(this, app, manifest, folder_, running_ ? source : nullptr);
        gallery::delayShot(this, 700);
    }

    bool running_;
    std::unique_ptr<FixtureApp> app_;
    QString folder_;
    Shell* shell_;
};

[[maybe_unused]] const bool pluginSettingsRegistered =
    gallery::addPage(QStringLiteral("plugin-settings"),
                     QStringLiteral("the settings dialog of a running plug-in with a setting of every kind"),
                     [] { return new PluginSettingsPage(true); });

[[maybe_unused]] const bool pluginSettingsRegisteredStopped = gallery::addPage(
    QStringLiteral("plugin-settings-stopped"), QStringLiteral("the settings dialog of a plug-in that is switched off"),
    [] { return new PluginSettingsPage(false); });

}  // namespace
