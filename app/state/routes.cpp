/*
 * Turns route texts into Route values and back, and percent-encodes the ids and keys inside them.
 * Route::parse splits a text at "/" and decodes the id or key, while Route::text encodes and
 * joins, so an id that itself contains "/" stays within one part. The two name tables serve both
 * directions. Tabs and source ids are written and read as they stand.
 */
#include "state/routes.h"

#include <QStringDecoder>
#include <QStringList>
#include <QUrl>

namespace routes {

namespace {

// Returns 0 to 15, or -1 for a character that is no hexadecimal digit; "b" gives 1 + 10 = 11.
int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

}  // namespace

QString encodeComponent(const QString& text)
{
    // The second argument lists characters to leave alone besides those Qt already keeps. The
    // result is pure ASCII, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

// Collects all bytes before decoding them, because one character can span several escapes:
// "%C3%A9" is two bytes but the single letter "é".
std::optional<QString> decodeComponent(const QString& text)
{
    if (!text.contains(u'%')) return text;
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype percent = text.indexOf(u'%', i);
        const qsizetype plainEnd = percent < 0 ? text.size() : percent;
        bytes.append(QStringView(text).sliced(i, plainEnd - i).toUtf8());
        if (percent < 0) break;
        // Both digits must lie inside the text. In "a%2" the percent is at 1 and the size is 3, so
        // 1 + 2 >= 3 ends the decoding.
        if (percent + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[percent + 1].unicode());
        const int low = hexValue(text[percent + 2].unicode());
        if (high < 0 || low < 0) return std::nullopt;
        bytes.append(char(high * 16 + low));
        // Moves past the whole escape, so a decoded "%" is not read again: "%2541" becomes "%41",
        // not "A".
        i = percent + 3;
    }
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for further input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Storing the result as a QString is what runs the conversion; hasError tells nothing about
    // these bytes before that.
    QString decoded = utf8.decode(bytes);
    if (utf8.hasError()) return std::nullopt;
    return decoded;
}

}  // namespace routes

namespace {

struct KindName {
    Route::Kind kind;
    const char* name;
};

// The first part of the texts of the routes without arguments of their own.
constexpr KindName kPlainKinds[] = {
    {Route::Kind::home, "home"},         {Route::Kind::discover, "discover"}, {Route::Kind::search, "search"},
    {Route::Kind::settings, "settings"}, {Route::Kind::profile, "profile"},
};

constexpr KindName kRemoteKinds[] = {
    {Route::Kind::remoteAlbum, "album"},
    {Route::Kind::remoteArtist, "artist"},
    {Route::Kind::remotePlaylist, "playlist"},
};

// The match is exact, case included, so "Album" finds nothing.
template <std::size_t N>
std::optional<Route::Kind> kindNamed(const KindName (&table)[N], QStringView name)
{
    for (const KindName& entry : table) {
        if (name == QLatin1String(entry.name)) return entry.kind;
    }
    return std::nullopt;
}

// Gives an empty text for a kind outside the table, which remoteKindName relies on for routes that
// are not items.
template <std::size_t N>
QString nameOf(const KindName (&table)[N], Route::Kind kind)
{
    for (const KindName& entry : table) {
        if (entry.kind == kind) return QLatin1String(entry.name);
    }
    return {};
}

QString withTab(const QString& page, const QString& tab)
{
    return tab.isEmpty() ? u'/' + page : u'/' + page + u'/' + tab;
}

}  // namespace

Route Route::library(const QString& tab)
{
    Route route(Kind::library);
    route.tab_ = tab;
    return route;
}

Route Route::coverflow(const QString& tab)
{
    Route route(Kind::coverflow);
    route.tab_ = tab;
    return route;
}

Route Route::album(const QString& key)
{
    const qsizetype slash = key.indexOf(u'/');
    // An index of at least 2 means the source id has at least one character. "@demo/a/b" has its
    // first slash at 5, giving source "demo" and id "a/b"; "@/x" stays a plain album key.
    if (key.startsWith(u'@') && slash >= 2) return remote(Kind::remoteAlbum, key.mid(1, slash - 1), key.mid(slash + 1));
    Route route(Kind::album);
    route.id_ = key;
    return route;
}

