/*
 * Builds the fixed JSON answers for the home, browse, profile, hot search, track menu and station
 * views out of a Catalogue and literal tables. Ids written here are looked up in the catalogue, so
 * renaming one there means renaming it here. Where a page needs variety instead of a chosen list,
 * stableHash() turns its text into a starting place, which keeps the answer equal between runs.
 * The builders keep no state and take the catalogue as const, so they can be called in any order.
 * homeLayout() is written by hand and has to be edited together with homePage().
 */
#include "support/fixture_pages.h"

namespace view_fixture {

namespace {

std::string s(const QString& text) { return json::toStd(text); }

QStringList ids(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* id : list) out << QString::fromUtf8(id);
    return out;
}

// Leaves the subtitle key out when the text is empty, so a view finds it missing and not blank.
// The pointer is read unchecked, so pass "" and not null. An empty title is still written.
Json section(const char* title, const char* style, const char* subtitle = "")
{
    Json section{{"title", title}, {"style", style}};
    if (*subtitle) section["subtitle"] = subtitle;
    return section;
}

// A number of the page text that is the same on every run (qHash is seeded per process).
uint stableHash(const QString& text)
{
    // FNV-1a with its 32-bit start value and prime, fed one UTF-16 unit at a time and not one
    // byte. The product wraps modulo 2^32, which is well defined for unsigned numbers. Changing
    // any of this moves the picks of browsePage() and similarIds().
    uint h = 2166136261u;
    for (const QChar unit : text) h = (h ^ unit.unicode()) * 16777619u;
    return h;
}

// The cards differ in what can be played: a station id, a list of tracks, or a playlist id
// together with tracks. The last one has none of these, so a view meets a card with nothing to
// play.
Json modes(const Catalogue& c)
{
    Json list = Json::array();
    list.push_back(Json{{"title", "Daily Radio"},
                        {"subtitle", "Songs picked for this morning"},
                        {"note", "STATION"},
                        {"station", s(kDailyStation)}});
    list.push_back(Json{{"title", "Fresh Finds"},
                        {"subtitle", "New songs from artists you follow"},
                        {"note", "MIX"},
                        {"tracks", c.trackList(ids({"tr-harbour-1", "tr-natsu-1", "tr-byeol-1", "tr-yuguang-2",
                                                    "tr-low-tide-7", "tr-paper-boats-1"}))}});
    list.push_back(Json{{"title", "星の放送局"},
                        {"subtitle", "夜に聴きたい曲"},
                        {"note", "STATION"},
                        {"imageUrl", c.albumById.value(QStringLiteral("al-natsu"))["imageUrl"]},
                        {"station", s(kStarStation)}});
    const Json citypop = c.playlistById.value(QStringLiteral("pl-citypop"));
    // Reads entries 0 to 2 without checking the size, so pl-citypop needs at least three tracks.
    Json firstThree = Json::array();
    for (int i = 0; i < 3; ++i) firstThree.push_back(citypop["tracks"][i]);
    list.push_back(Json{{"title", citypop["name"]},
                        {"subtitle", citypop["owner"]},
                        {"note", "PLAYLIST"},
                        {"tracks", firstThree},
                        {"playlist", citypop["id"]}});
    list.push_back(Json{{"title", "Quiet Hours"},
                        {"subtitle", "Nothing to play yet"},
                        {"note", "MIX"},
                        {"imageUrl", s(c.images.value(QStringLiteral("mode")))}});
    return list;
}

// Copies the whole catalogue entries, the same ones modes() and likedIds() read tracks from. An
// unknown id does not fail here: it adds a null to the list.
Json fullPlaylists(const Catalogue& c, const QStringList& list)
{
    Json out = Json::array();
    for (const QString& id : list) out.push_back(c.playlistById.value(id));
    return out;
}

QStringList trendingIds(const Catalogue& c)
{
    // tr-long-3 goes in sixth unless the picks hold it already, and inserting at index 5 needs
    // five picks or more. homeLayout() counts 15 songs, so a change to the picks has to keep that
    // number.
    QStringList list = c.pick(4, 6, 14);
    if (!list.contains(QStringLiteral("tr-long-3"))) list.insert(5, QStringLiteral("tr-long-3"));
    return list.mid(0, 15);
}

// A label and the key that browsePage() gets when the row is chosen. A colon in the key parts a
// family from its member, as in "genre:pop".
struct ChoiceRow {
    const char* title;
    const char* page;
};

// The first row is the page for an empty request, so its place matters. A bare key such as "genre"
// also stays selected for "genre:pop", while "rank:7" and "lang:zh" match only themselves.
const ChoiceRow kTabs[] = {
    {"Recommended", "rec"}, {"Genres", "genre"}, {"Charts", "rank:7"},
    {"Moods", "mood"},      {"华语", "lang:zh"}, {"日本語", "lang:ja"},
    {"한국어", "lang:ko"},  {"Decades", "era"},  {"Instrumental & Soundtracks for Deep Focus", "focus"},
};
// "All" shares the key "rec" with the first tab, so both are selected together.
const ChoiceRow kGenres[] = {{"All", "rec"},
                             {"Pop", "genre:pop"},
                             {"Rock", "genre:rock"},
                             {"Jazz", "genre:jazz"},
                             {"City Pop", "genre:citypop"},
                             {"国风", "genre:guofeng"},
                             {"K-Indie", "genre:kindie"}};
const ChoiceRow kSorts[] = {{"Newest", "sort:new"}, {"Hottest", "sort:hot"}};
const ChoiceRow kEras[] = {{"80s", "era:80"}, {"90s", "era:90"}, {"00s", "era:00"}, {"10s", "era:10"}};
// "lang:en" has no tab, unlike the other three: choosing it leaves all tabs unselected and the
// page title empty.
const ChoiceRow kLanguages[] = {
    {"中文", "lang:zh"}, {"日本語", "lang:ja"}, {"한국어", "lang:ko"}, {"English", "lang:en"}};

// Writes the selected key only when it is true; a reader has to take its absence as false.
Json choice(const ChoiceRow& row, bool selected)
{
    Json choice{{"title", row.title}, {"page", row.page}};
    if (selected) choice["selected"] = true;
    return choice;
}

// N comes from the array, so rows can be added without touching a count. The whole key is
// compared, without the family match of the tabs: "genre:pop" selects Pop, plain "genre" selects
// nothing in that row.
template <std::size_t N>
Json choices(const ChoiceRow (&rows)[N], const QString& page)
{
    Json list = Json::array();
    for (const ChoiceRow& row : rows) list.push_back(choice(row, page == QLatin1String(row.page)));
    return list;
}

}  // namespace

