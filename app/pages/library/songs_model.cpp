#include "pages/library/songs_model.h"

#include <cmath>

#include "l10n/app_localizations.h"

namespace library {

SongsModel buildSongs(FrozenList<data::Track> tracks, const AppLocalizations& l10n, const QDate& today)
{
    SongsModel model;
    model.tracks = tracks;
    model.l10n = &l10n;
    model.today = today;
    if (!tracks) return model;
    model.sorted = _byAdded(*tracks);
    model.groups = _months(model.sorted, l10n, today);
    model.keys.reserve(model.sorted.size());
    for (const data::Track& track : std::as_const(model.sorted)) {
        model.keys << track.key();
        model.seconds += track.seconds;
    }
    model.entries.reserve(model.sorted.size() + model.groups.size());
    std::optional<int> lastYear;
    for (int g = 0; g < model.groups.size(); ++g) {
        const SongGroup& group = model.groups[g];
        model.entries << SongEntry{g, -1, g == 0};
        for (int r = 0; r < group.month.rows.size(); ++r) model.entries << SongEntry{g, r, false};
        if (group.year && group.year != lastYear && !model.years.contains(QString::number(*group.year)))
            model.years << QString::number(*group.year);
        if (group.year) lastYear = group.year;
    }
    return model;
}

QString SongsModel::labelAt(double fraction) const
{
    if (entries.isEmpty()) return {};
    const int at = std::clamp(int(std::round(std::clamp(fraction, 0.0, 1.0) * double(entries.size() - 1))), 0,
                              int(entries.size()) - 1);
    const SongGroup& group = groups[entries[at].group];
    if (group.year && group.monthNum)
        return QString::number(*group.year) + u'.' + QStringLiteral("%1").arg(*group.monthNum, 2, 10, QLatin1Char('0'));
    return group.month.title;
}

}  // namespace library