Route Route::remote(Kind kind, const QString& sourceId, const QString& id)
{
    Route route(kind);
    if (!route.isRemoteItem()) return {};
    route.sourceId_ = sourceId;
    route.id_ = id;
    return route;
}

Route Route::remoteNamed(const QString& kindName, const QString& sourceId, const QString& id)
{
    if (const std::optional<Kind> kind = kindNamed(kRemoteKinds, kindName)) return remote(*kind, sourceId, id);
    Route unknown;
    // Builds the text in the same form as text() does for known items, with the id encoded.
    unknown.text_ = u'/' + kindName + QStringLiteral("/@") + sourceId + u'/' + routes::encodeComponent(id);
    return unknown;
}

// Changes a copy. The source takes part in ==, so the copy can differ from the original even when
// both have the same text.
Route Route::withSource(const QString& sourceId) const
{
    Route route = *this;
    route.sourceId_ = sourceId;
    return route;
}

Route Route::parse(const QString& text)
{
    Route unknown;
    unknown.text_ = text;
    // "/album/@demo/42" splits into "", "album", "@demo", "42".
    const QStringList parts = text.split(u'/');
    const QString kind = parts.size() >= 2 ? parts[1] : QString();

    // Tested before the plain album form, which would otherwise read "/album/@demo/42" as the key
    // "@demo". With only three parts, "/album/@demo" does become that key.
    if (parts.size() >= 4 && parts[2].startsWith(u'@')) {
        if (const std::optional<Kind> remoteKind = kindNamed(kRemoteKinds, kind)) {
            const std::optional<QString> id = routes::decodeComponent(parts[3]);
            if (!id) return unknown;
            Route route(*remoteKind);
            route.sourceId_ = parts[2].mid(1);
            route.id_ = *id;
            return route;
        }
    }
    if (const std::optional<Kind> plain = kindNamed(kPlainKinds, kind)) return Route(*plain);
    // value(2) gives an empty tab when there is no third part, where indexing would go out of
    // range.
    if (kind == QLatin1String("library")) return library(parts.value(2));
    if (kind == QLatin1String("coverflow")) return coverflow(parts.value(2));
    if (kind == QLatin1String("album") && parts.size() >= 3) {
        const std::optional<QString> key = routes::decodeComponent(parts[2]);
        if (!key) return unknown;
        // Set directly and not through album(), which would turn the decoded key of
        // "/album/%40demo%2F42" into a source's item and so change the route's text.
        Route route(Kind::album);
        route.id_ = *key;
        return route;
    }
    return unknown;
}

QString Route::text() const
{
    // Has no default case, so a compiler that checks enum switches can point out a newly added
    // kind.
    switch (kind_) {
        case Kind::unknown: return text_;
        case Kind::library: return withTab(QStringLiteral("library"), tab_);
        case Kind::coverflow: return withTab(QStringLiteral("coverflow"), tab_);
        case Kind::album: return QStringLiteral("/album/") + routes::encodeComponent(id_);
        case Kind::remoteAlbum:
        case Kind::remoteArtist:
        case Kind::remotePlaylist:
            return u'/' + remoteKindName() + QStringLiteral("/@") + sourceId_ + u'/' + routes::encodeComponent(id_);
        case Kind::home:
        case Kind::discover:
        case Kind::search:
        case Kind::settings:
        case Kind::profile: return u'/' + nameOf(kPlainKinds, kind_);
    }
    return text_;
}

bool Route::isRemoteItem() const
{
    return kind_ == Kind::remoteAlbum || kind_ == Kind::remoteArtist || kind_ == Kind::remotePlaylist;
}

QString Route::remoteKindName() const { return nameOf(kRemoteKinds, kind_); }

QString Route::pageKind(const QString& text)
{
    const QString path = text.left(text.indexOf(u'?'));  // the whole text when it has no "?"
    // Skipping empty parts puts the page name at index 0, not 1 as in parse. Ids are left out of
    // the result: "/album/@demo/42" gives "/album".
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty()) return QStringLiteral("/");
    if (parts[0] == QLatin1String("library") && parts.size() >= 2) return QStringLiteral("/library/") + parts[1];
    return u'/' + parts[0];
}
