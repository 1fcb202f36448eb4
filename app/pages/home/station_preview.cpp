/*
 * Gives heroes one shared mutable map, built on first call, and the slash-joined keys into it.
 */
#include "pages/home/station_preview.h"

namespace home_sections {

QHash<QString, QList<data::Track>>& _stationPreview()
{
    static QHash<QString, QList<data::Track>> cache;
    return cache;
}

QString stationKey(const QString& sourceId, const QString& stationId) { return sourceId + u'/' + stationId; }

}  // namespace home_sections
