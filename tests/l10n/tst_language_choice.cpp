/*
 * Checks how language tags are read into Locale values, how a list of preferred languages is
 * reduced to one the app supports, and which text table a tag or a Locale selects. The
 * table-driven tests come in pairs: a slot ending in _data fills named columns, and the slot
 * without that ending runs once per row. The tests share no state. Chinese is the case to watch:
 * functions that take a tag or a preference list look at the country as well as the script, while
 * bcp47Of and the lookup by Locale go by the script alone.
 */
#include <QTest>

#include "core/errors.h"
#include "l10n/l10n.h"

using l10n::Locale;

// Lets a Locale be stored in a test table, as addColumn<Locale> and QFETCH do below. The macro has
// to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(l10n::Locale)

namespace {

// "en-US, fr" -> two locales; "" -> an empty list.
QList<Locale> localesOf(const QString& tags)
{
    // Skipping empty parts is what turns "" into an empty list; without it the split would give
    // one empty tag and so one empty Locale. Trimming removes the blank after the comma, so
    // "it-IT, fr-FR" gives "fr-FR" and not " fr-FR".
    QList<Locale> locales;
    for (const QString& tag : tags.split(u',', Qt::SkipEmptyParts)) locales << Locale::fromTag(tag.trimmed());
    return locales;
}

}  // namespace

class TestLanguageChoice : public QObject {
    Q_OBJECT

private slots:
    void readsTags_data()
    {
        // Each row gives the tag, the three codes expected from it and the joined text. An empty
        // code means that the tag holds no such part.
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("text");
        QTest::newRow("language") << "en"
                                  << "en"
                                  << ""
                                  << ""
                                  << "en";
        QTest::newRow("country") << "en-US"
                                 << "en"
                                 << ""
                                 << "US"
                                 << "en_US";
        // Both separators are accepted and the case is put right for each part: "ZH" becomes "zh"
        // and "tw" becomes "TW".
        QTest::newRow("underscore, odd case") << "ZH_tw"
                                              << "zh"
                                              << ""
                                              << "TW"
                                              << "zh_TW";
        // A second part of four letters is a script, so it fills scriptCode, gets one capital
        // letter and leaves the country empty.
        QTest::newRow("script") << "zh-hant"
                                << "zh"
                                << "Hant"
                                << ""
                                << "zh_Hant";
        QTest::newRow("script and country") << "zh-Hans-HK"
                                            << "zh"
                                            << "Hans"
                                            << "HK"
                                            << "zh_Hans_HK";
        // Three digits count as a country code, just as two letters do.
        QTest::newRow("numeric region") << "es-419"
                                        << "es"
                                        << ""
                                        << "419"
                                        << "es_419";
        // The part after the country leaves no trace: neither the codes nor the text mention 1996.
        QTest::newRow("variant ignored") << "de-DE-1996"
                                         << "de"
                                         << ""
                                         << "DE"
                                         << "de_DE";
        // An empty tag is no error. It gives three empty codes, and the text has no stray
        // separators.
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << ""
                               << "";
    }

    void readsTags()
    {
        QFETCH(QString, tag);
        QFETCH(QString, language);
        QFETCH(QString, script);
        QFETCH(QString, country);
        QFETCH(QString, text);
        const Locale locale = Locale::fromTag(tag);
        QCOMPARE(locale.languageCode, language);
        QCOMPARE(locale.scriptCode, script);
        QCOMPARE(locale.countryCode, country);
        QCOMPARE(locale.toString(), text);
        // The two text forms differ only in their separator, so the expected tag is derived from
        // the text column: "zh_Hans_HK" becomes "zh-Hans-HK". The replacement works on a copy
        // because QString::replace changes the string it is called on.
        QCOMPARE(locale.toLanguageTag(), QString(text).replace(u'_', u'-'));
    }

    void equalityUsesCanonicalCodes()
    {
        // Old codes compare equal to the ones that replaced them, for languages (iw and he, in and
        // id) as well as for countries (BU and MM).
        QCOMPARE(Locale(QStringLiteral("iw")), Locale(QStringLiteral("he")));
        QCOMPARE(Locale(QStringLiteral("in"), {}, QStringLiteral("ID")),
                 Locale(QStringLiteral("id"), {}, QStringLiteral("ID")));
        QCOMPARE(Locale(QStringLiteral("my"), {}, QStringLiteral("BU")),
                 Locale(QStringLiteral("my"), {}, QStringLiteral("MM")));
        // Equality guesses nothing: a missing script or country differs from a given one, even
        // where the language is the same.
        QVERIFY(!(Locale(QStringLiteral("zh")) == Locale(QStringLiteral("zh"), QStringLiteral("Hant"))));
        // Codes given in another case are kept in their usual one.
        const Locale shouted(QStringLiteral("ZH"), QStringLiteral("HANT"), QStringLiteral("tw"));
        QCOMPARE(shouted.toLanguageTag(), QStringLiteral("zh-Hant-TW"));
        // The same locale has two tag forms. toLanguageTag keeps all three parts, while bcp47Of
        // shortens Traditional Chinese to zh-TW.
        QCOMPARE(l10n::bcp47Of(shouted), QStringLiteral("zh-TW"));
        QVERIFY(!(Locale(QStringLiteral("en")) == Locale(QStringLiteral("en"), {}, QStringLiteral("US"))));
    }

