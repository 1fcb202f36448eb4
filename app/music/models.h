/*
 * Declares plain structs with public members, default values and memberwise equality. JSON enters
 * through the static readers, and larger records hold smaller ones by value, so a copied page is
 * independent of its origin. Members of a few structs are also set by position in brace lists, by
 * the lyrics parser among others, so their declaration order is part of the contract. The order of
 * keys in JSON is a separate matter, kept in the field tables.
 */
#pragma once

// The value records that sources return and views, the queue, the caches and
// the MCP tools consume. Readers are lenient (they never fail); Artist, Album
// and Track also have writers whose key order the player file, the search
// history and plug-in calls rely on.

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <optional>

#include "core/json.h"
#include "core/lenient.h"

struct Artist {
    QString id;
    QString name;
    QString imageUrl;
    // Takes part in equality, so the same artist compares unequal before and after being followed.
    // Compare ids to ask whether two records mean the same artist.
    bool following = false;

    static Artist fromJson(const Json& map);
    Json toJson() const;
    bool operator==(const Artist&) const = default;
};

struct Album {
    QString id;
    QString name;
    QString imageUrl;
    QList<Artist> artists;
    QString copyright;
    QString kind;
    qint64 trackCount = 0;
    // Kept as the text that was given and interpreted only by year(), so "2001-02-03" and
    // "20010203" are both valid here and sort differently as strings.
    QString released;
    bool saved = false;
    QString added;

    static Album fromJson(const Json& map);
    Json toJson() const;
    // The integer before the first "-" of released, when there is one; the
    // first four digits of a compact date ("20010203").
    std::optional<qint64> year() const;
    bool operator==(const Album&) const = default;
};

struct Track {
    QString id;
    QString name;
    QString source;
    QList<Artist> artists;
    // Held by value. This works because an album does not contain tracks; a list of tracks for an
    // album lives in AlbumPage instead.
    Album album;
    qint64 duration = 0;  // milliseconds
    QString url;
    bool unavailable = false;
    QString showId;
    QString description;
    QString published;
    QString added;

    static Track fromJson(const Json& map);
    Json toJson() const;
    // <source>:<id>, the identity of a track across the program.
    QString key() const;
    QString artistNames() const;
    // Returns a changed copy, whose key() then names the new source. The id is carried over
    // unchanged.
    Track withSource(const QString& sourceId) const;
    // Compares all members and not just the identity: two records with the same key() are unequal
    // if, say, only one has a description. Use key() to find a track in a list.
    bool operator==(const Track&) const = default;
};

struct Playlist {
    QString id;
    QString name;
    QString imageUrl;
    QString description;
    QString owner;
    qint64 plays = 0;
    QString subtitle;
    // Read from its own key and not counted from the tracks below, so it may be above zero while
    // that list is empty.
    qint64 trackCount = 0;
    bool mine = false;
    bool fixed = false;
    QList<Track> tracks;

    static Playlist fromJson(const Json& map);
    bool operator==(const Playlist&) const = default;
};

struct AlbumPage {
    Album album;
    QList<Track> tracks;

    static AlbumPage fromJson(const Json& map);
    bool operator==(const AlbumPage&) const = default;
};

struct ArtistPage {
    Artist artist;
    QList<Track> tracks;
    QList<Album> albums;
    QList<Artist> related;

    static ArtistPage fromJson(const Json& map);
    bool operator==(const ArtistPage&) const = default;
};

struct Account {
    QString id;
    QString name;
    QString imageUrl;

    static Account fromJson(const Json& map);
    bool operator==(const Account&) const = default;
};

struct ProfileStat {
    QString label;
    QString unit;
    qint64 value = 0;
    QString link;

    static ProfileStat fromJson(const Json& map);
    bool operator==(const ProfileStat&) const = default;
};

