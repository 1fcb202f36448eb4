/*
 * Builds everything the songs list reads in one pass over the sorted places: groups, keys, total
 * time, years and the flat list of entries. The tracks are not copied; sorted positions lead back
 * to them through the order. Row offsets are a separate step, which needs the finished entries.
 */
#include "pages/library/songs_model.h"

#include <cmath>

#include "core/step_probe.h"
#include "l10n/app_localizations.h"

namespace library {

SongsModel::~SongsModel()
{
    // Copies of a model share the entries and a moved-from one has none, so neither reports a
    // free.
    if (!entries.isEmpty() && entries.isDetached()) probe::step("songs: free");
}

void placeRows(SongsModel& model, double firstHeading, double heading, double row)
{
    // One offset more than entries. With heights 30, 50 and 40, a heading, two songs, a heading
    // and a song give 0, 30, 70, 110, 160, 200.
    std::vector<double> offsets;
    offsets.reserve(size_t(model.entries.size()) + 1);
    double y = 0;
    for (const SongEntry& entry : std::as_const(model.entries)) {
        offsets.push_back(y);
        y += !entry.heading() ? row : entry.first ? firstHeading : heading;
    }
    offsets.push_back(y);
    model.offsets = std::make_shared<const std::vector<double>>(std::move(offsets));
}

SongsModel buildSongs(FrozenList<data::Track> tracks, const AppLocalizations& l10n, const QDate& today)
{
    SongsModel model;
    model.tracks = tracks;
    model.l10n = &l10n;
    model.today = today;
    if (!tracks) return model;
    // The tracks stay where they are: only their places are sorted.
    model.order = _byAddedOrder(*tracks);
    model.groups = _months(*tracks, model.order, l10n, today);
    model.keys.reserve(qsizetype(model.order.size()));
    for (const qsizetype at : model.order) {
        const data::Track& track = (*tracks)[at];
        model.keys << track.key();
        model.seconds += track.seconds;
    }
    model.entries.reserve(qsizetype(model.order.size()) + model.groups.size());
    std::optional<int> lastYear;
    for (int g = 0; g < model.groups.size(); ++g) {
        const SongGroup& group = model.groups[g];
        model.entries << SongEntry{g, -1, g == 0};
        for (int r = 0; r < group.month.rows.size(); ++r) model.entries << SongEntry{g, r, false};
        // A year's further months are skipped through lastYear, and undated groups add no year.
        if (group.year && group.year != lastYear && !model.years.contains(QString::number(*group.year)))
            model.years << QString::number(*group.year);
        if (group.year) lastYear = group.year;
    }
    return model;
}

QList<data::Track> SongsModel::sorted() const
{
    QList<data::Track> list;
    list.reserve(qsizetype(order.size()));
    for (const qsizetype at : order) list << (*tracks)[at];
    return list;
}

QString SongsModel::labelAt(double fraction) const
{
    if (entries.isEmpty()) return {};
    // With 11 entries, fraction 0.26 gives 2.6 and so entry 3; heading or song, its group supplies
    // the label.
    const int at = std::clamp(int(std::round(std::clamp(fraction, 0.0, 1.0) * double(entries.size() - 1))), 0,
                              int(entries.size()) - 1);
    const SongGroup& group = groups[entries[at].group];
    if (group.year && group.monthNum)
        return QString::number(*group.year) + u'.' + QStringLiteral("%1").arg(*group.monthNum, 2, 10, QLatin1Char('0'));
    return group.month.title;
}

}  // namespace library
