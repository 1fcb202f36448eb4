/*
 * Answers source operations from a Catalogue by reducing each call to an operation name and one
 * argument string. The typed calls and raw() build that string, answer() passes it to the base
 * class and then picks between a table entry and respond(), and respond() splits the string again
 * to compute the JSON. The layout of the string is therefore shared: a change in one place has to
 * be made in the others. respond() is const and reads only the catalogue, so operations that would
 * change something, such as "like", leave later answers as they were.
 */
#include "support/fixture_source.h"

#include "core/lenient.h"
#include "support/fixture_pages.h"
#include "support/fixture_texts.h"

using namespace view_fixture;

namespace {

std::string s(const QString& text) { return json::toStd(text); }

// Feeds all three library parts in libraryPage(): these albums, their tracks in this order, and
// the artists who have one of them.
const QStringList kSavedAlbums{QStringLiteral("al-harbour"),     QStringLiteral("al-natsu"),
                               QStringLiteral("al-yuguang"),     QStringLiteral("al-byeol"),
                               QStringLiteral("al-long"),        QStringLiteral("al-echo"),
                               QStringLiteral("al-low-tide"),    QStringLiteral("al-driftwood"),
                               QStringLiteral("al-first-light"), QStringLiteral("al-paper-boats")};
// Sent whole by "playlists", without pages.
const QStringList kLibraryPlaylists{QStringLiteral("pl-daily-mix"), QStringLiteral("pl-night-drive"),
                                    QStringLiteral("pl-liked"),     QStringLiteral("pl-untitled"),
                                    QStringLiteral("pl-citypop"),   QStringLiteral("pl-shinya"),
                                    QStringLiteral("pl-longest"),   QStringLiteral("ch-global")};

// A date in the spring of 2024 that depends only on the place in a list.
std::string addedAt(int index)
{
    // Index 0 gives 2024-05-28, index 27 gives 05-01 and index 28 gives 04-28, so later places are
    // older. Days stay within 1 to 28, which every month has. The month stays valid up to index
    // 139, which is 01-01.
    return s(QStringLiteral("2024-%1-%2T08:00:00Z")
                 .arg(5 - index / 28, 2, 10, QLatin1Char('0'))
                 .arg(28 - index % 28, 2, 10, QLatin1Char('0')));
}

// A negative offset counts as 0 and one past the end gives an empty array. Of 45 items, offset 40
// with size 20 gives the last 5.
Json slice(const Json& all, qint64 offset, int size)
{
    Json page = Json::array();
    for (qint64 i = std::max<qint64>(offset, 0); i < qint64(all.size()) && page.size() < std::size_t(size); ++i)
        page.push_back(all[std::size_t(i)]);
    return page;
}

// Has to clamp the offset just as slice() does, or the two would disagree. With 45 items, offset
// 20 and a page of 20 reach 40, so there are more; offset 40 and a page of 5 reach 45, so there
// are none.
bool hasMore(const Json& all, qint64 offset, const Json& page)
{
    return std::max<qint64>(offset, 0) + qint64(page.size()) < qint64(all.size());
}

// The line break after each name keeps a query from matching across the end of one name and the
// start of the next. Case is not folded here but in searchText().
QString foldedNames(const Json& list)
{
    QString names;
    for (const Json& item : list) names += json::toQString(item.value("name", std::string())) + u'\n';
    return names;
}

// The texts a search looks in: the name, the artists' names, an album's or playlist owner's name.
QString searchText(const Json& item)
{
    QString text = json::toQString(item.value("name", std::string())) + u'\n';
    if (item.contains("artists")) text += foldedNames(item["artists"]);
    if (item.contains("album")) text += json::toQString(item["album"].value("name", std::string()));
    if (item.contains("owner")) text += json::toQString(item.value("owner", std::string()));
    return text.toCaseFolded();
}

// Only builds the error; the caller throws it. The first text may be a phrase: "audio for" reads
// as "No audio for <id> in the fixture".
SourceError notFound(const QString& what, const QString& id)
{
    return SourceError(SourceErrorKind::failed, QStringLiteral("No %1 %2 in the fixture").arg(what, id));
}

}  // namespace

// The base class is initialised before the members, so it reads sourceId before the catalogue is
// moved from.
FixtureSource::FixtureSource(Catalogue catalogue, QString name)
    : FakePluginSource(catalogue.sourceId, allOps()), catalogue_(std::move(catalogue)), name_(std::move(name))
{}

