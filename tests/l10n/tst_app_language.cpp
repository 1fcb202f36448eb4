/*
 * Checks the language table of AppLanguage: the order of its codes, the fields found under each
 * code, and what a lookup gives for a code the table lacks. The lookups go through byCode, while
 * the order and the fallback are read from all(). The two views must agree, because the entry at
 * the front of all() is also the answer to an unknown code.
 */
#include <QTest>

#include "l10n/app_language.h"

class TestAppLanguage : public QObject {
    Q_OBJECT

private slots:
    void tableInMenuOrder()
    {
        QStringList codes;
        for (const AppLanguage& language : AppLanguage::all()) codes << language.code;
        QCOMPARE(codes, (QStringList{"system", "zh", "zh_Hant", "en", "ja", "ko", "fr", "de", "es", "ru"}));
    }

    void byCodeFindsEachEntry_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("nativeName");
        QTest::addColumn<QString>("localeTag");  // "" for none
        QTest::addColumn<QString>("tag");
        QTest::newRow("zh") << "zh" << QString::fromUtf8("简体中文") << "zh"
                            << "zh-CN";
        // Code, locale and tag are three separate spellings here: the code has an underscore, the
        // locale names the script as zh-Hant, and the tag names a region as zh-TW.
        QTest::newRow("zh_Hant") << "zh_Hant" << QString::fromUtf8("繁體中文") << "zh-Hant"
                                 << "zh-TW";
        QTest::newRow("en") << "en"
                            << "English"
                            << "en"
                            << "en";
        QTest::newRow("ja") << "ja" << QString::fromUtf8("日本語") << "ja"
                            << "ja";
        QTest::newRow("ko") << "ko" << QString::fromUtf8("한국어") << "ko"
                            << "ko";
        QTest::newRow("fr") << "fr" << QString::fromUtf8("Français") << "fr"
                            << "fr";
        QTest::newRow("de") << "de"
                            << "Deutsch"
                            << "de"
                            << "de";
        QTest::newRow("es") << "es" << QString::fromUtf8("Español") << "es"
                            << "es";
        QTest::newRow("ru") << "ru" << QString::fromUtf8("Русский") << "ru"
                            << "ru";
        QTest::newRow("system") << "system"
                                << ""
                                << ""
                                << "";
    }

    void byCodeFindsEachEntry()
    {
        QFETCH(QString, code);
        QFETCH(QString, nativeName);
        QFETCH(QString, localeTag);
        QFETCH(QString, tag);
        const AppLanguage& language = AppLanguage::byCode(code);
        QCOMPARE(language.code, code);
        QCOMPARE(language.nativeName, nativeName);
        QCOMPARE(language.tag, tag);
        // An empty localeTag stands for an entry without a locale, as in the "system" row. The
        // presence check comes first, so the optional is dereferenced just where it holds a value.
        QCOMPARE(language.locale.has_value(), !localeTag.isEmpty());
        if (language.locale) QCOMPARE(language.locale->toLanguageTag(), localeTag);
    }

    void anyOtherCodeGivesSystem_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("empty") << "";
        QTest::newRow("other case") << "ZH";
        QTest::newRow("tag instead of code") << "zh-TW";
        QTest::newRow("hyphenated script") << "zh-Hant";
        QTest::newRow("surrounding blank") << " en";
        QTest::newRow("unsupported language") << "pt";
    }

    void anyOtherCodeGivesSystem()
    {
        QFETCH(QString, code);
        // Lookup is exact: "ZH" and " en" are neither folded nor trimmed, and land on the first
        // entry.
        QCOMPARE(AppLanguage::byCode(code), AppLanguage::all().constFirst());
        QCOMPARE(AppLanguage::byCode(code).code, QStringLiteral("system"));
    }
};

QTEST_GUILESS_MAIN(TestAppLanguage)
#include "tst_app_language.moc"
