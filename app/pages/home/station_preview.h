#pragma once

// The tracks a station hero shows before its station is started: one map for
// the whole process, from "<source id>/<station id>" to the station's next
// tracks. Heroes read and write it, so a hero that is built again finds its
// preview at once; nothing clears it.

#include <QHash>
#include <QList>
#include <QString>

#include "state/data.h"

namespace home_sections {

QHash<QString, QList<data::Track>>& _stationPreview();

QString stationKey(const QString& sourceId, const QString& stationId);

}  // namespace home_sections
