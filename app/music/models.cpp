#include "music/models.h"

#include <algorithm>

#include "music/field_table.h"

namespace {

using models::_b;
using models::_d;
using models::_i;
using models::_list;
using models::_map;
using models::_s;
using models::field;
using models::member;

// ---- Artist, Album, Track --------------------------------------------------

constexpr models::FieldTable kArtistFields{
    member("id", &Artist::id),
    member("name", &Artist::name),
    member("imageUrl", &Artist::imageUrl),
    member("following", &Artist::following),
};

constexpr models::FieldTable kAlbumFields{
    member("id", &Album::id),
    member("name", &Album::name),
    member("imageUrl", &Album::imageUrl),
    member("artists", &Album::artists),
    member("released", &Album::released),
    member("saved", &Album::saved),
    member("added", &Album::added),
    member("kind", &Album::kind),
    member("trackCount", &Album::trackCount),
    member("copyright", &Album::copyright),
};

// An empty album is written as {} and kept.
constexpr models::FieldTable kTrackFields{
    member("id", &Track::id),
    member("source", &Track::source),
    member("name", &Track::name),
    member("artists", &Track::artists),
    member("album", &Track::album),
    member("duration", &Track::duration),
    member("url", &Track::url),
    member("unavailable", &Track::unavailable),
    member("showId", &Track::showId),
    member("description", &Track::description),
    member("published", &Track::published),
    member("added", &Track::added),
};

// "20010203" or "20010203T...": a compact calendar date.
bool startsWithCompactDate(const QString& text)
{
    if (text.size() < 8 || (text.size() > 8 && text[8] != u'T')) return false;
    return std::all_of(text.cbegin(), text.cbegin() + 8, [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

Artist Artist::fromJson(const Json& map) { return kArtistFields.read(map); }

Json Artist::toJson() const { return kArtistFields.write(*this); }

Album Album::fromJson(const Json& map) { return kAlbumFields.read(map); }

Json Album::toJson() const { return kAlbumFields.write(*this); }

std::optional<qint64> Album::year() const
{
    if (startsWithCompactDate(released)) return released.left(4).toLongLong();
    return models::integerFromText(released.section(u'-', 0, 0));
}

Track Track::fromJson(const Json& map) { return kTrackFields.read(map); }

Json Track::toJson() const { return kTrackFields.write(*this); }

QString Track::key() const { return source + u':' + id; }

QString Track::artistNames() const
{
    QStringList names;
    names.reserve(artists.size());
    for (const auto& artist : artists) names.append(artist.name);
    return names.join(QStringLiteral(", "));
}

Track Track::withSource(const QString& sourceId) const
{
    if (source == sourceId) return *this;
    Track copy = *this;
    copy.source = sourceId;
    return copy;
}

// ---- Collections -------------------------------------------------------------

Playlist Playlist::fromJson(const Json& map)
{
    Playlist p;
    p.id = _s(field(map, "id"));
    p.name = _s(field(map, "name"));
    p.imageUrl = _s(field(map, "imageUrl"));
    p.description = _s(field(map, "description"));
    p.owner = _s(field(map, "owner"));
    p.plays = _i(field(map, "plays"));
    p.subtitle = _s(field(map, "subtitle"));
    p.trackCount = _i(field(map, "trackCount"));
    p.mine = _b(field(map, "mine"));
    p.fixed = _b(field(map, "fixed"));
    p.tracks = _list<Track>(field(map, "tracks"));
    return p;
}

AlbumPage AlbumPage::fromJson(const Json& map)
{
    return {Album::fromJson(_map(field(map, "album"))), _list<Track>(field(map, "tracks"))};
}

ArtistPage ArtistPage::fromJson(const Json& map)
{
    return {Artist::fromJson(_map(field(map, "artist"))), _list<Track>(field(map, "tracks")),
            _list<Album>(field(map, "albums")), _list<Artist>(field(map, "related"))};
}

Account Account::fromJson(const Json& map)
{
    return {_s(field(map, "id")), _s(field(map, "name")), _s(field(map, "imageUrl"))};
}

SearchResult SearchResult::fromJson(const Json& map)
{
    SearchResult r;
    r.tracks = _list<Track>(field(map, "tracks"));
    r.albums = _list<Album>(field(map, "albums"));
    r.artists = _list<Artist>(field(map, "artists"));
    r.playlists = _list<Playlist>(field(map, "playlists"));
    r.more = _b(field(map, "more"));
    r.total = _i(field(map, "total"));
    return r;
}

TrackPage TrackPage::fromJson(const Json& map) { return {_list<Track>(field(map, "tracks")), _b(field(map, "more"))}; }

// ---- Profile -------------------------------------------------------------------

ProfileStat ProfileStat::fromJson(const Json& map)
{
    return {_s(field(map, "label")), _s(field(map, "unit")), _i(field(map, "value")), _s(field(map, "link"))};
}

Profile Profile::fromJson(const Json& map)
{
    Profile p;
    p.name = _s(field(map, "name"));
    p.imageUrl = _s(field(map, "imageUrl"));
    p.signature = _s(field(map, "signature"));
    const Json& badges = field(map, "badges");
    if (badges.is_array()) {
        for (const auto& badge : badges) {
            const QString text = models::textForm(badge);
            if (!text.isEmpty()) p.badges.append(text);
        }
    }
    const Json& facts = field(map, "facts");
    if (facts.is_array()) {
        for (const auto& fact : facts) {
            if (fact.is_object()) p.facts.append({_s(field(fact, "label")), _s(field(fact, "value"))});
        }
    }
    p.stats = _list<ProfileStat>(field(map, "stats"));
    const Json& topArtists = field(map, "topArtists");
    if (topArtists.is_array()) {
        for (const auto& entry : topArtists) {
            if (entry.is_object())
                p.topArtists.append({Artist::fromJson(_map(field(entry, "artist"))), _i(field(entry, "plays"))});
        }
    }
    const Json& topTracks = field(map, "topTracks");
    if (topTracks.is_object()) {
        p.topTracksTitle = _s(field(topTracks, "title"));
        const Json& tracks = field(topTracks, "tracks");
        if (tracks.is_array()) {
            for (const auto& entry : tracks) {
                if (entry.is_object()) p.topTracks.append({_i(field(entry, "plays")), Track::fromJson(entry)});
            }
        }
    }
    p.playlists = _list<Playlist>(field(map, "playlists"));
    return p;
}

// ---- Comments --------------------------------------------------------------------

CommentQuote CommentQuote::fromJson(const Json& map)
{
    const Json& userName = field(_map(field(map, "user")), "name");
    return {_s(userName.is_null() ? field(map, "userName") : userName), _s(field(map, "text"))};
}

Comment Comment::fromJson(const Json& map)
{
    Comment c;
    const Json& user = _map(field(map, "user"));
    c.id = _s(field(map, "id"));
    c.text = _s(field(map, "text"));
    c.userId = _s(field(user, "id"));
    c.userName = _s(field(user, "name"));
    c.userImageUrl = _s(field(user, "imageUrl"));
    c.time = _i(field(map, "time"));
    c.likes = _i(field(map, "likes"));
    c.liked = _b(field(map, "liked"));
    const Json& replyTo = field(map, "replyTo");
    if (replyTo.is_object()) c.replyTo = CommentQuote::fromJson(replyTo);
    return c;
}

Comment Comment::copyWith(bool liked, qint64 likes) const
{
    Comment copy = *this;
    copy.liked = liked;
    copy.likes = likes;
    return copy;
}

CommentPage CommentPage::fromJson(const Json& map)
{
    return {_list<Comment>(field(map, "comments")), _i(field(map, "total")), _b(field(map, "more"))};
}

// ---- Browse pages ----------------------------------------------------------------

Choice Choice::fromJson(const Json& map)
{
    Choice c;
    c.title = _s(field(map, "title"));
    c.page = _s(field(map, "page"));
    c.selected = _b(field(map, "selected"));
    c.groups = _list<ChoiceGroup>(field(map, "groups"));
    return c;
}

bool Choice::operator==(const Choice&) const = default;

ChoiceGroup ChoiceGroup::fromJson(const Json& map)
{
    return {_s(field(map, "title")), _list<Choice>(field(map, "options"))};
}

Mode Mode::fromJson(const Json& map)
{
    Mode m;
    m.title = _s(field(map, "title"));
    m.subtitle = _s(field(map, "subtitle"));
    m.note = _s(field(map, "note"));
    m.imageUrl = _s(field(map, "imageUrl"));
    m.tracks = _list<Track>(field(map, "tracks"));
    m.playlist = _s(field(map, "playlist"));
    m.station = _s(field(map, "station"));
    return m;
}

Section Section::fromJson(const Json& map)
{
    Section s;
    s.title = _s(field(map, "title"));
    s.style = _s(field(map, "style"));
    s.modes = _list<Mode>(field(map, "modes"));
    s.tracks = _list<Track>(field(map, "tracks"));
    s.albums = _list<Album>(field(map, "albums"));
    s.artists = _list<Artist>(field(map, "artists"));
    s.playlists = _list<Playlist>(field(map, "playlists"));
    s.subtitle = _s(field(map, "subtitle"));
    return s;
}

Browse Browse::fromJson(const Json& map)
{
    Browse b;
    b.title = _s(field(map, "title"));
    b.sections = _list<Section>(field(map, "sections"));
    b.tabs = _list<Choice>(field(map, "tabs"));
    const Json& filters = field(map, "filters");
    if (filters.is_array()) {
        for (const auto& row : filters) {
            if (row.is_array()) b.filters.append(_list<Choice>(row));
        }
    }
    return b;
}

// ---- Playback --------------------------------------------------------------------

AudioStream AudioStream::fromJson(const Json& map)
{
    AudioStream s;
    s.url = _s(field(map, "url"));
    s.type = _s(field(map, "type"));
    s.quality = _s(field(map, "quality"));
    s.bitRate = _i(field(map, "bitRate"));
    s.peak = _d(field(map, "peak"));
    s.gain = _d(field(map, "gain"));
    const Json& headers = field(map, "headers");
    if (headers.is_object()) {
        for (auto it = headers.begin(); it != headers.end(); ++it)
            s.headers.insert(json::toQString(it.key()), models::textForm(it.value()));
    }
    return s;
}

LyricWord LyricWord::fromJson(const Json& map)
{
    return {_i(field(map, "start")), _i(field(map, "end")), _s(field(map, "text"))};
}

LyricLine LyricLine::fromJson(const Json& map)
{
    LyricLine l;
    l.start = _i(field(map, "start"));
    l.words = _list<LyricWord>(field(map, "words"));
    l.text = _s(field(map, "text"));
    if (l.text.isEmpty()) {
        for (const auto& word : l.words) l.text += word.text;
    }
    l.translation = _s(field(map, "translation"));
    return l;
}

Lyrics Lyrics::fromJson(const Json& map)
{
    return {_s(field(map, "lrc")), _s(field(map, "translation")), _list<LyricLine>(field(map, "lines"))};
}

// ---- Source descriptions -----------------------------------------------------------

SettingOption SettingOption::fromJson(const Json& map) { return {_s(field(map, "value")), _s(field(map, "label"))}; }

Setting Setting::fromJson(const Json& map)
{
    Setting s;
    s.key = _s(field(map, "key"));
    s.label = _s(field(map, "label"));
    s.help = _s(field(map, "help"));
    s.link = _s(field(map, "link"));
    const Json& type = field(map, "type");
    s.type = type.is_null() ? QStringLiteral("text") : _s(type);
    const Json& def = field(map, "default");
    s.defaultValue = def.is_boolean() && def.get<bool>() ? QStringLiteral("true") : _s(def);
    s.op = _s(field(map, "op"));
    s.options = _list<SettingOption>(field(map, "options"));
    return s;
}

NavItem NavItem::fromJson(const Json& map) { return {_s(field(map, "title")), _s(field(map, "builtin"))}; }

SourceInfo SourceInfo::fromJson(const Json& map)
{
    SourceInfo info;
    info.id = _s(field(map, "id"));
    info.name = _s(field(map, "name"));
    info.version = _s(field(map, "version"));
    info.settings = _list<Setting>(field(map, "settings"));
    info.navigation = _list<NavItem>(field(map, "navigation"));
    return info;
}

// ---- Source menus and hot searches ---------------------------------------------------

QList<HotSearch> HotSearch::listFrom(const Json& value)
{
    QList<HotSearch> out;
    if (!value.is_array()) return out;
    for (const auto& element : value) {
        if (element.is_object()) {
            const QString word = _s(field(element, "word"));
            if (!word.isEmpty()) out.append({word, _s(field(element, "hint"))});
        } else if (element.is_string() && !element.get_ref<const std::string&>().empty()) {
            out.append({json::toQString(element.get_ref<const std::string&>()), QString()});
        }
    }
    return out;
}

MenuEntry MenuEntry::fromJson(const Json& map)
{
    return {_s(field(map, "id")), _s(field(map, "title")), _s(field(map, "icon")), _b(field(map, "danger"))};
}

TrackMenu TrackMenu::fromJson(const Json& value)
{
    TrackMenu menu;
    if (value.is_array()) {
        menu.items = _list<MenuEntry>(value);
    } else if (value.is_object()) {
        menu.items = _list<MenuEntry>(field(value, "items"));
        const Json& hide = field(value, "hide");
        if (hide.is_array()) {
            for (const auto& id : hide) menu.hide.insert(models::textForm(id));
        }
    }
    return menu;
}

MenuResult MenuResult::fromJson(const Json& value)
{
    MenuResult r;
    if (!value.is_object()) return r;
    const Json& open = _map(field(value, "open"));
    const Json& station = _map(field(value, "station"));
    r.toast = _s(field(value, "toast"));
    r.copy = _s(field(value, "copy"));
    r.openKind = _s(field(open, "kind"));
    r.openId = _s(field(open, "id"));
    r.tracks = _list<Track>(field(value, "tracks"));
    r.name = _s(field(value, "name"));
    r.stationId = _s(field(station, "id"));
    r.stationSeed = _s(field(station, "seed"));
    return r;
}
