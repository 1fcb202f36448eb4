#include "plugin/worker/utf8_repair.h"

#include <cstring>

namespace plugin {

namespace {

constexpr char replacement[] = "\xEF\xBF\xBD";

// What a lead byte asks of the bytes after it: how many make the
// character, and the bounds of the second one, which keep out overlong
// forms, surrogates and code points above U+10FFFF. A length of 0: the byte
// starts no character.
struct Lead {
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

Lead leadOf(unsigned char byte)
{
    if (byte < 0x80) return {1};
    if (byte >= 0xC2 && byte <= 0xDF) return {2};
    Lead lead;
    if (byte >= 0xE0 && byte <= 0xEF) {
        lead.length = 3;
        if (byte == 0xE0) lead.low = 0xA0;
        if (byte == 0xED) lead.high = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        lead.length = 4;
        if (byte == 0xF0) lead.low = 0x90;
        if (byte == 0xF4) lead.high = 0x8F;
    }
    return lead;
}

// How many bytes at p fit the character their lead starts (end - p bytes
// left): the whole character when it is well-formed, else the start that
// one U+FFFD stands for (at least the lead).
int fitting(const unsigned char* p, const unsigned char* end, const Lead& lead)
{
    int taken = 1;
    while (taken < lead.length && p + taken < end) {
        const unsigned char next = p[taken];
        const bool fits = taken == 1 ? next >= lead.low && next <= lead.high : next >= 0x80 && next <= 0xBF;
        if (!fits) break;
        ++taken;
    }
    return taken;
}

// The length of the well-formed character at p, or 0.
int characterLength(const unsigned char* p, const unsigned char* end)
{
    const Lead lead = leadOf(p[0]);
    if (lead.length <= 1) return lead.length;
    return fitting(p, end, lead) == lead.length ? lead.length : 0;
}

// The offset of the first byte that does not start a well-formed character.
qsizetype firstIllFormed(const unsigned char* begin, const unsigned char* end)
{
    const unsigned char* p = begin;
    while (p < end) {
        // Runs of plain ASCII eight bytes at a time.
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, sizeof word);
            if (word & 0x8080808080808080ULL) break;
            p += 8;
        }
        if (p == end) break;
        const int length = characterLength(p, end);
        if (length == 0) return p - begin;
        p += length;
    }
    return end - begin;
}

// The code unit of the escape "\uXXXX" whose backslash is at `at`; -1 when
// no such escape starts there.
int escapedUnit(const QByteArray& text, qsizetype at)
{
    if (at + 6 > text.size() || text[at + 1] != 'u') return -1;
    int unit = 0;
    for (qsizetype i = at + 2; i < at + 6; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool isHighSurrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

QByteArray repairedUtf8(QByteArray bytes)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = begin + bytes.size();
    const qsizetype good = firstIllFormed(begin, end);
    if (good == bytes.size()) return bytes;

    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 2);
    out.append(bytes.constData(), good);
    const unsigned char* p = begin + good;
    while (p < end) {
        const int length = characterLength(p, end);
        if (length > 0) {
            out.append(reinterpret_cast<const char*>(p), length);
            p += length;
            continue;
        }
        out.append(replacement, 3);
        p += fitting(p, end, leadOf(*p));
    }
    return out;
}

QByteArray repairedJsonText(QByteArray text)
{
    text = repairedUtf8(std::move(text));
    qsizetype at = 0;
    while (at < text.size()) {
        // Backslashes start escapes only: outside strings JSON has none.
        const auto* found =
            static_cast<const char*>(std::memchr(text.constData() + at, '\\', size_t(text.size() - at)));
        if (!found) return text;
        at = found - text.constData();
        const int unit = escapedUnit(text, at);
        if (!isHighSurrogate(unit) && !isLowSurrogate(unit)) {
            at += 2;  // the backslash and the character it escapes
            continue;
        }
        if (isHighSurrogate(unit) && isLowSurrogate(escapedUnit(text, at + 6))) {
            at += 12;  // a pair
            continue;
        }
        // The same length: the rest of the text stays where it is.
        text.replace(at, 6, "\\ufffd");
        at += 6;
    }
    return text;
}

}  // namespace plugin
