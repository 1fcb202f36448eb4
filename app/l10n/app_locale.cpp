#include "l10n/app_locale.h"

#include <QList>
#include <QStringList>

namespace l10n {

namespace {

QString canonicalLanguageCode(const QString& code)
{
    if (code == u"iw") return QStringLiteral("he");
    if (code == u"in") return QStringLiteral("id");
    if (code == u"ji") return QStringLiteral("yi");
    if (code == u"jw") return QStringLiteral("jv");
    if (code == u"mo") return QStringLiteral("ro");
    return code;
}

QString canonicalCountryCode(const QString& code)
{
    if (code == u"BU") return QStringLiteral("MM");
    if (code == u"DD") return QStringLiteral("DE");
    if (code == u"FX") return QStringLiteral("FR");
    if (code == u"TP") return QStringLiteral("TL");
    if (code == u"YD") return QStringLiteral("YE");
    if (code == u"ZR") return QStringLiteral("CD");
    return code;
}

bool allLetters(QStringView part)
{
    for (QChar c : part) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) return false;
    }
    return true;
}

bool allDigits(QStringView part)
{
    for (QChar c : part) {
        if (c < u'0' || c > u'9') return false;
    }
    return true;
}

}  // namespace

Locale::Locale(QString language, QString script, QString country)
    : languageCode(std::move(language)), scriptCode(std::move(script)), countryCode(std::move(country))
{
}

Locale Locale::fromTag(QStringView tag)
{
    Locale locale;
    QList<QStringView> parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= tag.size(); ++i) {
        if (i == tag.size() || tag[i] == u'-' || tag[i] == u'_') {
            parts << tag.mid(start, i - start);
            start = i + 1;
        }
    }
    locale.languageCode = parts.first().toString().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QStringView part = parts[i];
        if (part.size() == 4 && allLetters(part) && locale.scriptCode.isEmpty() && locale.countryCode.isEmpty()) {
            locale.scriptCode = part.left(1).toString().toUpper() + part.mid(1).toString().toLower();
        } else if (((part.size() == 2 && allLetters(part)) || (part.size() == 3 && allDigits(part)))
                   && locale.countryCode.isEmpty()) {
            locale.countryCode = part.toString().toUpper();
        }
    }
    return locale;
}

QString Locale::canonicalLanguage() const
{
    return canonicalLanguageCode(languageCode);
}

QString Locale::canonicalCountry() const
{
    return canonicalCountryCode(countryCode);
}

QString Locale::toLanguageTag() const
{
    QStringList parts{languageCode};
    if (!scriptCode.isEmpty()) parts << scriptCode;
    if (!countryCode.isEmpty()) parts << countryCode;
    return parts.join(u'-');
}

QString Locale::toString() const
{
    QStringList parts{languageCode};
    if (!scriptCode.isEmpty()) parts << scriptCode;
    if (!countryCode.isEmpty()) parts << countryCode;
    return parts.join(u'_');
}

bool Locale::operator==(const Locale& other) const
{
    return canonicalLanguage() == other.canonicalLanguage() && scriptCode == other.scriptCode
        && canonicalCountry() == other.canonicalCountry();
}

}  // namespace l10n
