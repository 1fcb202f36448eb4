/*
 * Drives the sign-in of a source from start to end or cancel. signIn marks the source as busy,
 * awaits it, stores the account and shows the outcome. Meanwhile a plug-in can ask for something
 * through the installed handler, which goes by askState to _askPlugin and there opens a web
 * sign-in or sets signInPrompt_. signingIn_, signInSerials_ and signInPrompt_ are shared by these
 * steps and have to change together.
 */
#include <QPointer>

#include "core/lifetime.h"
#include "core/system.h"
#include "core/toast.h"
#include "l10n/l10n.h"
#include "plugin/plugin_source.h"
#include "state/app_state.h"

// Signing in to a source, the prompt a plug-in shows while it waits for the
// user, and cancelling. Each attempt takes a new serial of its source; once
// the serial has moved on (a cancel), whatever the attempt still does is
// dropped.

namespace {

const QString kAccount = QStringLiteral("account");

QString promptText(const Json& payload, const char* key)
{
    const Json& value = models::field(payload, key);
    return value.is_null() ? QString() : models::textForm(value);
}

QCoro::Task<Json> askState(QPointer<AppState> state, plugin::PluginSource* asker, QString kind, Json payload)
{
    // The pointer turns null once the state is destroyed; disposed() covers the time before that.
    if (!state || state->disposed()) throw StateError(kind + QStringLiteral(" is not available"));
    // The prompt only needs the source while this ask is served.
    std::shared_ptr<Source> source = asker->weak_from_this().lock();
    // Without a shared owner the source is wrapped in a pointer that owns nothing: it never
    // deletes asker, so asker has to outlive this ask.
    if (!source) source = std::shared_ptr<Source>(std::shared_ptr<Source>(), asker);
    co_return co_await state->_askPlugin(std::move(source), std::move(kind), std::move(payload));
}

}  // namespace

QCoro::Task<void> AppState::signIn(std::shared_ptr<Source> source)
{
    const QString id = source->id();
    // One attempt per source at a time; a second call returns without taking a serial.
    if (signingIn_.contains(id)) co_return;
    signingIn_.insert(id);
    // An unknown source counts as 0, so its first attempt is 1. A cancel makes it 2, and the first
    // attempt no longer matches.
    const qint64 serial = signInSerials_.value(id) + 1;
    signInSerials_.insert(id, serial);
    notifyListeners(StateArea::accounts);

    const lifetime::Guard alive(this, &AppState::disposed);
    // alive is tested first because the serials are a member and must not be read once the state
    // is gone.
    const auto current = [&] { return alive && signInSerials_.value(id) == serial; };
    std::exception_ptr passOn;
    try {
        QCoro::Task<std::optional<Account>> call = source->signIn();
        const std::optional<Account> account = co_await std::move(call);
        if (current()) {
            if (account) {
                accounts_.insert(id, *account);
                _rememberAccount(id, account);
            } else if (source->can(kAccount)) {
                // The source gave no account, so it is fetched separately. account itself stays
                // empty, and the toast below is the general one.
                co_await _refreshAccount(source);
            }
        }
        // Checked again because the refresh above suspends, and a cancel may have come in the
        // meantime.
        if (current()) {
            _scheduleRefresh(kRefreshNow);
            misc::showToast(account ? l10n::L().toastSignedInAs(account->name) : l10n::L().stateSignedIn());
        }
    } catch (const SourceError& error) {
        if (current()) misc::showToast(error.message().isEmpty() ? l10n::L().toastNotSignedIn() : error.message());
    } catch (...) {
        // Held back until endSignIn has run; rethrown at once, it would leave the source marked as
        // signing in and block later attempts.
        passOn = std::current_exception();
    }
    // After a cancel the marks are already cleared, or belong to a newer attempt that this one
    // must not end.
    if (current()) endSignIn(id);
    if (passOn) std::rethrow_exception(passOn);
}

void AppState::endSignIn(const QString& sourceId)
{
    signingIn_.remove(sourceId);
    // A prompt of another source stays up.
    if (signInPrompt_ && signInPrompt_->sourceId == sourceId) signInPrompt_.reset();
    notifyListeners(StateArea::accounts | StateArea::data);
}

void AppState::cancelSignIn()
{
    // The prompt decides which source is cancelled, so its id is copied before the reset. Without
    // a prompt no serial moves.
    const std::optional<QString> id = signInPrompt_ ? std::optional(signInPrompt_->sourceId) : std::nullopt;
    signInPrompt_.reset();
    if (id) {
        // The running call is not stopped; the moved serial makes signIn ignore its result.
        // Removing the mark lets the user start again right away.
        signInSerials_.insert(*id, signInSerials_.value(*id) + 1);
        signingIn_.remove(*id);
    }
    notifyListeners(StateArea::accounts);
}

void AppState::_installAskHandler()
{
    // The state the installed handler serves; gone when that state was destroyed.
    static QPointer<AppState> served;
    std::optional<plugin::PluginAskHandler>& handler = plugin::pluginAskHandler();
    // The handler is shared by the whole process. The first state keeps it while it lives, and a
    // later one takes over after that state was destroyed.
    if (handler && served) return;
    served = this;
    handler = [state = QPointer<AppState>(this)](plugin::PluginSource* asker, QString kind, Json payload) {
        return askState(state, asker, std::move(kind), std::move(payload));
    };
}

QCoro::Task<Json> AppState::_askPlugin(std::shared_ptr<Source> source, QString kind, Json payload)
{
    if (kind == QLatin1String("webSignIn")) co_return co_await sys::webSignIn(std::move(payload));
    if (kind == QLatin1String("signInPrompt")) {
        // The plug-in gets a null answer as soon as the prompt is set; nothing here waits for the
        // user.
        co_await _signInPrompted(std::move(source), std::move(payload));
        co_return Json();
    }
    throw StateError(kind + QStringLiteral(" is not available"));
}

QCoro::Task<void> AppState::_signInPrompted(std::shared_ptr<Source> source, Json payload)
{
    const QString id = source->id();
    // Outside a running sign-in the prompt is dropped, so one arriving late cannot reopen the
    // layer after a cancel. During a sign-in, a further prompt replaces the one shown.
    if (!signingIn_.contains(id)) co_return;
    signInPrompt_ = SignInPrompt{id, source->info().name, promptText(payload, "qr"), promptText(payload, "text")};
    notifyListeners(StateArea::accounts);
}
