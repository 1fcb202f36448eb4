/*
 * Turns the boot record and its limits into JSON and back, and reads an id from the raw text of a
 * frame without parsing the rest. Writer and reader of a record share their key names as plain
 * literals, so a new or renamed field has to change in both. The limits travel nested inside the
 * boot record. Reading is lenient: a limit that is not a number keeps its default instead of
 * failing the whole record.
 */
#include "plugin/worker_protocol.h"

#include "core/lenient.h"
#include "core/text_cut.h"

namespace plugin {

const QStringList& pluginOps()
{
    static const QStringList ops{"signIn",
                                 "signOut",
                                 "account",
                                 "profile",
                                 "home",
                                 "browse",
                                 "search",
                                 "hotSearches",
                                 "suggest",
                                 "library",
                                 "recent",
                                 "played",
                                 "liked",
                                 "isLiked",
                                 "like",
                                 "album",
                                 "artist",
                                 "saveAlbum",
                                 "followArtist",
                                 "savedAlbums",
                                 "playlists",
                                 "playlist",
                                 "savePlaylist",
                                 "createPlaylist",
                                 "renamePlaylist",
                                 "deletePlaylist",
                                 "addToPlaylist",
                                 "removeFromPlaylist",
                                 "movePlaylistTrack",
                                 "lyrics",
                                 "stream",
                                 "similar",
                                 "station",
                                 "dislike",
                                 "trackMenu",
                                 "menuAction",
                                 "comments",
                                 "postComment",
                                 "likeComment"};
    return ops;
}

namespace {

// Any number is taken as milliseconds, 0 included; the fallback serves only for a value that is
// not a number.
std::chrono::milliseconds msOr(const Json& map, const char* key, std::chrono::milliseconds fallback)
{
    const Json& v = models::field(map, key);
    return v.is_number() ? std::chrono::milliseconds(models::_i(v)) : fallback;
}

}  // namespace

Json WorkerLimits::toJson() const
{
    return {{"entry", entry.count()},         {"grace", grace.count()},
            {"load", load.count()},           {"call", call.count()},
            {"stream", stream.count()},       {"signIn", signIn.count()},
            {"fetchWait", fetchWait.count()}, {"connect", connect.count()},
            {"addressSpace", addressSpace},   {"programKeep", programKeep.count()}};
}

WorkerLimits WorkerLimits::fromJson(const Json& value)
{
    // Starts from the defaults and passes each one as its own fallback, so {"entry":500} changes
    // the entry limit alone.
    WorkerLimits l;
    l.entry = msOr(value, "entry", l.entry);
    l.grace = msOr(value, "grace", l.grace);
    l.load = msOr(value, "load", l.load);
    l.call = msOr(value, "call", l.call);
    l.stream = msOr(value, "stream", l.stream);
    l.signIn = msOr(value, "signIn", l.signIn);
    l.fetchWait = msOr(value, "fetchWait", l.fetchWait);
    l.connect = msOr(value, "connect", l.connect);
    l.programKeep = msOr(value, "programKeep", l.programKeep);
    const Json& space = models::field(value, "addressSpace");
    if (space.is_number()) l.addressSpace = models::_i(space);
    return l;
}

Json Boot::toJson() const
{
    // Made an object up front: without settings the record then holds {} and not null.
    Json settingsMap = Json::object();
    for (auto it = settings.begin(); it != settings.end(); ++it)
        settingsMap[json::toStd(it.key())] = json::toStd(it.value());
    // An unset proxy is written as null. The reader accepts only an object there, so it comes back
    // unset.
    return {
        {"folder", json::toStd(folder)},     {"dataDir", json::toStd(dataDir)}, {"manifest", manifest.toStdString()},
        {"language", json::toStd(language)}, {"settings", settingsMap},         {"proxy", proxy ? *proxy : Json()},
        {"allowPrograms", allowPrograms},    {"limits", limits.toJson()}};
}

Boot Boot::fromJson(const Json& value)
{
    Boot b;
    b.folder = models::_s(models::field(value, "folder"));
    b.dataDir = models::_s(models::field(value, "dataDir"));
    b.manifest = models::_s(models::field(value, "manifest")).toUtf8();
    b.language = models::_s(models::field(value, "language"));
    const QMap<QString, QString> settings = models::textMap(models::field(value, "settings"));
    b.settings = settings;
    const Json& proxy = models::field(value, "proxy");
    if (proxy.is_object()) b.proxy = proxy;
    b.allowPrograms = models::_b(models::field(value, "allowPrograms"));
    b.limits = WorkerLimits::fromJson(models::field(value, "limits"));
    return b;
}

std::optional<WrittenId> idAfter(QByteArrayView text, QByteArrayView head)
{
    if (!text.startsWith(head)) return std::nullopt;
    // Stops after 18 digits, which always fit a qint64, so the conversion cannot overflow. For
    // ["result",42,true the head is 10 bytes long, the scan ends at 12 and the id is 42.
    qsizetype at = head.size();
    while (at < text.size() && at - head.size() < 18 && text[at] >= '0' && text[at] <= '9') ++at;
    // No digit right after the head means no id; a minus sign or a quote ends up here too.
    if (at == head.size()) return std::nullopt;
    return WrittenId{text.sliced(head.size(), at - head.size()).toLongLong(), at};
}

std::optional<qint64> resultIdOf(QByteArrayView frameHead)
{
    // The digits, then the comma after them: an id cut short is no id.
    const std::optional<WrittenId> id = idAfter(frameHead, "[\"result\",");
    // The comma also rules out ids of more than 18 digits: the scan stops early and finds another
    // digit in its place.
    if (!id || id->end >= frameHead.size() || frameHead[id->end] != ',') return std::nullopt;
    return id->id;
}

// The prefix takes 7 bytes and leaves 8 for the id: "abcdefghij" becomes "plugin:abcdefgh". The
// length is measured in UTF-8 while characters are chopped from the QString, so an id outside
// ASCII keeps fewer of them.
QByteArray processName(const QString& pluginId)
{
    // The kernel keeps 15 bytes of a thread's name; cut at a character boundary.
    QString name = QStringLiteral("plugin:") + pluginId;
    while (name.toUtf8().size() > 15) name.chop(1);
    return name.toUtf8();
}

QString cutErrorText(const QString& text) { return text_cut::cut(text, maxErrorText); }

}  // namespace plugin
