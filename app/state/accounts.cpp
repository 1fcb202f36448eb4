/*
 * Keeps two records per source: the account it reports now, and the account id saved in the
 * preferences. Refreshing and signing out both wait for the source, check that the store still
 * lives, update both records and then notify the listeners.
 */
#include "core/lifetime.h"
#include "core/toast.h"
#include "l10n/l10n.h"
#include "state/app_state.h"

// The account each source reports, the remembered account ids that keep the
// cached results of different accounts apart, and signing out.

void AppState::_rememberAccount(const QString& sourceId, const std::optional<Account>& account)
{
    const QString id = account ? account->id : QString();
    // A source without an entry reads as an empty id, so "no account" for an unknown source also
    // stops here and writes nothing.
    if (accountIds_.value(sourceId) == id) return;
    if (id.isEmpty())
        accountIds_.remove(sourceId);
    else
        accountIds_.insert(sourceId, id);
    Json map = Json::object();
    for (auto it = accountIds_.cbegin(); it != accountIds_.cend(); ++it) map[json::toStd(it.key())] = json::toStd(*it);
    _savePrefs(Json{{"accountIds", map}});
}

QCoro::Task<void> AppState::_refreshAccount(std::shared_ptr<Source> source)
{
    const lifetime::Guard alive(this, &AppState::disposed);
    const QString id = source->id();
    std::optional<Account> account;
    bool failed = false;
    try {
        QCoro::Task<std::optional<Account>> ask = source->account();
        account = co_await std::move(ask);
    } catch (...) {
        // Only noted here, because C++ allows no co_await inside a catch block and the lifetime
        // check has to come next.
        failed = true;
    }
    co_await alive;
    if (account)
        accounts_.insert(id, *account);
    else
        accounts_.remove(id);
    // A failure forgets the account for this run only: the remembered id stays.
    if (!failed) _rememberAccount(id, account);
    notifyListeners(StateArea::accounts | StateArea::data);
}

QCoro::Task<void> AppState::signOut(std::shared_ptr<Source> source)
{
    const lifetime::Guard alive(this, &AppState::disposed);
    const QString id = source->id();
    try {
        QCoro::Task<void> call = source->signOut();
        co_await std::move(call);
    } catch (const SourceError& error) {
        // A refused sign-out leaves the account and its remembered id as they were. The toast is
        // skipped once the store is disposed.
        if (alive) misc::showToast(error.message().isEmpty() ? l10n::L().toastSignOutFailed() : error.message());
        co_return;
    }
    co_await alive;
    accounts_.remove(id);
    // No account means an empty id, which removes the saved entry.
    _rememberAccount(id, std::nullopt);
    _scheduleRefresh(kRefreshNow);
    notifyListeners(StateArea::accounts | StateArea::data);
}
