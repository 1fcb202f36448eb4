/*
 * Reads tool arguments out of client JSON, finds the source a tool works on and writes tracks back
 * as JSON. The readers do not reject a value of the wrong type: they return the fallback or no
 * value, and leave it to the tool to decide whether that matters. resolveSource() is different and
 * reports a failure by throwing. The two track writers share field names, but omit fields that
 * have no value.
 */
#include "mcp/tool_args.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/errors.h"
#include "core/lenient.h"
#include "core/text_cut.h"
#include "l10n/l10n.h"
#include "music/source.h"
#include "state/app_state.h"

namespace mcp::tools_core {

namespace {

// Far beyond any offset, index or duration a tool accepts, and well inside
// what a 64-bit integer holds.
constexpr double kIntegerBound = 1e15;

// Converting NaN or an out-of-range double to an integer is undefined in C++, so both are dealt
// with before the cast: -2.7 gives -2, 1e20 gives 1e15, and NaN gives none.
std::optional<qint64> integerOf(double value)
{
    if (!std::isfinite(value)) return std::nullopt;
    return qint64(std::clamp(std::trunc(value), -kIntegerBound, kIntegerBound));
}

std::optional<double> finite(double value) { return std::isfinite(value) ? std::optional(value) : std::nullopt; }

}  // namespace

QString _str(const Json& arguments, const char* key, const QString& fallback)
{
    const Json& value = models::field(arguments, key);
    // The fallback is returned as given, without trimming. A blank text is still a text and yields
    // "", not the fallback.
    if (!value.is_string()) return fallback;
    return json::toQString(value.get_ref<const std::string&>()).trimmed();
}

QString _name(const Json& arguments, const char* key, const QString& fallback)
{
    // The cut applies to the fallback too, so the length bound holds for whatever is returned.
    return text_cut::cut(_str(arguments, key, fallback), kMaxNameChars);
}

qint64 _int(const Json& arguments, const char* key, qint64 fallback)
{
    const Json& value = models::field(arguments, key);
    if (value.is_number_integer()) {
        // The unsigned case comes first because is_number_integer() covers it as well; reading
        // 2^63 as signed would turn it negative, whereas here it becomes 1e15.
        if (value.is_number_unsigned()) return qint64(std::min<quint64>(value.get<quint64>(), quint64(kIntegerBound)));
        return std::clamp<qint64>(value.get<qint64>(), -qint64(kIntegerBound), qint64(kIntegerBound));
    }
    // A fraction is truncated, so 2.9 gives 2; a float that is not finite falls back.
    if (value.is_number_float()) return integerOf(value.get<double>()).value_or(fallback);
    if (value.is_string()) {
        if (auto parsed = models::integerFromText(json::toQString(value.get_ref<const std::string&>())))
            return std::clamp<qint64>(*parsed, -qint64(kIntegerBound), qint64(kIntegerBound));
    }
    return fallback;
}

std::optional<bool> _bool(const Json& arguments, const char* key)
{
    const Json& value = models::field(arguments, key);
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_string()) {
        const QString text = json::toQString(value.get_ref<const std::string&>());
        // The text is not trimmed, so " true " gives none, as do the numbers 0 and 1.
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    }
    return std::nullopt;
}

std::optional<double> _double(const Json& arguments)
{
    const Json& value = models::field(arguments, "value");
    if (value.is_number()) return finite(value.get<double>());
    if (value.is_string()) {
        bool ok = false;
        const double parsed = json::toQString(value.get_ref<const std::string&>()).trimmed().toDouble(&ok);
        // The flag separates a real "0" from text that is no number. "nan" and "inf" do parse as
        // doubles, which is why finite() is still needed here.
        if (ok) return finite(parsed);
    }
    return std::nullopt;
}

QString sourceDisplayName(const Source& source)
{
    return source.id() == QLatin1String("local") ? l10n::L().sourceLocal() : source.info().name;
}

// An explicitly given id is never replaced by another source; a blank id starts with the active
// source and may move on to one that supports requireOp.
std::shared_ptr<Source> resolveSource(const AppState& state, const QString& id, const std::optional<QString>& requireOp)
{
    const QString given = id.trimmed();
    const QString wanted = given.isEmpty() ? state.sourceId() : given;
    const std::shared_ptr<Source> source = state.sources().get(wanted);
    if (source && (!requireOp || source->can(*requireOp))) return source;
    if (given.isEmpty()) {
        // Without a required operation, a source that was found has already been returned, so
        // reaching this point means there is no active source.
        if (!requireOp) throw ArgumentError(QStringLiteral("No music source available."));
        // The first source in registry order that can do it wins: if the active one cannot, and
        // the second and third can, the second is returned.
        for (const auto& candidate : state.sources().all()) {
            if (candidate->can(*requireOp)) return candidate;
        }
        throw SourceError(SourceErrorKind::unsupported,
                          QStringLiteral("No loaded music source supports ") + *requireOp + u'.');
    }
    // Has to precede the last throw, which dereferences source. Past this check requireOp is set
    // too, or the source would have been returned above.
    if (!source) throw ArgumentError(QStringLiteral("Music source \"") + given + QStringLiteral("\" not found."));
    throw SourceError(SourceErrorKind::unsupported, QStringLiteral("Source \"") + sourceDisplayName(*source) +
                                                        QStringLiteral("\" does not support ") + *requireOp + u'.');
}

Json serializeTrack(const data::Track& track)
{
    Json j = Json::object();
    j["title"] = json::toStd(track.name);
    j["artist"] = json::toStd(track.artists);
    if (!track.album.isEmpty()) j["album"] = json::toStd(track.album);
    j["duration"] = track.seconds;
    // An entry without a track still gets title, artist and duration, but neither source nor id,
    // so clients cannot count on those two.
    if (track.track) {
        j["source"] = json::toStd(track.track->source);
        j["id"] = json::toStd(track.track->id);
        if (!track.track->album.id.isEmpty()) j["albumId"] = json::toStd(track.track->album.id);
    }
    return j;
}

Json serializeModelTrack(const Track& track, const QString& sourceId)
{
    Json j = Json::object();
    // The track's own source takes precedence over sourceId; if both are empty, the field is left
    // out.
    const QString source = track.source.isEmpty() ? sourceId : track.source;
    if (!source.isEmpty()) j["source"] = json::toStd(source);
    j["id"] = json::toStd(track.id);
    j["title"] = json::toStd(track.name);
    j["artist"] = json::toStd(track.artistNames());
    if (!track.album.name.isEmpty()) j["album"] = json::toStd(track.album.name);
    if (!track.album.id.isEmpty()) j["albumId"] = json::toStd(track.album.id);
    // Milliseconds become whole seconds, with halves rounded away from zero: 214500 gives 215 and
    // 214499 gives 214.
    j["duration"] = qint64(std::llround(double(track.duration) / 1000.0));
    // Written just when true, so a missing key means that the track is not marked unavailable.
    if (track.unavailable) j["unavailable"] = true;
    return j;
}

}  // namespace mcp::tools_core
