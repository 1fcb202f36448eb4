/*
 * Serves a prepared catalogue in pages and records what was asked. raw() logs the call, lets
 * answer() wait or fail, then returns either the fixed answer or a slice of the list that
 * listingOf() names; offsetsOf() reads the same log back by that name.
 */
#include "support/catalogue_plugin.h"

#include <QCoroTimer>
#include <chrono>

#include "core/lenient.h"

namespace {

QString listingOf(const QString& op, const Json& params)
{
    const QString kind = models::_s(models::field(params, "kind"));
    return kind.isEmpty() ? op : op + u':' + kind;
}

}  // namespace

QList<qint64> CataloguePlugin::offsetsOf(const QString& listing) const
{
    QList<qint64> offsets;
    for (const RawCall& call : rawCalls) {
        if (listingOf(call.op, call.params) == listing) offsets << models::_i(models::field(call.params, "offset"));
    }
    return offsets;
}

QCoro::Task<Json> CataloguePlugin::raw(QString op, Json params, bool tag)
{
    rawCalls.append({op, params, tag});
    const QString listing = listingOf(op, params);
    // Awaited even when the catalogue will supply the result, so a held gate and prepared failures
    // apply to it too.
    const Json fixed = co_await answer(op, listing);
    if (answers.contains(op)) co_return fixed;

    const Json all = catalogue.value(listing, Json::array());
    if (op == QLatin1String("playlists")) co_return all;
    // With five items and pageSize 2, offset 4 yields one item and more is false, since 4 + 1
    // reaches 5. An offset past the end yields an empty page.
    const qsizetype offset = models::_i(models::field(params, "offset"));
    Json page = Json::array();
    for (qsizetype i = offset; i < qsizetype(all.size()) && i < offset + pageSize; ++i) page.push_back(all[i]);
    if (op == QLatin1String("savedAlbums")) co_return page;
    const std::string field = listing.contains(u':') ? listing.section(u':', 1).toStdString() : "tracks";
    const bool more = offset + qsizetype(page.size()) < qsizetype(all.size());
    co_return Json{{field, page}, {"more", more}};
}

QCoro::Task<AlbumPage> CataloguePlugin::album(QString id)
{
    calls.append(QStringLiteral("album ") + id);
    mostAlbumsInFlight = std::max(mostAlbumsInFlight, ++albumsInFlight);
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    // Lowered before the failure check, so a failing album does not stay counted as in flight.
    --albumsInFlight;
    if (failingAlbums.contains(id)) throw SourceError(SourceErrorKind::failed, QStringLiteral("album failed"));
    AlbumPage page;
    page.album.id = id;
    page.album.released = releases.value(id);
    co_return page;
}

Json catalogueItems(const QString& prefix, int count)
{
    Json items = Json::array();
    for (int i = 1; i <= count; ++i) {
        const std::string id = (prefix + QString::number(i)).toStdString();
        items.push_back(Json{{"id", id}, {"name", "Item " + id}});
    }
    return items;
}
