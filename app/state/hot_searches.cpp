#include "state/app_state.h"

// The hot-search words a source offers for the idle search page.

QCoro::Task<QList<HotSearch>> AppState::hotSearches(QString sourceId)
{
    if (!sourceCan(sourceId, QStringLiteral("hotSearches"))) co_return {};
    try {
        QCoro::Task<QList<HotSearch>> load = getData(DataReq<>::hotSearches(sourceId));
        co_return co_await std::move(load);
    } catch (const std::exception&) {
        co_return {};
    }
}
