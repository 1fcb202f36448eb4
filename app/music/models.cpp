/*
 * Maps JSON keys to the members of the value records through constexpr field tables, and
 * implements the fromJson functions as reads through those tables. Artist, Album and Track also
 * write through theirs, so one table serves both directions for them. An entry may carry a reader
 * function of its own where a value needs reshaping or where one key fills several members.
 * LyricLine, TrackMenu and HotSearch do more than a plain table read: the first fills in missing
 * text, the second also takes a bare array, and the third walks its list by hand. The tables are
 * constants, so the readers share no changing state and can be called in any order.
 */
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
using models::whole;

// ---- Artist, Album, Track --------------------------------------------------

constexpr models::FieldTable kArtistFields{
    member("id", &Artist::id),
    member("name", &Artist::name),
    member("imageUrl", &Artist::imageUrl),
    member("following", &Artist::following),
};

// Album::fromJson and Album::toJson both go through this table. Renaming a key here changes what
// is read and what is written at once, so JSON stored under the old key would no longer fill the
// member.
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
    // Passes exactly eight characters, or more when the ninth is "T". "20010203" and "20010203T10"
    // go on to the digit check, while "2001-02-03" stops here because its ninth character is "0".
    // The size test has to come first: it keeps text[8] and the range of eight below inside the
    // string.
    if (text.size() < 8 || (text.size() > 8 && text[8] != u'T')) return false;
    // Checks digits only, not the calendar, so "20019999" counts as a compact date too. The
    // comparison accepts ASCII digits alone, which is what lets year() convert the first four
    // without testing for failure.
    return std::all_of(text.cbegin(), text.cbegin() + 8, [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

Artist Artist::fromJson(const Json& map) { return kArtistFields.read(map); }

Json Artist::toJson() const { return kArtistFields.write(*this); }

Album Album::fromJson(const Json& map) { return kAlbumFields.read(map); }

Json Album::toJson() const { return kAlbumFields.write(*this); }

std::optional<qint64> Album::year() const
{
    // The compact form must be tried before the split at "-". "20010203" has no dash, so the split
    // would hand the whole number on as the year instead of 2001.
    if (startsWithCompactDate(released)) return released.left(4).toLongLong();
    // "2001-02-03" is cut to "2001" before parsing. Text without a dash is passed on whole, and
    // text that starts with a dash gives an empty piece. The result is optional, so callers must
    // handle an album without a year.
    return models::integerFromText(released.section(u'-', 0, 0));
}

Track Track::fromJson(const Json& map) { return kTrackFields.read(map); }

Json Track::toJson() const { return kTrackFields.write(*this); }

// The two parts are joined as they are, with no escaping: source "a" and id "12" give "a:12". An
// empty source still leaves the colon in front, so the key is never just the id.
QString Track::key() const { return source + u':' + id; }

QString Track::artistNames() const
{
    // One name is shared, not copied: a name may run to megabytes.
    if (artists.size() == 1) return artists.first().name;
    // Reached with no artist or with at least two. Joining an empty list gives an empty string, so
    // a track without artists needs no case of its own. Two artists "A" and "B" give "A, B", in
    // list order.
    QStringList names;
    names.reserve(artists.size());
    for (const auto& artist : artists) names.append(artist.name);
    return names.join(QStringLiteral(", "));
}

Track Track::withSource(const QString& sourceId) const
{
    // With the source already right, the result is a plain copy, and Qt's implicit sharing keeps
    // its strings and lists from being duplicated.
    if (source == sourceId) return *this;
    // Only the source is replaced, so the id stays and key() changes with it: "a:12" becomes
    // "b:12" for source "b". This track is left untouched.
    Track copy = *this;
    copy.source = sourceId;
    return copy;
}

// ---- Collections -------------------------------------------------------------

namespace {

// Used for reading only, since Playlist has no writer. The track count and the tracks have
// separate keys, and neither is worked out from the other.
constexpr models::FieldTable kPlaylistFields{
    member("id", &Playlist::id),
    member("name", &Playlist::name),
    member("imageUrl", &Playlist::imageUrl),
    member("description", &Playlist::description),
    member("owner", &Playlist::owner),
    member("plays", &Playlist::plays),
    member("subtitle", &Playlist::subtitle),
    member("trackCount", &Playlist::trackCount),
    member("mine", &Playlist::mine),
    member("fixed", &Playlist::fixed),
    member("tracks", &Playlist::tracks),
};

constexpr models::FieldTable kAlbumPageFields{
    member("album", &AlbumPage::album),
    member("tracks", &AlbumPage::tracks),
};

constexpr models::FieldTable kArtistPageFields{
    member("artist", &ArtistPage::artist),
    member("tracks", &ArtistPage::tracks),
    member("albums", &ArtistPage::albums),
    member("related", &ArtistPage::related),
};

constexpr models::FieldTable kAccountFields{
    member("id", &Account::id),
    member("name", &Account::name),
    member("imageUrl", &Account::imageUrl),
};

// The flag for more hits and the total are taken from the JSON as given. They are not checked
// against the lengths of the four lists.
constexpr models::FieldTable kSearchResultFields{
    member("tracks", &SearchResult::tracks),   member("albums", &SearchResult::albums),
    member("artists", &SearchResult::artists), member("playlists", &SearchResult::playlists),
    member("more", &SearchResult::more),       member("total", &SearchResult::total),
};

constexpr models::FieldTable kTrackPageFields{
    member("tracks", &TrackPage::tracks),
    member("more", &TrackPage::more),
};

}  // namespace

Playlist Playlist::fromJson(const Json& map) { return kPlaylistFields.read(map); }

AlbumPage AlbumPage::fromJson(const Json& map) { return kAlbumPageFields.read(map); }

ArtistPage ArtistPage::fromJson(const Json& map) { return kArtistPageFields.read(map); }

Account Account::fromJson(const Json& map) { return kAccountFields.read(map); }

SearchResult SearchResult::fromJson(const Json& map) { return kSearchResultFields.read(map); }

TrackPage TrackPage::fromJson(const Json& map) { return kTrackPageFields.read(map); }

// ---- Profile -------------------------------------------------------------------

namespace {

constexpr models::FieldTable kProfileStatFields{
    member("label", &ProfileStat::label),
    member("unit", &ProfileStat::unit),
    member("value", &ProfileStat::value),
    member("link", &ProfileStat::link),
};

// ProfileFact has no fromJson, so kProfileFields passes a reader that runs this table over the
// array. ProfileStat has one, and its list is bound there without a reader.
constexpr models::FieldTable kProfileFactFields{
    member("label", &ProfileFact::label),
    member("value", &ProfileFact::value),
};

// Read over an array by kProfileFields in the same way as the facts. The artist sits in an object
// of its own here, unlike a top track, whose fields lie directly beside the play count.
constexpr models::FieldTable kProfileTopArtistFields{
    member("artist", &ProfileTopArtist::artist),
    member("plays", &ProfileTopArtist::plays),
};

// A top track is the track's own object with its play count beside its fields.
constexpr models::FieldTable kProfileTopTrackFields{
    member("plays", &ProfileTopTrack::plays),
    whole(&ProfileTopTrack::track),
};

// The text form of every element but the empty ones.
QList<QString> profileBadges(const Json& badges)
{
    // A value that is not an array gives an empty list, so a profile with badges of the wrong
    // shape still reads.
    QList<QString> out;
    if (!badges.is_array()) return out;
    for (const auto& badge : badges) {
        // The filter looks at the converted text and not at the JSON type. Dropped elements leave
        // no gap, so a position in the result need not match the position in the array.
        const QString text = models::textForm(badge);
        if (!text.isEmpty()) out.append(text);
    }
    return out;
}

// The top tracks come as {"title": ..., "tracks": [...]}.
constexpr models::FieldTable kProfileFields{
    member("name", &Profile::name),
    member("imageUrl", &Profile::imageUrl),
    member("signature", &Profile::signature),
    member("badges", &Profile::badges, profileBadges),
    member("facts", &Profile::facts, [](const Json& v) { return kProfileFactFields.readList(v); }),
    member("stats", &Profile::stats),
    member("topArtists", &Profile::topArtists, [](const Json& v) { return kProfileTopArtistFields.readList(v); }),
    member("topTracks", &Profile::topTracksTitle, [](const Json& v) { return _s(field(v, "title")); }),
    member("topTracks", &Profile::topTracks,
           [](const Json& v) { return kProfileTopTrackFields.readList(field(v, "tracks")); }),
    member("playlists", &Profile::playlists),
};

}  // namespace

ProfileStat ProfileStat::fromJson(const Json& map) { return kProfileStatFields.read(map); }

Profile Profile::fromJson(const Json& map) { return kProfileFields.read(map); }

// ---- Comments --------------------------------------------------------------------

namespace {

// The name of the quoted user, else the name given beside the quote.
QString quotedName(const Json& map)
{
    const Json& userName = field(_map(field(map, "user")), "name");
    // The fallback depends on null, not on emptiness. With {"user": {"name": ""}, "userName": "B"}
    // the empty name is used and "B" is ignored; "B" counts only when the user has no name at all.
    return _s(userName.is_null() ? field(map, "userName") : userName);
}

// The name entry takes the whole object because the name can come from either of two keys, and an
// entry bound to one key would see only that key's value.
constexpr models::FieldTable kCommentQuoteFields{
    whole(&CommentQuote::name, quotedName),
    member("text", &CommentQuote::text),
};

// Three entries share the key "user": each picks one part of the same nested object, which
// flattens it into userId, userName and userImageUrl. A new user field needs a further entry of
// this kind.
constexpr models::FieldTable kCommentFields{
    member("id", &Comment::id),
    member("text", &Comment::text),
    member("user", &Comment::userId, [](const Json& user) { return _s(field(user, "id")); }),
    member("user", &Comment::userName, [](const Json& user) { return _s(field(user, "name")); }),
    member("user", &Comment::userImageUrl, [](const Json& user) { return _s(field(user, "imageUrl")); }),
    member("time", &Comment::time),
    member("likes", &Comment::likes),
    member("liked", &Comment::liked),
    member("replyTo", &Comment::replyTo),
};

constexpr models::FieldTable kCommentPageFields{
    member("comments", &CommentPage::comments),
    member("total", &CommentPage::total),
    member("more", &CommentPage::more),
};

}  // namespace

CommentQuote CommentQuote::fromJson(const Json& map) { return kCommentQuoteFields.read(map); }

Comment Comment::fromJson(const Json& map) { return kCommentFields.read(map); }

Comment Comment::copyWith(bool liked, qint64 likes) const
{
    // The parameters hide the members of the same name, so the new values are assigned through the
    // copy and this comment stays as it was. The like count is the new total and not a step:
    // passing true and 8 gives 8 likes, whatever the count was before. Callers work out the total
    // themselves.
    Comment copy = *this;
    copy.liked = liked;
    copy.likes = likes;
    return copy;
}

CommentPage CommentPage::fromJson(const Json& map) { return kCommentPageFields.read(map); }

// ---- Browse pages ----------------------------------------------------------------

namespace {

// A choice holds groups and a group holds choices again, so this table and the next describe a
// structure that can nest as deeply as the JSON does.
constexpr models::FieldTable kChoiceFields{
    member("title", &Choice::title),
    member("page", &Choice::page),
    member("selected", &Choice::selected),
    member("groups", &Choice::groups),
};

constexpr models::FieldTable kChoiceGroupFields{
    member("title", &ChoiceGroup::title),
    member("options", &ChoiceGroup::options),
};

// The playlist and the station of a mode are plain text here. The "station" of a menu result is an
// object with an id and a seed, so the two must not be read alike.
constexpr models::FieldTable kModeFields{
    member("title", &Mode::title),       member("subtitle", &Mode::subtitle), member("note", &Mode::note),
    member("imageUrl", &Mode::imageUrl), member("tracks", &Mode::tracks),     member("playlist", &Mode::playlist),
    member("station", &Mode::station),
};

// One section may fill several of its lists at once. The table does not check them against the
// style, so a view has to cope with lists that the style does not suggest.
constexpr models::FieldTable kSectionFields{
    member("title", &Section::title),         member("style", &Section::style),
    member("modes", &Section::modes),         member("tracks", &Section::tracks),
    member("albums", &Section::albums),       member("artists", &Section::artists),
    member("playlists", &Section::playlists), member("subtitle", &Section::subtitle),
};

// Rows of choices: the elements that are lists.
QList<QList<Choice>> browseFilters(const Json& filters)
{
    QList<QList<Choice>> out;
    if (!filters.is_array()) return out;
    for (const auto& row : filters) {
        // Rows of the wrong type are dropped, but an empty row is kept: [[], 5] gives one row
        // without choices. Row positions can therefore differ from those in the JSON.
        if (row.is_array()) out.append(_list<Choice>(row));
    }
    return out;
}

// The filters need a reader of their own because they are a list of lists, while the tabs are a
// single list of the same Choice records.
constexpr models::FieldTable kBrowseFields{
    member("title", &Browse::title),
    member("sections", &Browse::sections),
    member("tabs", &Browse::tabs),
    member("filters", &Browse::filters, browseFilters),
};

}  // namespace

Choice Choice::fromJson(const Json& map) { return kChoiceFields.read(map); }

// Defaulted here and not in the header because comparing the groups needs the complete
// ChoiceGroup, which is declared only after Choice.
bool Choice::operator==(const Choice&) const = default;

ChoiceGroup ChoiceGroup::fromJson(const Json& map) { return kChoiceGroupFields.read(map); }

Mode Mode::fromJson(const Json& map) { return kModeFields.read(map); }

Section Section::fromJson(const Json& map) { return kSectionFields.read(map); }

Browse Browse::fromJson(const Json& map) { return kBrowseFields.read(map); }

// ---- Playback --------------------------------------------------------------------

namespace {

// The headers are an object read into a map from string to string; the other keys hold single
// values.
constexpr models::FieldTable kAudioStreamFields{
    member("url", &AudioStream::url),         member("type", &AudioStream::type),
    member("quality", &AudioStream::quality), member("bitRate", &AudioStream::bitRate),
    member("peak", &AudioStream::peak),       member("gain", &AudioStream::gain),
    member("headers", &AudioStream::headers),
};

constexpr models::FieldTable kLyricWordFields{
    member("start", &LyricWord::start),
    member("end", &LyricWord::end),
    member("text", &LyricWord::text),
};

constexpr models::FieldTable kLyricLineFields{
    member("start", &LyricLine::start),
    member("words", &LyricLine::words),
    member("text", &LyricLine::text),
    member("translation", &LyricLine::translation),
};

constexpr models::FieldTable kLyricsFields{
    member("lrc", &Lyrics::lrc),
    member("translation", &Lyrics::translation),
    member("lines", &Lyrics::lines),
};

}  // namespace

AudioStream AudioStream::fromJson(const Json& map) { return kAudioStreamFields.read(map); }

LyricWord LyricWord::fromJson(const Json& map) { return kLyricWordFields.read(map); }

LyricLine LyricLine::fromJson(const Json& map)
{
    // The table fills both the words and the text before the check below. The fallback relies on
    // that, since it builds the text from the finished word list.
    LyricLine l = kLyricLineFields.read(map);
    // A line given only as timed words reads as their text.
    if (l.text.isEmpty()) {
        // The words are joined with nothing between them, so they must carry their own spaces:
        // "Hel", "lo " and "you" give "Hello you". Without words the text stays empty. The result
        // is not trimmed, unlike the text that the LRC parser builds from its words.
        for (const auto& word : l.words) l.text += word.text;
    }
    return l;
}

Lyrics Lyrics::fromJson(const Json& map) { return kLyricsFields.read(map); }

// ---- Source descriptions -----------------------------------------------------------

namespace {

constexpr models::FieldTable kSettingOptionFields{
    member("value", &SettingOption::value),
    member("label", &SettingOption::label),
};

// A setting without a type is a text setting.
QString settingType(const Json& type) { return type.is_null() ? QStringLiteral("text") : _s(type); }

// A boolean default reads as "true" or "false".
QString settingDefault(const Json& value)
{
    // The type is tested first because get<bool>() needs a boolean. Only true is turned into text
    // here; false, strings, numbers and null all go on to _s.
    return value.is_boolean() && value.get<bool>() ? QStringLiteral("true") : _s(value);
}

// The type and the default have readers of their own. A null type becomes "text", the same value
// as the member's initializer in the struct, so the two have to change together. "default" is a
// reserved word in C++, hence the different member name.
constexpr models::FieldTable kSettingFields{
    member("key", &Setting::key),
    member("label", &Setting::label),
    member("help", &Setting::help),
    member("link", &Setting::link),
    member("type", &Setting::type, settingType),
    member("default", &Setting::defaultValue, settingDefault),
    member("op", &Setting::op),
    member("options", &Setting::options),
};

constexpr models::FieldTable kNavItemFields{
    member("title", &NavItem::title),
    member("builtin", &NavItem::builtin),
};

constexpr models::FieldTable kSourceInfoFields{
    member("id", &SourceInfo::id),
    member("name", &SourceInfo::name),
    member("version", &SourceInfo::version),
    member("settings", &SourceInfo::settings),
    member("navigation", &SourceInfo::navigation),
};

}  // namespace

SettingOption SettingOption::fromJson(const Json& map) { return kSettingOptionFields.read(map); }

Setting Setting::fromJson(const Json& map) { return kSettingFields.read(map); }

NavItem NavItem::fromJson(const Json& map) { return kNavItemFields.read(map); }

SourceInfo SourceInfo::fromJson(const Json& map) { return kSourceInfoFields.read(map); }

// ---- Source menus and hot searches ---------------------------------------------------

namespace {

// Serves MenuEntry::fromJson and also the bare array form in TrackMenu::fromJson, so a key added
// here takes effect in both.
constexpr models::FieldTable kMenuEntryFields{
    member("id", &MenuEntry::id),
    member("title", &MenuEntry::title),
    member("icon", &MenuEntry::icon),
    member("danger", &MenuEntry::danger),
};

// The text form of every element.
QSet<QString> menuHidden(const Json& ids)
{
    // Anything but an array gives an empty set, which means that no built-in entry is hidden.
    QSet<QString> out;
    if (!ids.is_array()) return out;
    // Repeated ids collapse in the set. Unlike the profile badges, an element with an empty text
    // form is not filtered out.
    for (const auto& id : ids) out.insert(models::textForm(id));
    return out;
}

constexpr models::FieldTable kTrackMenuFields{
    member("items", &TrackMenu::items),
    member("hide", &TrackMenu::hide, menuHidden),
};

// "open" and "station" appear twice each because each is one object spread over two members.
constexpr models::FieldTable kMenuResultFields{
    member("toast", &MenuResult::toast),
    member("copy", &MenuResult::copy),
    member("open", &MenuResult::openKind, [](const Json& open) { return _s(field(open, "kind")); }),
    member("open", &MenuResult::openId, [](const Json& open) { return _s(field(open, "id")); }),
    member("tracks", &MenuResult::tracks),
    member("name", &MenuResult::name),
    member("station", &MenuResult::stationId, [](const Json& station) { return _s(field(station, "id")); }),
    member("station", &MenuResult::stationSeed, [](const Json& station) { return _s(field(station, "seed")); }),
};

}  // namespace

QList<HotSearch> HotSearch::listFrom(const Json& value)
{
    QList<HotSearch> out;
    if (!value.is_array()) return out;
    for (const auto& element : value) {
        // Objects and strings may be mixed in one array. [{"word": "b", "hint": "c"}, "a", "", 5]
        // gives "b" with hint "c" and then "a" without a hint; the empty string and the number
        // match neither branch and are skipped.
        if (element.is_object()) {
            const QString word = _s(field(element, "word"));
            // An object without a usable word is dropped even when it has a hint, so each entry in
            // the result has a word.
            if (!word.isEmpty()) out.append({word, _s(field(element, "hint"))});
        } else if (element.is_string() && !element.get_ref<const std::string&>().empty()) {
            // A bare string becomes the word, with an empty hint. get_ref reads the string in
            // place, which is allowed only because is_string() has been tested.
            out.append({json::toQString(element.get_ref<const std::string&>()), QString()});
        }
    }
    return out;
}

MenuEntry MenuEntry::fromJson(const Json& map) { return kMenuEntryFields.read(map); }

// A menu is its list of entries, or an object of the entries and the ids of
// the built-in entries to hide.
TrackMenu TrackMenu::fromJson(const Json& value)
{
    // The bare array form has no place for ids to hide, so that set stays empty. Any other value
    // goes to the table.
    if (value.is_array()) return {kMenuEntryFields.readList(value), {}};
    return kTrackMenuFields.read(value);
}

MenuResult MenuResult::fromJson(const Json& value) { return kMenuResultFields.read(value); }