// Adds to the base set the operations this source also offers. Some of them, such as "like",
// "saveAlbum" and "signOut", have no branch in respond() and so give null.
QSet<QString> FixtureSource::allOps()
{
    QSet<QString> ops = defaultOps();
    for (const char* op : {"liked",          "savedAlbums",    "recent",        "playlists",
                           "createPlaylist", "deletePlaylist", "addToPlaylist", "removeFromPlaylist",
                           "station",        "isLiked",        "like",          "dislike",
                           "comments",       "postComment",    "likeComment",   "menuAction",
                           "trackMenu",      "saveAlbum",      "followArtist",  "signIn",
                           "account",        "signOut"})
        ops.insert(QString::fromLatin1(op));
    return ops;
}

SourceInfo FixtureSource::info() const { return SourceInfo{catalogue_.sourceId, name_, QStringLiteral("1.0"), {}, {}}; }

// The query comes last because it may hold spaces: "tracks 20 city pop" is split after two words
// and the rest is the query.
QCoro::Task<SearchResult> FixtureSource::search(QString query, SearchKind kind, qint64 offset)
{
    QCoro::Task<Json> asked =
        answer(QStringLiteral("search"), QStringLiteral("%1 %2 ").arg(searchKindName(kind)).arg(offset) + query);
    co_return SearchResult::fromJson(co_await std::move(asked));
}

// Recorded as, for example, "ar-mira on". The result is dropped, but a failure still reaches the
// caller through the await.
QCoro::Task<void> FixtureSource::followArtist(QString id, bool on)
{
    QCoro::Task<Json> asked =
        answer(QStringLiteral("followArtist"), id + (on ? QStringLiteral(" on") : QStringLiteral(" off")));
    co_await std::move(asked);
}

// With an empty playlist the argument ends in a space, which a test comparing recorded calls has
// to expect. respond() gives the same menu for any argument.
QCoro::Task<TrackMenu> FixtureSource::trackMenu(Track track, QString playlist)
{
    QCoro::Task<Json> asked = answer(QStringLiteral("trackMenu"), track.id + u' ' + playlist);
    co_return TrackMenu::fromJson(co_await std::move(asked));
}

// Notes the call as it came, then flattens the parameters into the argument that respond() expects
// for the operation. Operations without a layout of their own use "id" if there is one and
// otherwise "page", as "browse" needs.
QCoro::Task<Json> FixtureSource::raw(QString op, Json params, bool tag)
{
    rawCalls.append({op, params, tag});
    const auto text = [&params](const char* key) { return models::textForm(models::field(params, key)); };
    const auto offset = [&params] { return QString::number(models::_i(models::field(params, "offset"))); };
    QString argument;
    if (op == QLatin1String("search"))
        argument = models::_s(models::field(params, "kind")) + u' ' + offset() + u' ' +
                   models::_s(models::field(params, "query"));
    else if (op == QLatin1String("library"))
        argument = models::_s(models::field(params, "kind")) + u' ' + offset();
    else if (op == QLatin1String("liked") || op == QLatin1String("savedAlbums"))
        argument = offset();
    else if (op == QLatin1String("comments"))
        argument = models::_s(models::field(params, "id")) + u' ' + offset() + u' ' +
                   models::_s(models::field(params, "sort"));
    else if (op == QLatin1String("station"))
        argument = models::_s(models::field(params, "id")) + u' ' + models::_s(models::field(params, "seed"));
    else if (params.contains("id"))
        argument = text("id");
    else
        argument = models::_s(models::field(params, "page"));
    QCoro::Task<Json> asked = answer(op, argument);
    Json result = co_await std::move(asked);
    // Only a bare array is tagged; an answer that wraps its list in an object, such as "liked",
    // passes unchanged. The check on each item skips plain strings like those among the hot
    // searches, which cannot take a key.
    if (tag && result.is_array()) {
        for (Json& item : result) {
            if (item.is_object()) item["source"] = s(catalogue_.sourceId);
        }
    }
    co_return result;
}

