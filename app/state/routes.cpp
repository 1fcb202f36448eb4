#include "state/routes.h"

#include <QStringDecoder>
#include <QStringList>
#include <QUrl>

namespace routes {

namespace {

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

bool isRemoteKind(const QString& kind)
{
    return kind == QLatin1String("album") || kind == QLatin1String("artist") || kind == QLatin1String("playlist");
}

// "/album/@demo/42" splits into "", "album", "@demo", "42".
bool hasRemoteForm(const QStringList& parts)
{
    return parts.size() >= 4 && parts[2].startsWith(u'@') && isRemoteKind(parts[1]);
}

}  // namespace

QString encodeComponent(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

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
        if (percent + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[percent + 1].unicode());
        const int low = hexValue(text[percent + 2].unicode());
        if (high < 0 || low < 0) return std::nullopt;
        bytes.append(char(high * 16 + low));
        i = percent + 3;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(bytes);
    if (utf8.hasError()) return std::nullopt;
    return decoded;
}

std::optional<RemoteItem> remoteItemOf(const QString& route)
{
    const QStringList parts = route.split(u'/');
    if (!hasRemoteForm(parts)) return std::nullopt;
    const auto id = decodeComponent(parts[3]);
    if (!id) return std::nullopt;
    return RemoteItem{parts[1], parts[2].mid(1), *id};
}

std::optional<QString> albumKeyOf(const QString& route)
{
    const QStringList parts = route.split(u'/');
    if (parts.size() < 3 || parts[1] != QLatin1String("album") || hasRemoteForm(parts)) return std::nullopt;
    return decodeComponent(parts[2]);
}

}  // namespace routes
