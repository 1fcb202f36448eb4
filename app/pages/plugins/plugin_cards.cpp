/*
 * Builds what each card shows from the application state, and the actions behind its buttons and
 * menu. Every card creates a StateBinding in its constructor, whose refreshNow() call makes the
 * first pass through refresh(). The four cards based on PluginCard then read the state again, put
 * together a fresh PluginCardContent and hand it to setContent(), while EmptyCard updates its
 * button and paints its own text. Actions that open a dialog keep a guarded pointer to the card
 * and look up its window when tapped, so they do nothing once the card is gone. Longer work runs
 * as coroutines through async::start().
 */
#include "pages/plugins/plugin_cards.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <cmath>

#include "core/async.h"
#include "core/system.h"
#include "core/toast.h"
#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "music/source.h"
#include "pages/common/plugin_icon.h"
#include "pages/common/plugin_texts.h"
#include "pages/plugin_install/install_plugin.h"
#include "pages/plugin_settings/plugin_settings.h"
#include "pages/plugins/local_settings_dialog.h"
#include "pages/plugins/music_sources.h"
#include "pages/plugins/plugin_actions.h"
#include "pages/plugins/theme_plugin_card_tokens.h"
#include "plugin/plugin_source.h"
#include "state/app_state.h"
#include "ui/action_dialogs.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/squircle.h"
#include "ui/state_binding.h"
#include "ui/text.h"