// Has no reader of its own; Profile::fromJson fills it through a table. The value is text, whereas
// that of a ProfileStat is an integer with a unit.
struct ProfileFact {
    QString label;
    QString value;
    bool operator==(const ProfileFact&) const = default;
};

struct ProfileTopArtist {
    Artist artist;
    qint64 plays = 0;
    bool operator==(const ProfileTopArtist&) const = default;
};

// In JSON the play count lies among the track's own keys, while here the track is a separate
// member.
struct ProfileTopTrack {
    qint64 plays = 0;
    Track track;
    bool operator==(const ProfileTopTrack&) const = default;
};

struct Profile {
    QString name;
    QString imageUrl;
    QString signature;
    QList<QString> badges;
    QList<ProfileFact> facts;
    QList<ProfileStat> stats;
    QList<ProfileTopArtist> topArtists;
    // Comes from the same JSON object as the list of top tracks below, so the two belong together.
    QString topTracksTitle;
    QList<ProfileTopTrack> topTracks;
    QList<Playlist> playlists;

    static Profile fromJson(const Json& map);
    bool operator==(const Profile&) const = default;
};

// Search hits; the same record carries library pages.
struct SearchResult {
    QList<Track> tracks;
    QList<Album> albums;
    QList<Artist> artists;
    QList<Playlist> playlists;
    bool more = false;
    qint64 total = 0;

    static SearchResult fromJson(const Json& map);
    bool operator==(const SearchResult&) const = default;
};

struct TrackPage {
    QList<Track> tracks;
    bool more = false;

    static TrackPage fromJson(const Json& map);
    bool operator==(const TrackPage&) const = default;
};

struct CommentQuote {
    QString name;
    QString text;

    static CommentQuote fromJson(const Json& map);
    bool operator==(const CommentQuote&) const = default;
};

struct Comment {
    QString id;
    QString text;
    QString userId;
    QString userName;
    QString userImageUrl;
    qint64 time = 0;  // milliseconds since 1970-01-01 UTC
    qint64 likes = 0;
    bool liked = false;
    // Without a value the comment quotes nothing. That differs from a quote whose name and text
    // are both empty, and the two compare unequal.
    std::optional<CommentQuote> replyTo;

    static Comment fromJson(const Json& map);
    Comment copyWith(bool liked, qint64 likes) const;
    bool operator==(const Comment&) const = default;
};

struct CommentPage {
    QList<Comment> comments;
    qint64 total = 0;
    bool more = false;

    static CommentPage fromJson(const Json& map);
    bool operator==(const CommentPage&) const = default;
};

// Choice and ChoiceGroup contain each other, so one has to be announced first. The QList inside
// Choice keeps its elements on the heap, which allows the element type to be incomplete at that
// point.
struct ChoiceGroup;

struct Choice {
    QString title;
    QString page;
    bool selected = false;
    QList<ChoiceGroup> groups;

    static Choice fromJson(const Json& map);
    // Not defaulted here, because ChoiceGroup is still incomplete. The comparison runs through the
    // groups and their options, down to the deepest level.
    bool operator==(const Choice&) const;
};

struct ChoiceGroup {
    QString title;
    QList<Choice> options;

    static ChoiceGroup fromJson(const Json& map);
    bool operator==(const ChoiceGroup&) const = default;
};

struct Mode {
    QString title;
    QString subtitle;
    QString note;
    QString imageUrl;
    QList<Track> tracks;
    QString playlist;
    QString station;

    static Mode fromJson(const Json& map);
    bool operator==(const Mode&) const = default;
};

struct Section {
    QString title;
    QString style;
    QList<Mode> modes;
    QList<Track> tracks;
    QList<Album> albums;
    QList<Artist> artists;
    QList<Playlist> playlists;
    QString subtitle;

    static Section fromJson(const Json& map);
    bool operator==(const Section&) const = default;
};

struct Browse {
    QString title;
    QList<Section> sections;
    QList<Choice> tabs;
    // The outer list holds rows and each inner list the choices of one row; a row may be empty.
    QList<QList<Choice>> filters;