QCoro::Task<Json> FixtureSource::answer(QString op, QString argument)
{
    // Looked up before the base call, since an entry in nextAnswers that the call uses up could no
    // longer be seen after it.
    const bool fixed = answers.contains(op) || !nextAnswers.value(op).isEmpty();
    QCoro::Task<Json> recorded = FakePluginSource::answer(op, argument);
    // Awaited even when the answer is computed here, because the base class does the recording,
    // failing and holding. Its value is then dropped unless the table had an entry.
    Json given = co_await std::move(recorded);
    if (fixed) co_return given;
    co_return respond(op, argument);
}

// Takes the argument apart by spaces, so ids must not contain any. Throws for an unknown album,
// artist, playlist or stream id, and the error passes through answer() to whoever awaits it.
Json FixtureSource::respond(const QString& op, const QString& argument) const
{
    const Catalogue& c = catalogue_;
    const QString first = argument.section(u' ', 0, 0);
    if (op == QLatin1String("home")) return homePage(c);
    if (op == QLatin1String("browse")) return browsePage(c, argument);
    if (op == QLatin1String("search"))
        return searchPage(first, argument.section(u' ', 1, 1).toLongLong(), argument.section(u' ', 2));
    if (op == QLatin1String("library")) return libraryPage(first, argument.section(u' ', 1, 1).toLongLong());
    if (op == QLatin1String("album")) {
        // Checked first because value() would give an empty default for a missing id and hide the
        // mistake.
        if (!c.albumById.contains(argument)) throw notFound(QStringLiteral("album"), argument);
        return Json{{"album", c.albumById.value(argument)}, {"tracks", c.trackList(c.albumTracks.value(argument))}};
    }
    if (op == QLatin1String("artist")) {
        if (!c.artistById.contains(argument)) throw notFound(QStringLiteral("artist"), argument);
        // Joins the tracks of the artist's albums in order and keeps the first ten; related is
        // simply all other artists.
        QStringList top;
        for (const QString& album : c.artistAlbums.value(argument)) top += c.albumTracks.value(album);
        QStringList related = c.artistIds();
        related.removeAll(argument);
        return Json{{"artist", c.artistById.value(argument)},
                    {"tracks", c.trackList(top.mid(0, 10))},
                    {"albums", c.albumList(c.artistAlbums.value(argument))},
                    {"related", c.artistList(related)}};
    }
    if (op == QLatin1String("playlist")) {
        if (!c.playlistById.contains(argument)) throw notFound(QStringLiteral("playlist"), argument);
        return c.playlistById.value(argument);
    }
    if (op == QLatin1String("lyrics")) return view_fixture::lyrics(argument);
    if (op == QLatin1String("stream")) {
        if (!c.streams.contains(argument)) throw notFound(QStringLiteral("audio for"), argument);
        return Json{
            {"url", s(c.streams.value(argument))}, {"type", "wav"}, {"quality", "Lossless"}, {"bitRate", 256000}};
    }
    if (op == QLatin1String("similar")) return c.trackList(similarIds(c, argument));
    if (op == QLatin1String("profile")) return view_fixture::profile(c);
    if (op == QLatin1String("hotSearches")) return view_fixture::hotSearches();
    if (op == QLatin1String("liked")) {
        const Json all = c.trackList(likedIds(c));
        const Json page = slice(all, argument.toLongLong(), kLibraryPage);
        return Json{{"tracks", page}, {"more", hasMore(all, argument.toLongLong(), page)}};
    }
    // Takes the bare list out of the library page, so the caller gets no "more" flag.
    if (op == QLatin1String("savedAlbums"))
        return libraryPage(QStringLiteral("albums"), argument.toLongLong())["albums"];
    if (op == QLatin1String("recent")) return c.trackList(recentIds(c));
    if (op == QLatin1String("playlists")) return c.playlistList(kLibraryPlaylists);
    // Gives the same id for any name and adds nothing to the catalogue.
    if (op == QLatin1String("createPlaylist")) {
        return Json{{"id", "pl-created"}, {"name", s(argument)}, {"owner", "Alex Chen"}, {"mine", true}};
    }
    if (op == QLatin1String("station")) return stationPage(c, first);
    // Maps each id of a comma-separated list to true or false. An empty argument gives an empty
    // object and not null.
    if (op == QLatin1String("isLiked")) {
        const QStringList liked = likedIds(c);
        Json answer = Json::object();
        for (const QString& id : argument.split(u',', Qt::SkipEmptyParts)) answer[s(id)] = liked.contains(id);
        return answer;
    }
    if (op == QLatin1String("comments"))
        return view_fixture::comments(c, first, argument.section(u' ', 1, 1).toLongLong(),
                                      argument.section(u' ', 2, 2));
    if (op == QLatin1String("postComment")) {
        // "<id> <text> <reply to>": the text may hold spaces, the ids do not.
        const qsizetype last = argument.lastIndexOf(u' ');
        // For "tr-1 so good c-2" the first word is 4 long and the last space is at 12, so the text
        // is the 7 characters from 5, "so good", and the reply is "c-2". Without a reply the
        // argument still has to end in a space, or the last word of the text would be taken for
        // the id.
        const QString text = argument.mid(first.size() + 1, last - first.size() - 1);
        return postedComment(c, first, text, argument.mid(last + 1));
    }
    if (op == QLatin1String("trackMenu")) return view_fixture::trackMenu();
    if (op == QLatin1String("menuAction")) {
        if (first == QLatin1String("copy-link")) {
            const QString link = QStringLiteral("https://music.example/track/") + argument.section(u' ', 1, 1);
            return Json{{"copy", s(link)}, {"toast", "Link copied"}};
        }
        return Json{{"toast", "You will hear less of this"}};
    }
    if (op == QLatin1String("signIn") || op == QLatin1String("account")) return view_fixture::account(c);
    // Reached by operations with nothing to give back, such as "followArtist", and by unknown
    // names.
    return nullptr;
}

