#pragma once

#include <QString>
#include <optional>

// Route texts name the page the window shows ("/home", "/library/albums",
// "/album/@demo/a%2Fb", ...). Route is the one place that makes them and
// reads them back: the state keeps texts on its back and forward stacks, the
// rail, the page host and the state itself read them through Route::parse,
// and everything that navigates makes them with Route's makers. Routes also
// come from outside (plug-in menu results, MCP tools) and may hold any text:
// nothing here throws, and a text Route does not know (one whose encoded part
// cannot be decoded included) parses to an unknown route that keeps its text,
// which the page host treats as the library.
namespace routes {

// URI-component encoding: everything but ASCII letters, digits and
// - _ . ! ~ * ' ( ) becomes %XX of its UTF-8 bytes.
QString encodeComponent(const QString& text);

// The inverse of encodeComponent. None when a "%" is not followed by two
// hexadecimal digits or the bytes are not UTF-8. "+" stays "+"; characters
// outside ASCII are taken as they stand.
std::optional<QString> decodeComponent(const QString& text);

}  // namespace routes

class Route {
public:
    enum class Kind {
        unknown,
        home,
        discover,
        // The library's page on a tab ("/library/<tab>"), and the cover flow.
        library,
        coverflow,
        // A stored or local album by its key ("/album/<encoded key>").
        album,
        // An item of a source ("/<kind>/@<source>/<encoded id>").
        remoteAlbum,
        remoteArtist,
        remotePlaylist,
        search,
        settings,
        profile,
    };

    Route() = default;

    static Route home() { return Route(Kind::home); }
    static Route discover() { return Route(Kind::discover); }
    static Route search() { return Route(Kind::search); }
    static Route settings() { return Route(Kind::settings); }
    static Route profile() { return Route(Kind::profile); }
    // "/library/<tab>", or "/library" without a tab.
    static Route library(const QString& tab);
    // "/coverflow/<tab>", or "/coverflow" without a tab.
    static Route coverflow(const QString& tab);
    // The page of an album key: a key "@<source>/<album id>" (the "/" at
    // index 2 or later) is the source's album, any other key a stored or
    // local album.
    static Route album(const QString& key);
    // The item of a source; `kind` is remoteAlbum, remoteArtist or
    // remotePlaylist (another kind gives an unknown route with no text).
    static Route remote(Kind kind, const QString& sourceId, const QString& id);
    // The same for a kind named from outside (a plug-in's menu result, a
    // search hit): "album", "artist" or "playlist". Another name gives an
    // unknown route that keeps the text such a route would have.
    static Route remoteNamed(const QString& kindName, const QString& sourceId, const QString& id);

    // What a route text names, by the rules of the page host's route table:
    // split at "/", the kind is the second part. The item form needs at
    // least four parts with the third starting with "@" (parts after the id
    // are ignored); a library or cover-flow tab is the third part; anything
    // after the kind of the other pages is ignored.
    static Route parse(const QString& text);
    // The text of the route; an unknown route keeps the text it was parsed from.
    QString text() const;

    Kind kind() const { return kind_; }
    // The home, discover and search pages show a source their text does not
    // name: the page host gives it to the route it hands them (their text stays).
    Route withSource(const QString& sourceId) const;

    // The library or cover-flow tab, empty when the route names none.
    const QString& tab() const { return tab_; }
    // The source of an item route, or the one given with withSource.
    const QString& sourceId() const { return sourceId_; }
    // The decoded id of an item route, or the decoded key of an album route.
    const QString& id() const { return id_; }
    bool isRemoteItem() const;
    // "album", "artist" or "playlist" for an item route, else empty.
    QString remoteKindName() const;

    // The page kind analytics reports: "/", "/library/<tab>" or "/<first
    // part>", any query cut off and empty parts skipped.
    static QString pageKind(const QString& text);

    bool operator==(const Route&) const = default;

private:
    explicit Route(Kind kind) : kind_(kind) {}

    Kind kind_ = Kind::unknown;
    QString tab_;
    QString sourceId_;
    QString id_;
    // The text of an unknown route.
    QString text_;
};
