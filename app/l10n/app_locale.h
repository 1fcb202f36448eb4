#pragma once

#include <QString>
#include <QStringView>

namespace l10n {

// An interface locale: a language code with an optional script and country.
// Unlike QLocale it keeps exactly the codes it was given (QLocale fills in a
// likely script and country), which the language choice depends on: "zh"
// with country TW but no script is a different locale from zh-Hant.
struct Locale {
    QString languageCode;
    QString scriptCode;   // "Hant", or empty
    QString countryCode;  // "TW", or empty

    Locale() = default;
    // Codes in any case; they are kept as "zh", "Hant", "TW".
    Locale(const QString& language, const QString& script = {}, const QString& country = {});

    // Reads a language tag such as "zh-Hant-TW", "en_US" or "ZH_tw": the first
    // part is the language, a later four-letter part the script and a later
    // two-letter (or three-digit) part the country; anything else is ignored.
    static Locale fromTag(QStringView tag);

    // The language code with deprecated codes replaced ("iw" -> "he").
    QString canonicalLanguage() const;
    // The country code with deprecated region codes replaced ("BU" -> "MM").
    QString canonicalCountry() const;

    // The present codes joined with "-" ("zh-Hant", "en").
    QString toLanguageTag() const;
    // The present codes joined with "_" ("zh_Hant").
    QString toString() const;

    // Compares the canonical forms of the three codes.
    bool operator==(const Locale& other) const;
};

}  // namespace l10n