    void resolvesTheAppLocale_data()
    {
        // The resolved column holds tags of supported entries. These carry no country, which is
        // why en-US comes back as "en".
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("en-US drops the country") << "en-US"
                                                 << "en";
        QTest::newRow("zh-TW") << "zh-TW"
                               << "zh-Hant";
        QTest::newRow("zh-HK") << "zh-HK"
                               << "zh-Hant";
        QTest::newRow("zh-MO") << "zh-MO"
                               << "zh-Hant";
        // The script Hant is enough for Traditional Chinese, even with the country CN.
        QTest::newRow("zh-Hant-CN") << "zh-Hant-CN"
                                    << "zh-Hant";
        QTest::newRow("zh-CN") << "zh-CN"
                               << "zh";
        QTest::newRow("zh-SG") << "zh-SG"
                               << "zh";
        QTest::newRow("zh-Hans") << "zh-Hans"
                                 << "zh";
        // Here the two signs disagree and the country TW outweighs the script Hans. A change that
        // looks at the script first and stops there would give "zh".
        QTest::newRow("zh-Hans-TW: the country decides") << "zh-Hans-TW"
                                                         << "zh-Hant";
        // The user's order decides: it-IT matches nothing, so the search moves on to fr-FR.
        QTest::newRow("first match wins") << "it-IT, fr-FR"
                                          << "fr";
        QTest::newRow("no match") << "it-IT"
                                  << "en";
        QTest::newRow("empty list") << ""
                                    << "en";
        QTest::newRow("zh always matches") << "pt-BR, zh-TW"
                                           << "zh-Hant";
        QTest::newRow("earlier match beats zh") << "ja-JP, zh-CN"
                                                << "ja";
        // iw-IL stops nothing and selects nothing; the next preference, ko-KR, is taken.
        QTest::newRow("deprecated code is not supported") << "iw-IL, ko-KR"
                                                          << "ko";
        QTest::newRow("every supported language") << "ru-RU"
                                                  << "ru";
    }

    void resolvesTheAppLocale()
    {
        QFETCH(QString, preferred);
        QFETCH(QString, resolved);
        // Comparing tags as text lets a failed row print both values.
        QCOMPARE(l10n::resolveAppLocale(localesOf(preferred)).toLanguageTag(), resolved);
    }

    void aMissingListResolvesToEnglish()
    {
        // No list at all is a different input from an empty list, yet both end at English.
        QCOMPARE(l10n::resolveAppLocale(std::nullopt), Locale(QStringLiteral("en")));
    }

    void theMatchIsTheSupportedEntryItself()
    {
        // Matching goes by language, and the result is the list's own entry: en-US finds en_GB and
        // returns it with the country GB, neither US nor none.
        const QList<Locale> supported{Locale(QStringLiteral("en"), {}, QStringLiteral("GB")),
                                      Locale(QStringLiteral("de"))};
        QCOMPARE(l10n::resolveAppLocale(localesOf(QStringLiteral("en-US")), supported).toString(),
                 QStringLiteral("en_GB"));
        // Without a match the answer is plain "en", although this list holds English only as
        // en_GB.
        QCOMPARE(l10n::resolveAppLocale(localesOf(QStringLiteral("fr")), supported).toString(), QStringLiteral("en"));
    }

    void supportedLocalesInMenuOrder()
    {
        // The comparison covers the order as well as the content, so a language that is added or
        // moved must be changed here too.
        QStringList tags;
        for (const Locale& locale : l10n::supportedLocales()) tags << locale.toLanguageTag();
        QCOMPARE(tags, (QStringList{"de", "en", "es", "fr", "ja", "ko", "ru", "zh", "zh-Hant"}));
    }

