#pragma once

#include <QString>
#include <optional>

// Route texts name the page the window shows ("/home", "/library/albums",
// "/album/@demo/a%2Fb", ...). Routes also come from outside (plug-in menu
// results, MCP tools) and may hold any text: nothing here throws, and a route
// whose encoded part cannot be decoded is no item route at all, so the page
// host treats it like any route it does not know.
namespace routes {

// URI-component encoding: everything but ASCII letters, digits and
// - _ . ! ~ * ' ( ) becomes %XX of its UTF-8 bytes.
QString encodeComponent(const QString& text);

// The inverse of encodeComponent. None when a "%" is not followed by two
// hexadecimal digits or the bytes are not UTF-8. "+" stays "+"; characters
// outside ASCII are taken as they stand.
std::optional<QString> decodeComponent(const QString& text);

// An item of a source named by a route "/<kind>/@<sourceId>/<encoded id>".
struct RemoteItem {
    QString kind;  // "album", "artist" or "playlist"
    QString sourceId;
    QString id;
    bool operator==(const RemoteItem&) const = default;
};

// The item of a remote route (parts after the encoded id are ignored); none
// for any other route and for one whose id cannot be decoded.
std::optional<RemoteItem> remoteItemOf(const QString& route);

// The album key of a route "/album/<encoded key>" that is not of the remote
// form; none for any other route and for a key that cannot be decoded.
std::optional<QString> albumKeyOf(const QString& route);

}  // namespace routes