    static Browse fromJson(const Json& map);
    bool operator==(const Browse&) const = default;
};

struct AudioStream {
    QString url;
    QString type;
    QString quality;
    qint64 bitRate = 0;
    double peak = 0;
    double gain = 0;
    QMap<QString, QString> headers;

    static AudioStream fromJson(const Json& map);
    bool operator==(const AudioStream&) const = default;
};

struct LyricWord {
    // Milliseconds on the same clock as the line's start, not relative to it. In parsed LRC text
    // it can be negative: a word at 200 with an offset tag of 500 gets -300, while the line's
    // start is held at 0.
    qint64 start = 0;
    // 0 means open: the LRC parser leaves it at 0 for text after the last word stamp, and shifting
    // by an offset keeps it so. Test for 0 before working out a duration.
    qint64 end = 0;
    QString text;

    static LyricWord fromJson(const Json& map);
    bool operator==(const LyricWord&) const = default;
};

// The LRC parser builds lines by position as start, text, translation, words. Swapping the two
// strings would still compile and would exchange text and translation.
struct LyricLine {
    qint64 start = 0;  // milliseconds from the start of the track
    QString text;
    QString translation;
    QList<LyricWord> words;

    static LyricLine fromJson(const Json& map);
    bool operator==(const LyricLine&) const = default;
};

// Carries lyrics in either of two forms. lrc::lyricLines returns the structured lines when there
// are any and then ignores both strings; otherwise it parses the LRC text and merges in the
// translation, which is LRC text too and is matched by start time.
struct Lyrics {
    QString lrc;
    QString translation;
    QList<LyricLine> lines;

    static Lyrics fromJson(const Json& map);
    bool operator==(const Lyrics&) const = default;
};

struct SettingOption {
    QString value;
    QString label;

    static SettingOption fromJson(const Json& map);
    bool operator==(const SettingOption&) const = default;
};

struct Setting {
    QString key;
    QString label;
    QString help;
    QString link;
    // Matches what the reader gives for a null type, so a default-built setting and one read
    // without a type agree.
    QString type = QStringLiteral("text");
    QString defaultValue;  // "default" in JSON; "true"/"false" for boolean settings
    QString op;
    QList<SettingOption> options;

    static Setting fromJson(const Json& map);
    bool operator==(const Setting&) const = default;
};

struct NavItem {
    QString title;
    QString builtin;

    static NavItem fromJson(const Json& map);
    bool operator==(const NavItem&) const = default;
};

struct SourceInfo {
    QString id;
    QString name;
    QString version;
    QList<Setting> settings;
    QList<NavItem> navigation;

    static SourceInfo fromJson(const Json& map);
    bool operator==(const SourceInfo&) const = default;
};

struct HotSearch {
    QString word;
    QString hint;

    // Takes a whole array and not one object, because an element may be a bare string or an object
    // with a hint.
    static QList<HotSearch> listFrom(const Json& value);
    bool operator==(const HotSearch&) const = default;
};

struct MenuEntry {
    QString id;
    QString title;
    QString icon;
    bool danger = false;

    static MenuEntry fromJson(const Json& map);
    bool operator==(const MenuEntry&) const = default;
};

// Filled by position for the bare array form, so the entries must stay ahead of the hidden ids.
struct TrackMenu {
    QList<MenuEntry> items;
    QSet<QString> hide;

    static TrackMenu fromJson(const Json& value);
    bool operator==(const TrackMenu&) const = default;
};

struct MenuResult {
    QString toast;
    QString copy;
    // The kind and the id come from one "open" object and are meant to be read together; the
    // station's id and seed below form such a pair too.
    QString openKind;
    QString openId;
    QList<Track> tracks;
    QString name;
    QString stationId;
    QString stationSeed;

    static MenuResult fromJson(const Json& value);
    bool operator==(const MenuResult&) const = default;
};
