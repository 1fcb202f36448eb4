// A plug-in's own message tables: candidate files, fallbacks and the cache.
#include <QTemporaryDir>
#include <QTest>

#include "plugin/plugin_locale.h"
#include "support/test_files.h"

// Checks how a language tag becomes an ordered list of file names, how one message table is picked
// from a plug-in's locales folder, and how long a table stays cached. The candidate and fallback
// tests take their rows from the _data slots, and each fallback row gets its own temporary folder,
// so rows can't see each other's files. The cache test depends on its order of calls, because the
// cached table outlives the call that loaded it.
class TestPluginLocale : public QObject {
    Q_OBJECT

private slots:
    void candidates_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("en-US") << "en-US" << QStringList{"en-US", "en_US", "en"};
        QTest::newRow("en") << "en" << QStringList{"en"};
        QTest::newRow("zh-CN") << "zh-CN" << QStringList{"zh-CN", "zh_CN", "zh-Hans", "zh_Hans", "zh"};
        // The tag's own spelling goes first, here with an underscore, while the names added after
        // it put the hyphen first.
        QTest::newRow("zh_TW") << "zh_TW"
                               << QStringList{"zh_TW", "zh-TW", "zh-Hant", "zh_Hant", "zh-HK", "zh_HK", "zh"};
        // A bare zh leads to the Simplified names and to none of the Traditional ones.
        QTest::newRow("zh") << "zh" << QStringList{"zh", "zh-CN", "zh_CN", "zh-Hans", "zh_Hans"};
        QTest::newRow("zh-Hant-HK") << "zh-Hant-HK"
                                    << QStringList{"zh-Hant-HK", "zh_Hant_HK", "zh-TW", "zh_TW", "zh-Hant",
                                                   "zh_Hant",    "zh-HK",      "zh_HK", "zh"};
        QTest::newRow("blank") << "  " << QStringList{};
    }

    void candidates()
    {
        QFETCH(QString, tag);
        QFETCH(QStringList, expected);
        QCOMPARE(plugin::_candidates(tag), expected);
    }

    void fallbacks_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("used");  // "" when none is used
        QTest::newRow("language alone") << QStringList{"en"} << "en-GB"
                                        << "en";
        QTest::newRow("other region") << QStringList{"pt-PT"} << "pt-BR"
                                      << "pt-PT";
        // pt-AO wins although it is written second, so the choice doesn't depend on the order of
        // creation.
        QTest::newRow("region by file name") << QStringList{"pt-PT", "pt-AO"} << "pt-BR"
                                             << "pt-AO";
        // By file name alone pt-AO would win again; the exact match has to be tried before that.
        QTest::newRow("exact before region") << QStringList{"pt-AO", "pt-BR"} << "pt-BR"
                                             << "pt-BR";
        QTest::newRow("never across Chinese scripts") << QStringList{"zh-CN"} << "zh-TW"
                                                      << "";
        QTest::newRow("hong kong uses taiwan") << QStringList{"zh-TW"} << "zh-HK"
                                               << "zh-TW";
        // "english" begins with "en", but without a separator after it the file is not a regional
        // form of en.
        QTest::newRow("language prefix is literal") << QStringList{"english"} << "en-GB"
                                                    << "";
    }

    void fallbacks()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, tag);
        QFETCH(QString, used);
        QTemporaryDir dir;
        // Each file's only message is its own name, so the looked-up text tells which file was
        // used.
        for (const QString& name : files)
            writeBytes(dir.path() + "/locales/" + name + ".json", R"({"Hello":")" + name.toUtf8() + R"("})");
        QCOMPARE(plugin::loadPluginLocale(dir.path(), tag).value("Hello"), used);
    }

    void unreadableFilesAreSkipped()
    {
        QTemporaryDir dir;
        // Valid JSON, but not an object, so the search goes on to de.json.
        writeBytes(dir.path() + "/locales/de-AT.json", "[\"a list\"]");
        writeBytes(dir.path() + "/locales/de.json", R"({"Hello":"Hallo","Count":3})");
        const plugin::PluginMessages table = plugin::loadPluginLocale(dir.path(), "de-AT");
        QCOMPARE(table.value("Hello"), QString("Hallo"));
        QCOMPARE(table.value("Count"), QString("3"));
        QVERIFY(plugin::loadPluginLocale(dir.path() + "/none", "de").isEmpty());
    }

    void translateCachesUntilCleared()
    {
        QTemporaryDir dir;
        writeBytes(dir.path() + "/locales/fr.json", R"({"Hello":"Bonjour"})");
        QCOMPARE(plugin::pluginTranslate(dir.path(), "fr", "Hello"), QString("Bonjour"));
        // A key the table lacks comes back as its own text.
        QCOMPARE(plugin::pluginTranslate(dir.path(), "fr", "Other"), QString("Other"));
        QCOMPARE(plugin::pluginTranslate(dir.path(), "fr", ""), QString());

        writeBytes(dir.path() + "/locales/fr.json", R"({"Hello":"Salut"})");
        // The file now says Salut, yet the table read earlier still answers.
        QCOMPARE(plugin::pluginTranslate(dir.path(), "fr", "Hello"), QString("Bonjour"));
        plugin::clearPluginLocaleCache();
        QCOMPARE(plugin::pluginTranslate(dir.path(), "fr", "Hello"), QString("Salut"));
    }
};

QTEST_GUILESS_MAIN(TestPluginLocale)
#include "tst_locale.moc"