namespace plugin_ui {

namespace plugin_card_look = theme::plugin_card;
using plugin::PluginSource;
using theme::Ts;

namespace {

const QString kTag = QStringLiteral("[plugin cards]");

// The parts of the state that the four PluginCard cards are bound to. A refresh() that starts
// reading something outside these areas needs its area added here, or the card may keep showing an
// old value. EmptyCard shows only texts and binds to settings alone.
constexpr StateAreas kAreas = StateArea::sources | StateArea::accounts | StateArea::library | StateArea::settings;

// Dialogs open over the card's window; a card may be rebuilt away before an
// action that it started ends.
QWidget* windowOf(const QPointer<QWidget>& context) { return context ? context->window() : nullptr; }

// Builds one menu entry. danger is set only for the entries that remove a plug-in or its folder.
MenuItem item(const QString& icon, const QString& label, std::function<void()> onTap, bool danger = false)
{
    MenuItem entry;
    entry.icon = icon;
    entry.label = label;
    entry.onTap = std::move(onTap);
    entry.danger = danger;
    return entry;
}

void showInFileManager(const QString& folder) { sys::openExternalFolder(folder); }

// Returns a closure, so nothing is removed until the entry is tapped. The strings are taken by
// value because the menu and the card that built them may be gone before the coroutine ends.
std::function<void()> uninstallAction(QPointer<QWidget> context, AppState& app, QString id, QString name,
                                      QString folder)
{
    return [context, &app, id, name, folder] {
        // The window is looked up at the tap, not when the menu is built, because a refresh of the
        // state may have removed the card in between.
        QWidget* window = windowOf(context);
        if (!window) return;
        async::start(settings::_uninstall(window, app, id, name, folder), kTag);
    };
}

// With a link, the install dialog opens for that origin, which is how the Update buttons use it.
// With nullopt, as on the empty card, it opens with no link given.
std::function<void()> installAction(QPointer<QWidget> context, AppState& app, std::optional<QString> link)
{
    return [context, &app, link] {
        if (QWidget* window = windowOf(context)) plugin_install::showInstallPlugin(window, app, link);
    };
}

// Needs no card or window, so unlike the dialog actions it still runs after the card it came from
// has gone.
std::function<void()> reloadAction(AppState& app)
{
    return [&app] { async::start(settings::_reloadPlugins(app), kTag); };
}

// Parameters are taken by value so that they live in the coroutine's own frame: after the wait,
// the card and the closure that started it may no longer exist. A reference to the caller's
// strings could dangle by the time the toast is built.
QCoro::Task<void> switchPlugin(QPointer<AppState> app, QString id, bool enabled, QString name)
{
    // The guard covers a start after the state object has been destroyed. Nothing after the wait
    // uses app, so it is checked only here.
    if (!app) co_return;
    QCoro::Task<void> switching = app->setPluginEnabled(id, enabled);
    co_await std::move(switching);
    // The texts are fetched after the wait, and the toast comes last, so a switch that ends in an
    // exception shows no toast.
    const AppLocalizations& l = l10n::L();
    misc::showToast(enabled ? l.pluginEnabledToast(name) : l.pluginDisabledToast(name));
}

// Asks through confirmSignOut() and drops its yes or no answer, since nothing here depends on it.
// Both pointers are checked first because *app is dereferenced for the call.
QCoro::Task<void> signOut(QPointer<QWidget> context, QPointer<AppState> app, std::shared_ptr<Source> source)
{
    if (!context || !app) co_return;
    QCoro::Task<bool> asking = common::confirmSignOut(context, *app, std::move(source));
    co_await std::move(asking);
}

QString subtitleOf(const plugin::PluginManifest& manifest)
{
    // A manifest without an author shows the plug-in's id, so the line under the title has
    // something to say.
    return manifest.author.isEmpty() ? manifest.info.id : manifest.author;
}

}  // namespace

// ---- LocalCard ---------------------------------------------------------------

LocalCard::LocalCard(AppState& app, QWidget* parent)
    : PluginCard(new SourceIconView(app, kLocalSourceId, l10n::L().sourceLocal(), kIcon), parent), app_(app)
{
    (new StateBinding(this, app_, kAreas, [this] { refresh(); }))->refreshNow();
}

// Static, and takes the card only as a context for dialogs, so the content can be worked out
// without a LocalCard. The context may be null: the dialog actions then do nothing.
PluginCardContent LocalCard::contentOf(AppState& app, QWidget* context)
{
    const AppLocalizations& l = l10n::L();
    const QPointer<QWidget> ctx(context);
    PluginCardContent content;
    content.title = l.sourceLocal();
    content.subtitle = QStringLiteral("Melvanto");
    content.badges << CardBadge{l.sourceBuiltIn(), false};
    // The accent badge appears only while the local source is the current one. The built-in badge
    // before it stays in either case.
    if (app.sourceId() == kLocalSourceId) content.badges << CardBadge{l.sourceInUse(), true};
    content.description = l.sourceLocalDesc();
    QString status;
    // Scanning is tested first, so a running scan hides the counts, which may still be changing.
    // With two folders and 30 albums the line gives 2 and 30 once the scan is over; with no
    // folders it says so instead of showing zeros.
    if (app.scanning())
        status = l.sourceScanning();
    else if (!app.musicFolders().isEmpty())
        status = l.sourceFolderAlbums(app.musicFolders().size(), app.localAlbums().size());
    else
        status = l.sourceNoFolders();
    content.status = {std::nullopt, QStringLiteral("folder"), status};
    content.onSettings = [ctx, &app] {
        if (QWidget* window = windowOf(ctx)) settings::_showLocalSettings(window, app);
    };
    // The texts are fetched again inside the closure because the menu is built each time it opens;
    // the outer reference belongs to the call that made the content.
    content.menu = [ctx, &app] {
        const AppLocalizations& l = l10n::L();
        MenuSpec spec;
        spec.groups << QList<MenuItem>{
            item(QStringLiteral("plus"), l.sourceAddFolderEllipsis(),
                 [ctx, &app] {
                     if (QWidget* window = windowOf(ctx)) settings::_addFolder(app, window);
                 }),
            item(QStringLiteral("repeat"), l.sourceRescan(), [&app] { async::start(app.rescanLibrary(), kTag); }),
        };
        return spec;
    };
    return content;
}

void LocalCard::refresh() { setContent(contentOf(app_, this)); }

// ---- RunningCard -------------------------------------------------------------

RunningCard::RunningCard(AppState& app, std::shared_ptr<PluginSource> source, QWidget* parent)
    : PluginCard(new PluginIcon({.id = source->id(), .name = source->manifest().info.name, .size = kIcon}), parent),
      app_(app),
      source_(std::move(source)),
      pluginIcon_(static_cast<PluginIcon*>(icon()))
{
    (new StateBinding(this, app_, kAreas, [this] { refresh(); }))->refreshNow();
}

// Each rule returns at once, so a later one shows only when the earlier ones don't apply. For
// example, a plug-in that has an update and also lacks its server setting reports the update, and
// the warning appears after the update is gone.
CardStatus RunningCard::statusOf(AppState& app, const PluginSource& source)
{
    const AppLocalizations& l = l10n::L();
    const QString id = source.id();
    const plugin::PluginManifest& manifest = source.manifest();
    const auto update = app.pluginUpdates().constFind(id);
    if (update != app.pluginUpdates().cend())
        return {std::nullopt, QStringLiteral("download"), l.pluginUpdateAvailable(versionLabel(*update))};
    // The lookup lets missingServer() ask for the values the running source holds, next to what
    // the manifest declares. Capturing source by reference is enough because the lambda is used
    // within this call.
    const std::optional<Setting> missing =
        missingServer(manifest, [&source](const QString& key) { return source.setting(key); });
    if (missing) {
        const QString label = source.tr(missing->label);
        // The label goes through the plug-in's own translations. If the result is empty the
        // setting's key is shown, so the sentence still names a setting.
        return {plugin_card_look::warning, QStringLiteral("warning"),
                l.pluginNeedSetting(label.isEmpty() ? missing->key : label)};
    }
    const auto account = app.accounts().constFind(id);
    if (account == app.accounts().cend()) {
        // Without an account, a plug-in that can sign in asks for it, and one that can't shows its
        // hosts instead. The hosts therefore never appear for a plug-in with a stored account.
        if (source.can(QStringLiteral("signIn"))) return {std::nullopt, QStringLiteral("user"), l.stateNotSignedIn()};
        return {std::nullopt, QStringLiteral("globe"), hostsText(manifest, l, true)};
    }
    return {std::nullopt, QStringLiteral("user"), l.pluginSignedInAs(account->name)};
}

// Does the same as the menu's disable entry. The translated name is read before the switch starts,
// while the source is at hand, because the toast needs it afterwards.
void RunningCard::_disable()
{
    async::start(
        switchPlugin(QPointer<AppState>(&app_), source_->id(), false, source_->tr(source_->manifest().info.name)),
        kTag);
}

// Everything is read again on each call and nothing is patched in place, so the card can't mix old
// and new values. Locals such as id, name and folder are copies that the closures below can keep
// after this call returns.
void RunningCard::refresh()
{
    const AppLocalizations& l = l10n::L();
    const PluginSource& s = *source_;
    const plugin::PluginManifest& m = s.manifest();
    const QString id = s.id();
    const QString folder = s.dir();
    const QString name = s.tr(m.info.name);
    const bool hasUpdate = app_.pluginUpdates().contains(id);
    // Turns a missing entry into nullopt. The map is local to the lambda, so the link is copied
    // out before the map is destroyed.
    const std::optional<QString> origin = [&]() -> std::optional<QString> {
        const QMap<QString, QString> origins = AppState::pluginOrigins();
        const auto found = origins.constFind(id);
        if (found == origins.cend()) return std::nullopt;
        return *found;
    }();
    const bool signedIn = app_.accounts().contains(id);

    // The constructor gave the icon only the id and the untranslated name. The translated name and
    // the icon path are filled in here, and again on each refresh.
    pluginIcon_->setSpec({.id = id, .name = name, .iconPath = pluginIconPath(m, folder), .size = kIcon});

    PluginCardContent content;
    content.title = name;
    content.subtitle = subtitleOf(m);
    const QString version = versionLabel(m.info.version);
    // A manifest with no version gives an empty label, which would otherwise draw an empty badge.
    if (!version.isEmpty()) content.badges << CardBadge{version, false};
    if (app_.sourceId() == id) content.badges << CardBadge{l.sourceInUse(), true};
    if (hasUpdate) content.badges << CardBadge{l.pluginHasUpdate(), true};
    content.description = s.tr(m.description);
    content.status = statusOf(app_, s);
    const QPointer<QWidget> ctx(this);
    // The button needs both an update and a known origin, because the install dialog is opened
    // with that origin. An update with no origin still shows its badge and status line, but no
    // button.
    if (hasUpdate && origin) content.actions << CardAction{l.actionUpdate(), installAction(ctx, app_, origin)};

    // Members can't be captured by name without going through this. Local copies let the closures
    // outlive the card, and the shared pointer keeps the source alive as long as a closure holds
    // it.
    AppState& app = app_;
    const std::shared_ptr<PluginSource> source = source_;
    // Shared by the Settings button and the menu's settings entry, so both open the same dialog.
    // The manifest and folder are read from the source at the tap.
    const auto openSettings = [ctx, &app, source] {
        if (QWidget* window = windowOf(ctx))
            plugin_settings::showPluginSettings(window, app, source->manifest(), source->dir(), source);
    };
    content.onSettings = openSettings;
    // signedIn is fixed when the content is built, and both the label and the tap handler use that
    // one value. The entry therefore does what its label says, even if the account changes while
    // the menu is open; a change of accounts leads to a new refresh.
    content.menu = [ctx, &app, source, signedIn, openSettings, name, id, folder] {
        const AppLocalizations& l = l10n::L();
        QList<MenuItem> first;
        // A plug-in without sign-in gets no account entry, and its first group starts with the
        // settings.
        if (source->can(QStringLiteral("signIn"))) {
            first << item(QStringLiteral("user"), signedIn ? l.actionSignOut() : l.pluginSignInAccount(),
                          [ctx, &app, source, signedIn] {
                              if (!signedIn) {
                                  async::start(app.signIn(source), kTag);
                              } else if (QWidget* window = windowOf(ctx)) {
                                  // Passes the window as the context rather than the card, so the
                                  // question isn't tied to a card that a refresh may remove.
                                  async::start(signOut(window, &app, source), kTag);
                              }
                          });
        }
        first << item(QStringLiteral("gear"), l.pluginSettingsEllipsis(), openSettings);
        // The disable entry keeps a guarded pointer because switchPlugin() takes one and checks it
        // before it starts.
        const QPointer<AppState> state(&app);
        QList<MenuItem> second{
            item(QStringLiteral("pause"), l.pluginDisable(),
                 [state, id, name] { async::start(switchPlugin(state, id, false, name), kTag); }),
            item(QStringLiteral("folder"), l.sourceShowInFileManager(), [folder] { showInFileManager(folder); }),
            item(QStringLiteral("refresh"), l.pluginReload(), reloadAction(app)),
        };
        QList<MenuItem> third{item(QStringLiteral("trash"), l.pluginUninstallEllipsis(),
                                   uninstallAction(ctx, app, id, name, folder), true)};
        MenuSpec spec;
        spec.groups << first << second << third;
        return spec;
    };
    setContent(std::move(content));
}

// ---- DisabledCard ------------------------------------------------------------

DisabledCard::DisabledCard(AppState& app, QString folder, plugin::PluginManifest manifest, QWidget* parent)
    : PluginCard(new PluginIcon({.id = manifest.info.id, .name = manifest.info.name, .size = kIcon, .dimmed = true}),
                 parent),
      app_(app),
      folder_(std::move(folder)),
      manifest_(std::move(manifest)),
      pluginIcon_(static_cast<PluginIcon*>(icon()))
{
    (new StateBinding(this, app_, kAreas, [this] { refresh(); }))->refreshNow();
}

// The name is translated from the plug-in's folder with pluginTr(), because a switched-off plug-in
// has no running source to ask.
void DisabledCard::_enable()
{
    async::start(
        switchPlugin(QPointer<AppState>(&app_), manifest_.info.id, true, pluginTr(folder_, manifest_.info.name)), kTag);
}

// If the state no longer lists the folder, value() falls back to the manifest already held, so the
// card keeps its last content until it is removed.
void DisabledCard::refresh()
{
    // An update while switched off brings a new manifest for the same folder.
    manifest_ = app_.disabledManifests().value(folder_, manifest_);
    const AppLocalizations& l = l10n::L();
    const plugin::PluginManifest& m = manifest_;
    const QString id = m.info.id;
    const QString name = pluginTr(folder_, m.info.name);
    const auto update = app_.pluginUpdates().constFind(id);
    // Keeps the iterator's check in one place: update is dereferenced below only when hasUpdate is
    // true, because the conditional expression evaluates just the branch it picks.
    const bool hasUpdate = update != app_.pluginUpdates().cend();
    const QMap<QString, QString> origins = AppState::pluginOrigins();

    pluginIcon_->setSpec(
        {.id = id, .name = name, .iconPath = pluginIconPath(m, folder_), .size = kIcon, .dimmed = true});

    PluginCardContent content;
    content.title = name;
    content.dimmed = true;
    content.subtitle = subtitleOf(m);
    const QString version = versionLabel(m.info.version);
    if (!version.isEmpty()) content.badges << CardBadge{version, false};
    content.badges << CardBadge{l.pluginDisabledBadge(), false};
    content.description = pluginTr(folder_, m.description);
    content.status =
        hasUpdate ? CardStatus{std::nullopt, QStringLiteral("download"), l.pluginUpdateAvailable(versionLabel(*update))}
                  : CardStatus{std::nullopt, QStringLiteral("pause"), l.pluginDisabledBadge()};
    const QPointer<QWidget> ctx(this);
    if (hasUpdate && origins.contains(id))
        content.actions << CardAction{l.actionUpdate(), installAction(ctx, app_, origins.value(id))};
    // Added after the optional Update button, so Enable is always the last action on this card.
    content.actions << CardAction{l.actionEnable(), [this] { _enable(); }};

    AppState& app = app_;
    const QString folder = folder_;
    // m is a reference, but capturing it by value copies the whole manifest. The dialog thus gets
    // the manifest of this refresh, even if manifest_ is replaced later. No source is passed, as
    // none is running.
    content.onSettings = [ctx, &app, m, folder] {
        if (QWidget* window = windowOf(ctx)) plugin_settings::showPluginSettings(window, app, m, folder);
    };
    content.menu = [ctx, &app, id, name, folder] {
        const AppLocalizations& l = l10n::L();
        MenuSpec spec;
        spec.groups << QList<MenuItem>{item(QStringLiteral("folder"), l.sourceShowInFileManager(),
                                            [folder] { showInFileManager(folder); })}
                    << QList<MenuItem>{item(QStringLiteral("trash"), l.pluginUninstallEllipsis(),
                                            uninstallAction(ctx, app, id, name, folder), true)};
        return spec;
    };
    setContent(std::move(content));
}

// ---- FailedCard --------------------------------------------------------------

FailedCard::FailedCard(AppState& app, QString folder, QString error, QWidget* parent)
    : PluginCard(new PluginIcon({.id = nameOf(folder), .name = nameOf(folder), .size = kIcon, .dimmed = true}), parent),
      app_(app),
      folder_(std::move(folder)),
      error_(std::move(error))
{
    (new StateBinding(this, app_, kAreas, [this] { refresh(); }))->refreshNow();
}

// cleanPath() drops a trailing slash first, since the file name of a path that ends in one is
// empty: "/plugins/demo/" gives "demo". Being static, it can also be used for the icon before the
// card's members exist.
QString FailedCard::nameOf(const QString& folder) { return QFileInfo(QDir::cleanPath(folder)).fileName(); }

// Works from the folder and the error alone, with no manifest. onSettings stays unset, so this
// card has no Settings button.
void FailedCard::refresh()
{
    // Takes a newer error for the folder if there is one; otherwise the last known error stays on
    // the card.
    error_ = app_.pluginErrors().value(folder_, error_);
    const AppLocalizations& l = l10n::L();
    const QString name = nameOf(folder_);
    PluginCardContent content;
    content.title = name;
    content.dimmed = true;
    content.subtitle = folder_;
    content.badges << CardBadge{l.pluginNotLoadedBadge(), false};
    content.error = error_;
    content.status = {plugin_card_look::failed, QStringLiteral("warning"), l.pluginNotLoadedStatus()};
    content.actions << CardAction{l.actionReload(), reloadAction(app_)};
    const QPointer<QWidget> ctx(this);
    AppState& app = app_;
    const QString folder = folder_;
    content.menu = [ctx, &app, name, folder] {
        const AppLocalizations& l = l10n::L();
        MenuSpec spec;
        // No id: only the folder goes, no data folder and no event.
        spec.groups << QList<MenuItem>{item(QStringLiteral("folder"), l.sourceShowInFileManager(),
                                            [folder] { showInFileManager(folder); })}
                    << QList<MenuItem>{item(QStringLiteral("trash"), l.pluginDeleteEllipsis(),
                                            uninstallAction(ctx, app, QString(), name, folder), true)};
        return spec;
    };
    setContent(std::move(content));
}

// ---- EmptyCard ---------------------------------------------------------------

namespace {

// Vertical gaps of the empty card. contentHeight() and paintEvent() add them up in the same order,
// so a gap added to one must be added to the other.
constexpr double kEmptyIconGap = 12;
constexpr double kEmptyTitleGap = 6;
constexpr double kEmptyButtonGap = 16;
constexpr double kEmptyRadius = 24;

// Used both to measure and to paint, so the height reserved for the line is the height it is drawn
// with.
theme::Tx emptyTitle(const QString& text)
{
    return theme::tx(text, 15, Ts().w(700).c(plugin_card_look::emptyTitle), theme::TxOptions(1, Qt::AlignHCenter));
}

theme::Tx emptyHint(const QString& text)
{
    return theme::tx(text, 13, Ts().w(500).c(plugin_card_look::emptyHint), theme::TxOptions(1, Qt::AlignHCenter));
}

}  // namespace

EmptyCard::EmptyCard(AppState& app, QWidget* parent)
    : QWidget(parent), app_(app), install_(new Btn(QString(), BtnSize::s, BtnKind::secondary, this))
{
    // The tap action is set once, while the label is set in refresh(), because only the label
    // depends on the language.
    install_->setOnTap(installAction(QPointer<QWidget>(this), app_, std::nullopt));
    (new StateBinding(this, app_, StateArea::settings, [this] { refresh(); }))->refreshNow();
}

void EmptyCard::refresh()
{
    install_->setLabel(l10n::L().pluginInstallTitle());
    install_->resize(install_->sizeHint());
    updateGeometry();
    update();
}

// Height of the centred block from the icon's top to the button's bottom. The fixed parts are 24 +
// 12 + 6 + 16 = 58; the two line heights and the button's height come on top.
double EmptyCard::contentHeight() const
{
    const AppLocalizations& l = l10n::L();
    return kIcon + kEmptyIconGap + emptyTitle(l.pluginEmptyTitle()).lineHeight() + kEmptyTitleGap +
           emptyHint(l.pluginEmptyHint()).lineHeight() + kEmptyButtonGap + install_->sizeHint().height();
}

// Rounds the content up before adding the inset above and below, so the last pixel isn't cut: a
// content height of 120.4 gives 121 + 48 = 169.
QSize EmptyCard::sizeHint() const { return {508, int(std::ceil(contentHeight())) + 2 * kInset}; }

void EmptyCard::resizeEvent(QResizeEvent*)
{
    // The button sits at the bottom of the centred block. With a height of 200, content of 130 and
    // a button 32 high, the block starts at 35 and the button at 35 + 130 - 32 = 133.
    const QSize button = install_->sizeHint();
    const double top = (height() - contentHeight()) / 2;
    install_->setGeometry((width() - button.width()) / 2, int(top + contentHeight() - button.height()), button.width(),
                          button.height());
}

void EmptyCard::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    theme::squircle(kEmptyRadius).outline(theme::Side(plugin_card_look::outline)).paint(painter, QRectF(rect()));
    const AppLocalizations& l = l10n::L();
    // Keeps the text width positive on a very narrow card: a width of 40 would give 40 - 48 = -8,
    // and 1 is used instead.
    const double inner = std::max(1, width() - 2 * kInset);
    // The same start as in resizeEvent(), which places the button. The two must agree, or the
    // button moves away from the text above it.
    double y = (height() - contentHeight()) / 2;
    Ico(QStringLiteral("plugin"), kIcon, plugin_card_look::emptyIcon)
        .paint(painter, QPointF((width() - kIcon) / 2.0, y));
    y += kIcon + kEmptyIconGap;
    const theme::Tx title = emptyTitle(l.pluginEmptyTitle());
    title.paint(painter, QRectF(kInset, y, inner, title.lineHeight()));
    y += title.lineHeight() + kEmptyTitleGap;
    const theme::Tx hint = emptyHint(l.pluginEmptyHint());
    hint.paint(painter, QRectF(kInset, y, inner, hint.lineHeight()));
}

}  // namespace plugin_ui