// push_back() copies each section, so its arrays have to be filled before it is added; a later
// change to the local would not reach the page.
Json homePage(const Catalogue& c)
{
    Json sections = Json::array();
    Json start = section("Start listening", "modes");
    start["modes"] = modes(c);
    sections.push_back(start);

    Json releases = section("New releases", "shelf", "This week");
    releases["albums"] = c.albumList(c.albumIds().mid(0, 12));
    sections.push_back(releases);

    // Holds 4 playlists, 2 albums, 3 tracks and 3 artists, yet homeLayout() lists it as 9, so that
    // number is not the plain sum of the arrays.
    Json forYou = section("Made for you", "shelf");
    forYou["playlists"] = c.playlistList(ids({"pl-daily-mix", "pl-night-drive", "pl-citypop", "pl-shinya"}));
    forYou["albums"] = c.albumList(ids({"al-natsu", "al-byeol"}));
    forYou["tracks"] = c.trackList(ids({"tr-harbour-2", "tr-yuguang-1", "tr-long-2"}));
    forYou["artists"] = c.artistList(ids({"ar-mira", "ar-jingyi", "ar-echo"}));
    sections.push_back(forYou);

    Json trending = section("Trending songs", "songs", "Across every genre");
    trending["tracks"] = c.trackList(trendingIds(c));
    sections.push_back(trending);

    Json charts = section("Charts", "charts", "Updated daily");
    charts["playlists"] = fullPlaylists(c, ids({"ch-global", "ch-hot", "ch-viral", "ch-kindie", "ch-new"}));
    sections.push_back(charts);

    Json moods = section("Browse by mood", "grid");
    moods["playlists"] = c.playlistList(ids({"pl-saebyeok", "pl-longest", "pl-untitled", "pl-liked"}));
    moods["albums"] = c.albumList(ids({"al-driftwood", "al-static-bloom"}));
    moods["artists"] = c.artistList(ids({"ar-haneul", "ar-long"}));
    sections.push_back(moods);

    Json artists = section("", "grid");
    artists["artists"] = c.artistList(ids({"ar-minato", "ar-tides", "ar-kasa", "ar-orbit", "ar-lumen", "ar-long"}));
    sections.push_back(artists);

    Json more = section("More to explore", "list");
    more["tracks"] = c.trackList(ids({"tr-first-light-6", "tr-echo-2", "tr-driftwood-3", "tr-byeol-4"}));
    more["albums"] = c.albumList(ids({"al-first-light", "al-echo", "al-paper-boats"}));
    more["playlists"] = c.playlistList(ids({"pl-shinya", "pl-untitled"}));
    more["artists"] = c.artistList(ids({"ar-kasa", "ar-echo"}));
    sections.push_back(more);

    // A title without any entry arrays. Neither this section nor the "list" one before it has an
    // entry in homeLayout().
    sections.push_back(section("Coming soon", "shelf"));
    return Json{{"sections", sections}};
}

