/*
 * Converts program arguments to UTF-8 strictly: one malformed sequence empties the whole argument
 * instead of being replaced. entrypointArgs() hands each argument to argumentToUtf8(), which
 * decodes it to UTF-16 and passes it through toUtf8() for the length cap and the surrogate check.
 */
#include "entrypoint_args.h"

#include <QStringDecoder>

namespace runner {

QByteArray toUtf8(const char16_t* text)
{
    if (!text) return {};
    qsizetype length = 0;
    while (length < kMaxConvertedUnits && text[length] != u'\0') ++length;
    return toUtf8(QStringView(text, length));
}

QByteArray toUtf8(QStringView text)
{
    text = text.left(kMaxConvertedUnits);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        if (unit.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate()) return {};
            ++i;
        } else if (unit.isLowSurrogate()) {
            return {};
        }
    }
    return text.toUtf8();
}

QByteArray argumentToUtf8(const char* argument)
{
    if (!argument) return {};
    // Stateless makes a sequence cut off at the end an error rather than input held for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(argument));
    if (decoder.hasError()) return {};
    return toUtf8(QStringView(text));
}

QList<QByteArray> entrypointArgs(int argc, const char* const* argv)
{
    QList<QByteArray> args;
    if (!argv) return args;
    for (int i = 1; i < argc; ++i) args.append(argumentToUtf8(argv[i]));
    return args;
}

}  // namespace runner
