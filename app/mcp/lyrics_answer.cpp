/*
 * Turns lyrics into the Json value for one of three formats, keeping a running byte count and
 * giving up with nullopt as soon as it passes the bound. The raw format skips parsing; the other
 * two share the parsed lines, each cut to a maximum length.
 */
#include "mcp/lyrics_answer.h"

#include "core/step_probe.h"
#include "core/text_cut.h"
#include "music/lrc.h"
#include "state/lyric_limits.h"

namespace mcp {

namespace {

// After a format error the empty list makes "lines" an empty array and sends plain text to its raw
// fallback.
QList<LyricLine> linesOf(const Lyrics& lyrics)
{
    try {
        return lrc::lyricLines(lyrics);
    } catch (const lrc::LrcFormatError&) {
        return {};  // an offset beyond reach: no timed lines
    }
}

std::string cutLine(const QString& text) { return json::toStd(text_cut::cut(text, kMaxLyricLineChars)); }

// Keys and punctuation of one entry of "lines", beside its texts.
constexpr size_t kLineEntryBytes = 48;

}  // namespace

std::optional<Json> lyricsAnswer(const Lyrics& lyrics, const QString& format, const QString& sourceId,
                                 const QString& trackId, qsizetype bound)
{
    probe::step("get_lyrics: build");
    Json result = Json::object();
    result["source"] = json::toStd(sourceId);
    result["id"] = json::toStd(trackId);
    // What the value's text holds so far; escapes only add to it.
    size_t size = 0;
    // Adds before comparing, so a call both reserves and checks; exactly the bound still fits.
    // With a bound of 100, a line entry with 30 bytes of text brings the count to 78, and a second
    // one to 156, which fails.
    const auto fits = [&](size_t more) {
        size += more;
        return size <= size_t(bound);
    };

    if (format == QLatin1String("lrc")) {
        std::string lrc = json::toStd(lyrics.lrc);
        std::string translation = json::toStd(lyrics.translation);
        if (!fits(lrc.size() + translation.size())) return std::nullopt;
        result["lrc"] = std::move(lrc);
        if (!translation.empty()) result["translation"] = std::move(translation);
        return result;
    }
    const QList<LyricLine> lines = linesOf(lyrics);
    if (format == QLatin1String("lines")) {
        Json list = Json::array();
        for (const LyricLine& line : lines) {
            std::string text = cutLine(line.text);
            std::string translation = cutLine(line.translation);
            if (!fits(kLineEntryBytes + text.size() + translation.size())) return std::nullopt;
            Json entry = Json::object();
            entry["startMs"] = line.start;
            entry["text"] = std::move(text);
            if (!translation.empty()) entry["translation"] = std::move(translation);
            list.push_back(std::move(entry));
        }
        result["lines"] = std::move(list);
        return result;
    }
    // The lines joined by line breaks, each followed by its translation.
    std::string text;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::string part = cutLine(lines[i].text);
        const std::string translation = cutLine(lines[i].translation);
        // The 2 covers the line breaks before the text and before the translation, counted even
        // where none is written, so the count never falls short.
        if (!fits(part.size() + translation.size() + 2)) return std::nullopt;
        if (i > 0) text += '\n';
        text += part;
        if (!translation.empty()) {
            text += '\n';
            text += translation;
        }
    }
    // Reached when there are no timed lines, or just one that is empty; two empty lines already
    // give a line break. The raw text is then used whole, without the cut per line, but still
    // against the bound.
    if (text.empty()) {
        text = json::toStd(lyrics.lrc);
        if (!fits(text.size())) return std::nullopt;
    }
    result["text"] = std::move(text);
    return result;
}

}  // namespace mcp