// The number after each style has to follow the lists in homePage(). The titled mood grid, for
// example, is "grid+:8" from 4 playlists, 2 albums and 2 artists, and the untitled one is "grid:6"
// from its 6 artists.
QStringList homeLayout()
{
    return {QStringLiteral("modes:5"),  QStringLiteral("shelf:12"), QStringLiteral("shelf:9"),
            QStringLiteral("songs:15"), QStringLiteral("charts:5"), QStringLiteral("grid+:8"),
            QStringLiteral("grid:6")};
}

Json browsePage(const Catalogue& c, const QString& requested)
{
    const QString page = requested.isEmpty() ? QString::fromUtf8(kTabs[0].page) : requested;
    // For "era:80" the family is "era", which selects the Decades tab and makes its label the
    // title. For "sort:new" no tab matches, so the title stays empty. A key without a colon is its
    // own family.
    const QString family = page.section(u':', 0, 0);
    Json tabs = Json::array();
    QString title;
    for (const ChoiceRow& row : kTabs) {
        const bool selected = page == QLatin1String(row.page) || family == QLatin1String(row.page);
        if (selected && title.isEmpty()) title = QString::fromUtf8(row.title);
        tabs.push_back(choice(row, selected));
    }
    Json more{{"title", "More"}, {"page", "more"}};
    more["groups"] = Json::array({Json{{"title", "Era"}, {"options", choices(kEras, page)}},
                                  Json{{"title", "Language"}, {"options", choices(kLanguages, page)}}});
    const Json filters =
        Json::array({choices(kGenres, page), Json::array(), choices(kSorts, page), Json::array({more})});

    Json sections = Json::array();
    if (page == QLatin1String("rec")) {
        Json picks = section("Editor's picks", "shelf");
        picks["playlists"] = c.playlistList(c.playlistIds().mid(0, 8));
        Json popular = section("Popular now", "songs");
        popular["tracks"] = c.trackList(c.pick(7, 8, 12));
        Json follow = section("Artists to follow", "grid");
        follow["artists"] = c.artistList(c.artistIds().mid(0, 6));
        sections = Json::array({picks, popular, follow});
    } else if (family == QLatin1String("rank")) {
        Json top = section("Top charts", "charts");
        top["playlists"] = fullPlaylists(c, ids({"ch-global", "ch-hot", "ch-viral", "ch-kindie"}));
        Json all = section("All charts", "grid");
        all["playlists"] = c.playlistList(ids({"ch-global", "ch-hot", "ch-viral", "ch-kindie", "ch-new"}));
        sections = Json::array({top, all});
    } else if (page != QLatin1String("focus")) {
        const uint seed = stableHash(page);
        const QStringList albums = c.albumIds();
        QStringList shelfIds;
        // Steps through the albums by threes from a place given by the page key. With 12 albums
        // the steps come round after four, so the ten picks would hold repeats; these are removed
        // below and the shelf may be shorter than ten. The catalogue needs at least one album, or
        // the remainder divides by zero.
        for (int i = 0; i < 10; ++i) shelfIds << albums.at(int((seed + uint(i) * 3) % uint(albums.size())));
        shelfIds.removeDuplicates();
        // Pages without a tab are named by their key, giving for example "sort:new picks".
        const QString name = title.isEmpty() ? page : title;
        Json shelf{{"title", s(name + QStringLiteral(" picks"))}, {"style", "shelf"}};
        shelf["albums"] = c.albumList(shelfIds);
        Json songs{{"title", s(name + QStringLiteral(" songs"))}, {"style", "songs"}};
        songs["tracks"] = c.trackList(c.pick(int(seed % uint(c.tracks.size())), 5, 12));
        sections = Json::array({shelf, songs});
    }
    return Json{{"title", s(title)}, {"sections", sections}, {"tabs", tabs}, {"filters", filters}};
}

Json account(const Catalogue& c)
{
    return Json{{"id", "u-alex"}, {"name", "Alex Chen"}, {"imageUrl", s(c.images.value(QStringLiteral("avatar")))}};
}

