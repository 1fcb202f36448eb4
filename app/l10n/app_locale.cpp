/*
 * Parses, normalises, compares and prints locale codes. The constructor fixes the letter case, and
 * fromTag ends in it, so parsed tags get the same form. Deprecated codes are kept as given and
 * replaced only when a canonical form is asked for, which is what equality does; the printed forms
 * show the stored codes.
 */
#include "l10n/app_locale.h"

#include <QList>
#include <QStringList>

namespace l10n {

namespace {

// Matches lower-case codes only, which the Locale constructor provides. A code not listed here
// comes back unchanged.
QString canonicalLanguageCode(const QString& code)
{
    if (code == u"iw") return QStringLiteral("he");
    if (code == u"in") return QStringLiteral("id");
    if (code == u"ji") return QStringLiteral("yi");
    if (code == u"jw") return QStringLiteral("jv");
    if (code == u"mo") return QStringLiteral("ro");
    return code;
}

// Expects upper case, as the Locale constructor stores it.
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

// Accepts ASCII letters only. An empty part also gives true, so fromTag checks the length first.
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

// The present codes joined with the separator.
QString joinedCodes(const Locale& locale, QChar separator)
{
    QStringList parts{locale.languageCode};
    if (!locale.scriptCode.isEmpty()) parts << locale.scriptCode;
    if (!locale.countryCode.isEmpty()) parts << locale.countryCode;
    return parts.join(separator);
}

}  // namespace

// An empty script stays empty, since left(1) and mid(1) of it are both empty.
Locale::Locale(const QString& language, const QString& script, const QString& country)
    : languageCode(language.toLower()),
      scriptCode(script.left(1).toUpper() + script.mid(1).toLower()),
      countryCode(country.toUpper())
{}

Locale Locale::fromTag(QStringView tag)
{
    QList<QStringView> parts;
    qsizetype start = 0;
    // Runs one step past the end so that the last part is closed without a trailing separator. An
    // empty tag therefore still yields one empty part, which keeps parts.first() valid below.
    for (qsizetype i = 0; i <= tag.size(); ++i) {
        if (i == tag.size() || tag[i] == u'-' || tag[i] == u'_') {
            parts << tag.mid(start, i - start);
            start = i + 1;
        }
    }
    QString script;
    QString country;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QStringView part = parts[i];
        // The first script and the first country win, and a script counts only before the country:
        // "zh-Hant-TW" gives both, while "zh-TW-Hant" gives TW and no script.
        if (part.size() == 4 && allLetters(part) && script.isEmpty() && country.isEmpty()) {
            script = part.toString();
        } else if (((part.size() == 2 && allLetters(part)) || (part.size() == 3 && allDigits(part))) &&
                   country.isEmpty()) {
            country = part.toString();
        }
    }
    return Locale(parts.first().toString(), script, country);
}

QString Locale::canonicalLanguage() const { return canonicalLanguageCode(languageCode); }

QString Locale::canonicalCountry() const { return canonicalCountryCode(countryCode); }

QString Locale::toLanguageTag() const { return joinedCodes(*this, u'-'); }

QString Locale::toString() const { return joinedCodes(*this, u'_'); }

// "iw" and "he" compare equal here, although toString still prints them differently.
bool Locale::operator==(const Locale& other) const
{
    return canonicalLanguage() == other.canonicalLanguage() && scriptCode == other.scriptCode &&
           canonicalCountry() == other.canonicalCountry();
}

}  // namespace l10n