// The page is stored under the name of the kind. An unknown kind gives no list at all, only "more"
// as false.
Json FixtureSource::searchPage(const QString& kind, qint64 offset, const QString& query) const
{
    const Catalogue& c = catalogue_;
    QList<Json> items;
    int size = 0;
    if (kind == QLatin1String("tracks")) {
        items = c.tracks;
        size = kTrackPage;
    } else if (kind == QLatin1String("albums")) {
        items = c.albums;
        size = kAlbumPage;
    } else if (kind == QLatin1String("artists")) {
        items = c.artists;
        size = kArtistPage;
    } else if (kind == QLatin1String("playlists")) {
        for (const QString& id : c.playlistIds()) items << c.playlistSummary(id);
        size = kPlaylistPage;
    } else {
        return Json{{"more", false}};
    }
    const QString folded = query.toCaseFolded();
    Json matches = Json::array();
    // as_const keeps the loop from detaching the list, which would copy all the items it shares
    // with the catalogue.
    for (const Json& item : std::as_const(items)) {
        // An empty query matches nothing; without the check it would match everything, as every
        // text contains the empty string.
        if (query == QLatin1String("*") || (!folded.isEmpty() && searchText(item).contains(folded)))
            matches.push_back(item);
    }
    const Json page = slice(matches, offset, size);
    Json result{{s(kind), page}, {"more", hasMore(matches, offset, page)}};
    // Counts all matches and not just this page: 25 matching tracks give 25 even at offset 20,
    // where the page holds 5.
    if (kind == QLatin1String("tracks") || kind == QLatin1String("artists")) result["total"] = matches.size();
    return result;
}

// An unknown kind gives an empty list under its own name, unlike searchPage().
Json FixtureSource::libraryPage(const QString& kind, qint64 offset) const
{
    const Catalogue& c = catalogue_;
    Json all = Json::array();
    if (kind == QLatin1String("tracks")) {
        QStringList ids;
        for (const QString& album : kSavedAlbums) ids += c.albumTracks.value(album);
        all = c.trackList(ids);
    } else if (kind == QLatin1String("albums")) {
        all = c.albumList(kSavedAlbums);
        for (Json& album : all) album["saved"] = true;
    } else if (kind == QLatin1String("artists")) {
        QStringList ids;
        for (const QString& artist : c.artistIds()) {
            for (const QString& album : c.artistAlbums.value(artist)) {
                // The second check keeps an artist with several saved albums from being listed
                // more than once.
                if (kSavedAlbums.contains(album) && !ids.contains(artist)) ids << artist;
            }
        }
        all = c.artistList(ids);
    }
    // Dates are set before the page is cut, so they follow the place in the whole list: the first
    // track at offset 20 gets 05-08. Set after the cut, each page would start again at 05-28.
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (kind != QLatin1String("artists")) all[i]["added"] = addedAt(int(i));
    }
    const Json page = slice(all, offset, kLibraryPage);
    return Json{{s(kind), page}, {"more", hasMore(all, offset, page)}};
}