    void picksTheTableForATag_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("table");
        // zh-Hans-HK belongs to this group because the country outweighs the script here, as it
        // does in resolveAppLocale.
        for (const char* tag : {"zh-TW", "ZH_tw", "zh_HK", "zh-MO", "zh-Hant", "zh-Hans-HK"})
            QTest::newRow(tag) << tag << "zh_Hant";
        for (const char* tag : {"zh", "zh-CN", "zh_Hans", "ZH"}) QTest::newRow(tag) << tag << "zh";
        // English is the fallback for languages without a table and for the empty tag.
        for (const char* tag : {"EN", "en-US", "pt-BR", "", "iw"}) QTest::newRow(tag) << tag << "en";
        QTest::newRow("de-AT") << "de-AT"
                               << "de";
        QTest::newRow("ja_JP") << "ja_JP"
                               << "ja";
        QTest::newRow("ko-KR") << "ko-KR"
                               << "ko";
        QTest::newRow("es-419") << "es-419"
                                << "es";
        QTest::newRow("fr-CA") << "fr-CA"
                               << "fr";
        QTest::newRow("ru") << "ru"
                            << "ru";
    }

    void picksTheTableForATag()
    {
        QFETCH(QString, tag);
        QFETCH(QString, table);
        QCOMPARE(l10n::l10nForTag(tag).localeName(), table);
    }

    void tagsForPlugins_data()
    {
        QTest::addColumn<Locale>("locale");
        QTest::addColumn<QString>("tag");
        QTest::newRow("zh-Hant") << Locale(QStringLiteral("zh"), QStringLiteral("Hant")) << "zh-TW";
        QTest::newRow("zh") << Locale(QStringLiteral("zh")) << "zh-CN";
        // The country TW alone does not make the tag Traditional here: without the script Hant,
        // Chinese gives zh-CN.
        QTest::newRow("zh, country TW, no script") << Locale(QStringLiteral("zh"), {}, QStringLiteral("TW")) << "zh-CN";
        QTest::newRow("zh-Hans") << Locale(QStringLiteral("zh"), QStringLiteral("Hans")) << "zh-CN";
        QTest::newRow("en") << Locale(QStringLiteral("en")) << "en";
        QTest::newRow("en-US drops the country") << Locale(QStringLiteral("en"), {}, QStringLiteral("US")) << "en";
        QTest::newRow("sr-Latn drops the script") << Locale(QStringLiteral("sr"), QStringLiteral("Latn")) << "sr";
        // The last three rows show that old language codes leave in their current form.
        QTest::newRow("iw") << Locale(QStringLiteral("iw")) << "he";
        QTest::newRow("in") << Locale(QStringLiteral("in")) << "id";
        QTest::newRow("ji") << Locale(QStringLiteral("ji")) << "yi";
    }

    void tagsForPlugins()
    {
        QFETCH(Locale, locale);
        QFETCH(QString, tag);
        QCOMPARE(l10n::bcp47Of(locale), tag);
    }

    void lookupByLocale_data()
    {
        QTest::addColumn<Locale>("locale");
        QTest::addColumn<QString>("table");
        QTest::newRow("zh-Hant") << Locale(QStringLiteral("zh"), QStringLiteral("Hant")) << "zh_Hant";
        QTest::newRow("zh-Hant-TW") << Locale(QStringLiteral("zh"), QStringLiteral("Hant"), QStringLiteral("TW"))
                                    << "zh_Hant";
        // Unlike l10nForTag, which gives zh_Hant for "zh-TW", this lookup ignores the country.
        // Callers who hold only a country need the lookup by tag or resolveAppLocale.
        QTest::newRow("zh with country TW only") << Locale(QStringLiteral("zh"), {}, QStringLiteral("TW")) << "zh";
        QTest::newRow("zh-Hans") << Locale(QStringLiteral("zh"), QStringLiteral("Hans")) << "zh";
        QTest::newRow("en-GB") << Locale(QStringLiteral("en"), {}, QStringLiteral("GB")) << "en";
        for (const char* language : {"de", "es", "fr", "ja", "ko", "ru"})
            QTest::newRow(language) << Locale(QString::fromLatin1(language)) << language;
    }

    void lookupByLocale()
    {
        QFETCH(Locale, locale);
        QFETCH(QString, table);
        // Checked first because the lookup throws for a locale that is not supported.
        QVERIFY(AppLocalizations::isSupported(locale));
        QCOMPARE(app_localizations::lookupAppLocalizations(locale).localeName(), table);
    }

    void lookupOfAnUnsupportedLanguageFails()
    {
        const Locale portuguese(QStringLiteral("pt"), {}, QStringLiteral("BR"));
        QVERIFY(!AppLocalizations::isSupported(portuguese));
        QVERIFY(!AppLocalizations::isSupported(Locale(QStringLiteral("iw"))));
        try {
            app_localizations::lookupAppLocalizations(portuguese);
            // Reached only if the lookup returned normally.
            QFAIL("an unsupported locale gave a table");
        } catch (const ArgumentError& error) {
            // Only the start of the message is fixed; it names the locale with an underscore. The
            // rest of the text may change freely.
            QVERIFY2(error.message().startsWith(
                         QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"pt_BR\"")),
                     qPrintable(error.message()));
        }
    }

    void tablesAreShared()
    {
        // Compares addresses, not contents: both tags must lead to the same German table object.
        QCOMPARE(&l10n::l10nForTag(QStringLiteral("de")), &l10n::l10nForTag(QStringLiteral("de-CH")));
    }
};

QTEST_GUILESS_MAIN(TestLanguageChoice)
#include "tst_language_choice.moc"
