/*
 * Turns album data into the page's texts and title sizes. The functions keep no state and leave
 * out what is unknown rather than showing a blank for it.
 */
#include "pages/album/album_texts.h"

#include "l10n/app_localizations.h"

namespace album {

namespace {

constexpr double kAlbumLargeTitle = 72;
constexpr double kAlbumSmallTitle = 44;
constexpr qsizetype kAlbumLargeTitleBelow = 10;

}  // namespace

double titleSize(const QString& title)
{
    // The size counts UTF-16 units: nine give 72 and ten give 44, and an emoji stored as a
    // surrogate pair counts as two.
    return title.size() < kAlbumLargeTitleBelow ? kAlbumLargeTitle : kAlbumSmallTitle;
}

double smallTitleSize() { return kAlbumSmallTitle; }

QString kindLine(const AppLocalizations& l10n, qint64 year)
{
    if (year <= 0) return l10n.albumKindAlbum();
    return l10n.albumKindAlbum() + QStringLiteral(" · ") + QString::number(year);
}

qint64 totalMinutes(const QList<data::Track>& tracks)
{
    qint64 seconds = 0;
    // A negative length counts as zero, so it cannot shorten the sum. Rounding happens once after
    // the loop: two tracks of 40 s give (80 + 30) / 60 = 1 minute, not 2.
    for (const data::Track& t : tracks) seconds += std::max<qint64>(0, t.seconds);
    // Whole minutes, a half minute and more rounding up.
    return (seconds + 30) / 60;
}

QString _footer(const AppLocalizations& l10n, const data::Album& album)
{
    QString release;
    if (album.released && album.released->isValid()) {
        const QDate day = album.released->date();
        release = l10n.albumReleasedOn(l10n.dateYearMonthDay(day.year(), day.month(), day.day()));
    } else if (album.year >= 1) {
        release = l10n.albumReleasedIn(album.year);
    }
    QStringList lines;
    if (!release.isEmpty()) lines << release;
    if (!album.copyright.isEmpty()) lines << album.copyright;
    return lines.join(u'\n');
}

}  // namespace album
