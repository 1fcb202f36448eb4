/*
 * Builds test names by joining pieces. name() asks piece() for piece 0, 1, 2 and so on until the
 * next one would pass the limit. shapes() lists the words piece() is called with; "plain" has no
 * branch there and shares the final "N" with unknown shapes.
 */
#include "support/hostile_names.h"

namespace hostile_names {

namespace {

// The shape's i-th piece.
QString piece(const QString& shape, int i)
{
    const auto pick = [i](std::initializer_list<const char*> pieces) {
        return QString::fromUtf8(pieces.begin()[std::size_t(i) % pieces.size()]);
    };
    if (shape == QLatin1String("arabic"))
        return pick({"\u0645\u0631\u062D\u0628\u0627 ", "\u0628\u0627\u0644\u0639\u0627\u0644\u0645 ",
                     "\u0627\u0644\u0645\u0648\u0633\u064A\u0642\u0649 ",
                     "\u0644\u0640\u064A\u0640\u0644\u0640\u0629 "});
    if (shape == QLatin1String("zalgo")) {
        QString letter(QChar(u'a' + i % 26));
        // The step of 5 shares no factor with 112 (0x70), so the twelve marks on a letter all
        // differ. Letter and marks make 13 units.
        for (int k = 0; k < 12; ++k) letter += QChar(0x300 + (i * 7 + k * 5) % 0x70);
        return letter;
    }
    // No piece closes the direction it opens, so the nesting deepens along the name.
    if (shape == QLatin1String("bidi"))
        return pick(
            {"\u202B"
             "ab",
             "\u2067"
             "cd",
             "\u202E"
             "ef",
             "\u2066"
             "gh",
             "\u202A"
             "ij",
             "\u2068"
             "kl"});
    if (shape == QLatin1String("combining"))
        return (i == 0 ? QStringLiteral("e") : QString()) + QChar(0x300 + i % 0x70);
    if (shape == QLatin1String("mixed"))
        return pick({"a", "\u0628", "\u05E9", "\u0915\u094D\u0937", "\u0E01\u0E48", "\u4E2D", "\u0416", "\u03A9",
                     "\u10D5", "\uD55C", "\u3042", "\xF0\x9F\x98\x80", "\uFDFA", "\u200F"});
    if (shape == QLatin1String("emoji"))
        return QString::fromUtf8("\xF0\x9F\x91\xA8\u200D\xF0\x9F\x91\xA9\u200D\xF0\x9F\x91\xA7\u200D\xF0\x9F\x91\xA6");
    return QStringLiteral("N");
}

}  // namespace

QStringList shapes()
{
    return {QStringLiteral("plain"),     QStringLiteral("arabic"), QStringLiteral("zalgo"), QStringLiteral("bidi"),
            QStringLiteral("combining"), QStringLiteral("mixed"),  QStringLiteral("emoji")};
}

QString name(const QString& shape, qsizetype units)
{
    QString out;
    for (int i = 0;; ++i) {
        const QString next = piece(shape, i);
        // A piece goes in whole or not at all, so a name can fall short of the limit: zalgo at
        // 1023 units stops after 78 pieces, at 1014.
        if (out.size() + next.size() > units) return out;
        out += next;
    }
}

}  // namespace hostile_names
