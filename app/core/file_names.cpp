/*
 * Converts paths between the system's bytes and QString so that bytes outside well-formed UTF-8
 * survive the round trip. fromNative holds such bytes as characters of the block and toNative
 * turns them back. This works only because fromNative refuses names that already contain a
 * character of the block.
 */
#include "core/file_names.h"

namespace file_names {

namespace {

constexpr char16_t kFirstHeld = 0xEF80;  // stands for the byte 0x80
constexpr char16_t kLastHeld = 0xEFFF;   // for 0xFF

bool isHeld(QChar c) { return c.unicode() >= kFirstHeld && c.unicode() <= kLastHeld; }

bool holdsAny(const QString& text)
{
    for (const QChar c : text)
        if (isHeld(c)) return true;
    return false;
}

// The code point of the well-formed UTF-8 character at p (end - p bytes
// left) and its length; a length of 0 when none starts there.
struct Decoded {
    char32_t code = 0;
    int length = 0;
};

// The lead byte fixes the length and the range of the second byte; later bytes take 0x80 to 0xBF.
// For C3 A9 the code is (0x03 << 6) | 0x29 = 0xE9, length 2. There must be at least one byte at p.
Decoded decodeAt(const unsigned char* p, const unsigned char* end)
{
    const unsigned char lead = p[0];
    if (lead < 0x80) return {lead, 1};
    int length = 0;
    char32_t code = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 could only start overlong forms, so they count as malformed.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return {};
    }
    if (end - p < length) return {};
    for (int i = 1; i < length; ++i) {
        const unsigned char next = p[i];
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return {};
        code = (code << 6) | (next & 0x3F);
    }
    return {code, length};
}

}  // namespace

QByteArray toNative(const QString& path)
{
    if (!holdsAny(path)) return path.toUtf8();
    QByteArray native;
    // Enough for any text: one UTF-16 unit takes at most three bytes, a surrogate pair four.
    native.reserve(path.size() * 3);
    qsizetype from = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!isHeld(path[i])) continue;
        native += QStringView(path).sliced(from, i - from).toUtf8();
        // U+EFE9 becomes 0x69 + 0x80 = 0xE9.
        native += char(path[i].unicode() - kFirstHeld + 0x80);
        from = i + 1;
    }
    native += QStringView(path).sliced(from).toUtf8();
    return native;
}

std::optional<QString> fromNative(QByteArrayView native)
{
    if (native.isValidUtf8()) {
        QString path = QString::fromUtf8(native);
        if (holdsAny(path)) return std::nullopt;
        return path;
    }
    QString path;
    path.reserve(native.size());
    const auto* p = reinterpret_cast<const unsigned char*>(native.data());
    const auto* end = p + native.size();
    while (p < end) {
        const Decoded character = decodeAt(p, end);
        if (character.length == 0) {
            // Only this byte is held and decoding restarts at the next one. It is at least 0x80,
            // since decodeAt accepts all of ASCII.
            path += QChar(char16_t(kFirstHeld + (*p - 0x80)));
            ++p;
            continue;
        }
        // EE BE 80, for example, is U+EF80 itself; toNative would make the single byte 0x80 of it.
        if (character.code >= kFirstHeld && character.code <= kLastHeld) return std::nullopt;
        path += QString::fromUcs4(&character.code, 1);
        p += character.length;
    }
    return path;
}

QString shown(const QString& path)
{
    if (!holdsAny(path)) return path;
    QString text = path;
    for (QChar& c : text)
        if (isHeld(c)) c = QChar::ReplacementCharacter;
    return text;
}

QString localFileOf(const QUrl& url)
{
    if (!url.isLocalFile()) return {};
    // The fully encoded path is plain ASCII, so toLatin1 loses nothing and %E9 comes out as the
    // byte 0xE9.
    const QByteArray native = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (native.isEmpty() || QByteArrayView(native).isValidUtf8()) return url.toLocalFile();
    return fromNative(native).value_or(url.toLocalFile());
}

}  // namespace file_names
