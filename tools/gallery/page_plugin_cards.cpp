// The plug-in cards: the grid of the installed view over real plug-ins (the
// local source; a running plug-in with an update; one whose server setting
// is still empty; one switched off; a folder that failed to start), and the
// card shown when nothing is installed.
#include <QPainter>
#include <QTimer>
#include <memory>

#include "core/async.h"
#include "gallery.h"
#include "pages/plugins/card_grid.h"
#include "pages/plugins/plugin_cards.h"
#include "state/app_state.h"
#include "support/app_state_test_access.h"
#include "support/plugin_fixture.h"
#include "support/temp_env.h"
#include "support/test_files.h"
#include "ui/image_service.h"
#include "ui/theme.h"

namespace {

// Inset of the grid from the page's left and top edges. The empty card is a child of the page too,
// so place() adds the same inset to grid-relative positions.
constexpr int kCardsPageMargin = 40;
constexpr int kGridWidth = 1048;

// The constructor prepares the prefs and plug-in folders, load() starts the plug-ins and builds
// the cards once the event loop runs, and place() lays them out.
class PluginCardsPage : public QWidget {
public:
    PluginCardsPage() : audio_("MELVANTO_AUDIO_OUTPUT", "null")
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        ImageService::instance().setLoader({});
        writeBytes(AppState::_prefsPath(), R"({"disabledPlugins":["echo"],"source":"harbour","musicFolders":[]})");
        app_ = std::make_unique<AppState>();
        const QString plugins = AppState::pluginsDir();
        copyFixturePlugin(QStringLiteral("console"), plugins);
        copyFixturePlugin(QStringLiteral("harbour"), plugins);
        copyFixturePlugin(QStringLiteral("echo"), plugins);
        // Its module throws as soon as it is loaded, which gives the grid its failed card.
        writePlugin(plugins + QStringLiteral("/broken-player"), {{"name", "Broken Player"}},
                    {{"index.js", "throw new Error('the module could not be loaded: missing export \"search\"');"}});
        // Held until the workers have started.
        gallery::delayShot(this, 30000);
        QTimer::singleShot(0, this, [this] { async::start(load(), QStringLiteral("[gallery]")); });
    }

    ~PluginCardsPage() override
    {
        // Both widgets were built on *app_, so they go before it is disposed. Left to QWidget's
        // own child cleanup, they would outlive the app_ member. If load() never got that far,
        // both are null and the deletes do nothing.
        delete grid_;
        delete empty_;
        app_->dispose();
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgba(theme::P.bg)); }

private:
    QCoro::Task<void> load()
    {
        AppState& app = *app_;
        QCoro::Task<void> loading = app.loadPlugins();
        co_await std::move(loading);
        internals(app).pluginUpdates.insert(QStringLiteral("console"), QStringLiteral("1.2.0"));
        AppState::_savePrefs(Json{{"pluginOrigins", Json{{"console", "https://example.org/console.zip"}}}});
        app.notifyListeners(StateArea::sources);
        grid_ = new plugin_ui::PluginCardGrid(app, this);
        empty_ = new plugin_ui::EmptyCard(app, this);
        grid_->show();
        empty_->show();
        // Resize events that came during the load found no grid and did nothing, so the layout has
        // to be done here.
        place();
        gallery::delayShot(this, 500);
    }

    void place()
    {
        // Checking grid_ is enough: load() sets empty_ right after it, with no suspension in
        // between.
        if (!grid_) return;
        const int height = grid_->heightForWidth(kGridWidth);
        grid_->setGeometry(kCardsPageMargin, kCardsPageMargin, kGridWidth, height);
        // The empty card in the free cell of the last row.
        const int column = (kGridWidth - plugin_ui::PluginCardGrid::kGap) / 2;
        // With five cards, 5 % 2 is 1: the fifth stands alone on the left, and the empty card
        // takes the cell to its right at the same height. With an even count, or no cards, it goes
        // one gap below the grid.
        const QWidget* last = grid_->cards().isEmpty() ? nullptr : grid_->cards().last();
        if (last && grid_->cards().size() % 2 == 1)
            empty_->setGeometry(kCardsPageMargin + column + plugin_ui::PluginCardGrid::kGap,
                                kCardsPageMargin + last->y(), column, last->height());
        else
            empty_->setGeometry(kCardsPageMargin, kCardsPageMargin + height + plugin_ui::PluginCardGrid::kGap, column,
                                empty_->sizeHint().height());
    }

    // Declared ahead of app_, so the home and the audio setting are in place before the state is
    // created and are removed only after it is destroyed.
    TempHome home_;
    ScopedEnv audio_;
    std::unique_ptr<AppState> app_;
    plugin_ui::PluginCardGrid* grid_ = nullptr;
    plugin_ui::EmptyCard* empty_ = nullptr;
};

[[maybe_unused]] const bool pluginCardsRegistered =
    gallery::addPage(QStringLiteral("plugin-cards"),
                     QStringLiteral("the plug-in cards of every kind: local, running, switched off, failed and empty"),
                     [] { return new PluginCardsPage; });

}  // namespace
