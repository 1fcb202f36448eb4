#include "shell/melvanto.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/async.h"
#include "l10n/app_language.h"
#include "l10n/l10n.h"
#include "mcp/mcp_server.h"
#include "shell/app_lifecycle.h"
#include "shell/app_menu_bar.h"
#include "shell/shell.h"
#include "shell/shortcuts.h"
#include "telemetry/analytics.h"
#include "telemetry/updater.h"
#include "ui/fonts.h"
#include "ui/state_binding.h"
#include "ui/theme.h"

namespace {

QWidget* fill(QWidget* parent, QWidget* child)
{
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child);
    return child;
}

}  // namespace

namespace {

// The state reaches its MCP endpoint through this factory; a caller that
// brings its own (tests) keeps it.
AppStateOptions withMcp(AppStateOptions options)
{
    if (!options.makeMcp) options.makeMcp = McpServer::factory();
    return options;
}

}  // namespace

Melvanto::Melvanto(AppStateOptions options, QWidget* parent)
    : QWidget(parent), app_(std::make_unique<AppState>(withMcp(std::move(options))))
{
    setObjectName(QStringLiteral("melvanto"));
    setWindowTitle(QStringLiteral("Melvanto"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    theme::loadFonts();
    theme::apply(app_->accentIndex());
    // The default text style of every view below.
    setFont(theme::ts(14).font);
    build();
    initState();
}

Melvanto::~Melvanto()
{
    // The views go before the state closes: closing ends the waits of the
    // loads in flight, and a view that rebuilt then would do so inside a
    // window already half torn down.
    while (QWidget* view = findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete view;
    dispose();
}

void Melvanto::initState()
{
    // The accent swatch and the language are settings: the theme and the
    // frame follow that area alone.
    subscription_ = connect(app_.get(), &AppState::settingsChanged, this, &Melvanto::onState);
    // Taken now rather than at the first notification, so that a first
    // notification that does change the accent or the language counts.
    swatch_ = app_->accentIndex();
    lang_ = app_->lang();

    keys_ = std::make_unique<ShortcutHandler>(*app_);
    keys_->attach();

    // Analytics exists before the first notification, so the first page
    // opened is counted; events queued before its start are sent only when
    // analytics.json leaves it on.
    telemetry::Analytics::instance();

    // The media session is inert on this platform.
    lifecycle_ = std::make_unique<AppLifecycleListener>([this] { app_->onAppResume(); });

    // The library scan, the plug-ins, the MCP server, the update check and
    // analytics start in this order, each without waiting. The scan notifies
    // before its first wait. The frame is built already, so the locale is
    // resolved and the message table set when the first worker starts.
    async::start(app_->loadLibrary(), QStringLiteral("library: "));
    async::start(app_->loadPlugins(), QStringLiteral("plugins: "));
    async::start(app_->startMcpIfEnabled(), QStringLiteral("mcp: "));
    async::start(telemetry::Updater::instance().start(), QStringLiteral("updater: "));
    QPointer<AppState> state(app_.get());
    async::start(telemetry::Analytics::instance().start(
                     [state] { return state ? state->analyticsSnapshot() : telemetry::SnapshotEvents(); }),
                 QStringLiteral("analytics: "));
}

void Melvanto::build()
{
    // The message table first: views take texts while they are built.
    buildFrame();
    auto* overlay = new QWidget;
    overlay->setObjectName(QStringLiteral("overlay"));
    fill(overlay, new Shell(*app_));
    fill(this, AppMenuBar(*app_, overlay));
}

void Melvanto::buildFrame()
{
    const std::optional<l10n::Locale>& chosen = AppLanguage::byCode(app_->lang()).locale;
    frameLocale_ = chosen ? l10n::resolveAppLocale(QList<l10n::Locale>{*chosen})
                          : l10n::resolveAppLocale(l10n::systemPreferredLocales());
    setLocale(QLocale(frameLocale_.toLanguageTag()));
    l10n::syncGlobalL10n(frameLocale_);
    ++frameBuilds_;
}

void Melvanto::onState()
{
    const int swatch = app_->accentIndex();
    const QString lang = app_->lang();
    if (swatch_ == swatch && lang_ == lang) return;
    const bool languageChanged = lang_ != lang;
    swatch_ = swatch;
    lang_ = lang;
    theme::apply(swatch);
    if (languageChanged) buildFrame();
    markViewsForRebuild();
}

void Melvanto::markViewsForRebuild()
{
    // Depth first, parents before their children. A parent's refresh may
    // replace children already listed: those are gone and skipped (the new
    // ones are built from the current state).
    QList<QPointer<QWidget>> pending{this};
    while (!pending.isEmpty()) {
        QWidget* view = pending.takeLast();
        if (!view) continue;
        const QList<QWidget*> children = view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (auto it = children.crbegin(); it != children.crend(); ++it) pending.append(*it);
        if (view != this) StateBinding::refreshView(view);
    }
}

void Melvanto::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), QColor::fromRgba(theme::P.bg)); }

void Melvanto::dispose()
{
    if (disposed_) return;
    disposed_ = true;
    disconnect(subscription_);
    if (keys_) keys_->detach();
    lifecycle_.reset();
    app_->dispose();
}