Json profile(const Catalogue& c)
{
    Json topArtists = Json::array();
    const QStringList artists = ids({"ar-mira", "ar-minato", "ar-tides", "ar-jingyi", "ar-haneul", "ar-long"});
    // Plays fall as 2400, 1200, 800, 600, 480 and 400.
    for (int i = 0; i < artists.size(); ++i)
        topArtists.push_back(Json{{"artist", c.artistById.value(artists.at(i))}, {"plays", 2400 / (i + 1)}});
    Json topTracks = Json::array();
    const QStringList tracks = c.pick(0, 3, 12);
    for (int i = 0; i < tracks.size(); ++i) {
        Json entry = c.trackById.value(tracks.at(i));
        // Falls by 13 a place, from 180 to 37 at the twelfth track. A list of more than 14 would
        // go below zero. The entry is a copy, so the catalogue's track gets no plays.
        entry["plays"] = 180 - i * 13;
        topTracks.push_back(entry);
    }
    const QStringList playlists = ids({"pl-daily-mix", "pl-night-drive", "pl-liked", "pl-citypop", "pl-shinya",
                                       "pl-saebyeok", "pl-longest", "pl-untitled", "ch-global"});
    return Json{
        {"name", "Alex Chen"},
        {"imageUrl", s(c.images.value(QStringLiteral("avatar")))},
        {"signature", "Collecting quiet songs since 2009. 音楽は毎日の薬。"},
        {"badges", Json::array({"VIP", "Early listener", "Lv. 8"})},
        {"facts",
         Json::array({Json{{"label", "Joined"}, {"value", "2019-03-02"}}, Json{{"label", "Region"}, {"value", "東京"}},
                      Json{{"label", "Listens to"}, {"value", "City pop, ambient, 인디"}}})},
        {"stats",
         Json::array({Json{{"label", "Plays"}, {"value", 12834}},
                      Json{{"label", "Listening time"}, {"unit", "h"}, {"value", 912}},
                      Json{{"label", "Artists"}, {"value", 318}}, Json{{"label", "Following"}, {"value", 42}}})},
        {"topArtists", topArtists},
        {"topTracks", Json{{"title", "Most played this month"}, {"tracks", topTracks}}},
        {"playlists", c.playlistList(playlists)},
    };
}

// Mixes plain strings with objects of a word and a hint, so a reader has to accept both forms.
Json hotSearches()
{
    return Json::array({Json{{"word", "Harbour Lights"}, {"hint", "New album"}},
                        Json{{"word", "星野みなと"}, {"hint", "Trending"}}, "陈静怡",
                        Json{{"word", "이하늘"}, {"hint", "EP out now"}}, "city pop", "Late night drive",
                        Json{{"word", "Symphony No. 4 in E-flat Major \"The Northern Coast\""}, {"hint", "Classical"}},
                        "The Quiet Tides", "月光", "Paper Boats"});
}

// The item ids come back as the first word of a "menuAction" call, where FixtureSource::respond()
// tells "copy-link" from the rest.
Json trackMenu()
{
    return Json{
        {"items",
         Json::array(
             {Json{{"id", "copy-link"}, {"title", "Copy link"}, {"icon", "link"}},
              Json{{"id", "not-interested"}, {"title", "Not interested"}, {"icon", "thumbs-down"}, {"danger", true}}})},
        {"hide", Json::array()}};
}

// A known station gives the same tracks on each call and always says there are more, so it never
// runs out.
Json stationPage(const Catalogue& c, const QString& stationId)
{
    if (stationId == kDailyStation) {
        return Json{{"tracks", c.trackList(ids({"tr-harbour-1", "tr-harbour-2", "tr-natsu-1", "tr-harbour-3",
                                                "tr-low-tide-2", "tr-paper-boats-1"}))},
                    {"more", true}};
    }
    if (stationId == kStarStation)
        return Json{{"tracks", c.trackList(c.albumTracks.value(QStringLiteral("al-natsu")))}, {"more", true}};
    return Json{{"tracks", Json::array()}, {"more", false}};
}

QStringList likedIds(const Catalogue& c)
{
    QStringList liked;
    // The copy has to outlive the loop. Looping over value(...)["tracks"] directly would, before
    // C++23, walk through an object that is already destroyed.
    const Json playlist = c.playlistById.value(QStringLiteral("pl-liked"));
    for (const Json& track : playlist["tracks"]) liked << json::toQString(track["id"]);
    return liked;
}

QStringList recentIds(const Catalogue& c) { return c.pick(0, 9, 10); }

// The same track id gives the same list each time. The track itself is taken out before the cut to
// eight, so a ninth pick can fill its place. The catalogue needs at least one track for the
// remainder.
QStringList similarIds(const Catalogue& c, const QString& trackId)
{
    QStringList list = c.pick(int(stableHash(trackId) % uint(c.tracks.size())), 5, 9);
    list.removeAll(trackId);
    return list.mid(0, 8);
}

}  // namespace view_fixture
