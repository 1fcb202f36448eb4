// plugin.json validation, the path rule and the network permission patterns.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/files.h"
#include "l10n/l10n.h"
#include "plugin/plugin_manifest.h"
#include "support/test_files.h"

using plugin::PluginManifest;

namespace {

// Feeds plugin.json texts to PluginManifest and compares the fields or the refusal message, then
// checks which hosts and addresses a list of patterns lets through. The refusal rows share one
// helper that turns a parse into text, so accepted and refused inputs fit in one table. Their
// expected messages are English, which is why the language is set once before the tests run. Host
// names and whole URLs are tested apart, because the rules for local addresses also look at the
// port.
QString refusal(const QByteArray& text)
{
    // Only a ManifestError counts as a refusal. Another exception leaves the helper instead of
    // being mistaken for a message.
    try {
        PluginManifest::parse(text);
    } catch (const plugin::ManifestError& error) {
        return error.message();
    }
    return QStringLiteral("accepted");
}

QByteArray withMain(const QString& main)
{
    // The id and name are valid, so main alone can be refused. Building the text with the JSON
    // library escapes backslashes in the path, which would otherwise break the JSON itself.
    Json root = {{"id", "demo"}, {"name", "Demo"}, {"main", json::toStd(main)}};
    return QByteArray::fromStdString(json::dump(root));
}

}  // namespace

class TestPluginManifest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { l10n::setL(l10n::l10nForTag(QStringLiteral("en"))); }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");
        const QString id64(64, QLatin1Char('a'));
        const QString id65(65, QLatin1Char('a'));
        QTest::newRow("not json") << QByteArray("{") << QString("plugin.json is not valid JSON: *");
        QTest::newRow("list") << QByteArray("[]") << QString("plugin.json must be a JSON object");
        QTest::newRow("upper case id") << QByteArray(R"({"id":"Demo","name":"x"})")
                                       << QString(R"(id "Demo" may only contain lowercase letters, digits, and . _ -)");
        // A dot is allowed in an id, but not as its first character.
        QTest::newRow("leading dot") << QByteArray(R"({"id":".demo","name":"x"})")
                                     << QString(R"(id ".demo" may only contain lowercase letters, digits, and . _ -)");
        // Every character here is legal; the length alone is refused, with the same message as a
        // bad character. The next row shows that 64 still passes.
        QTest::newRow("65 characters") << (R"({"id":")" + id65.toUtf8() + R"(","name":"x"})")
                                       << (QStringLiteral("id \"") + id65 +
                                           QStringLiteral("\" may only contain lowercase letters, digits, and . _ -"));
        QTest::newRow("64 characters") << (R"({"id":")" + id64.toUtf8() + R"(","name":"x"})") << QString("accepted");
        // A number is accepted as an id rather than refused for its type.
        QTest::newRow("number id") << QByteArray(R"({"id":5,"name":"x"})") << QString("accepted");
        QTest::newRow("reserved") << QByteArray(R"({"id":"local","name":"x"})") << QString(R"(id "local" is reserved)");
        QTest::newRow("no name") << QByteArray(R"({"id":"demo"})") << QString("Missing name");
        const QString mainError = QStringLiteral("main \"%1\" must be a .js file inside the plugin folder");
        // These paths climb out, are absolute, contain a colon or have the wrong extension. The
        // climb written with backslashes shows that they count as separators. index.JS is refused
        // because main's extension is case-sensitive, unlike the icon's below.
        for (const char* bad :
             {"../x.js", "/abs.js", "\\abs.js", "C:/x.js", "lib/a:b.js", "lib\\..\\..\\x.js", "index.ts", "index.JS"})
            QTest::addRow("main %s", bad) << withMain(QString::fromLatin1(bad)) << mainError.arg(QLatin1String(bad));
        QTest::newRow("icon extension") << QByteArray(R"({"id":"demo","name":"x","icon":"icon.svg"})")
                                        << QString(
                                               "icon \"icon.svg\" must be a png, jpg, or webp file inside the "
                                               "plugin folder");
        QTest::newRow("icon upper case") << QByteArray(R"({"id":"demo","name":"x","icon":"ICON.PNG"})")
                                         << QString("accepted");
        QTest::newRow("icon outside") << QByteArray(R"({"id":"demo","name":"x","icon":"../i.png"})")
                                      << QString(
                                             "icon \"../i.png\" must be a png, jpg, or webp file inside the "
                                             "plugin folder");
        // This must end in an ordinary refusal. A parser that recursed once for each bracket could
        // run out of stack first.
        QByteArray deep(100000, '[');
        QTest::newRow("deeply nested") << (R"({"id":"demo","name":"x","a":)" + deep)
                                       << QString("plugin.json is not valid JSON: *");
        // The text is well-formed, so only its size, a little over 2 MiB, can cause the refusal.
        // It is reported with the same message as broken syntax.
        QTest::newRow("huge") << (QByteArray("{\"id\":\"demo\",\"name\":\"x\",\"a\":\"") +
                                  QByteArray(2 * 1024 * 1024, 'x') + "\"}")
                              << QString("plugin.json is not valid JSON: *");
    }

    void refusals()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        const QString got = refusal(text);
        // A trailing * in a row asks for a prefix match, since the parser's own detail follows.
        // chopped(1) removes the star before the comparison.
        if (expected.endsWith(QLatin1Char('*')))
            QVERIFY2(got.startsWith(expected.chopped(1)), qPrintable(got));
        else
            QCOMPARE(got, expected);
    }

    void minimalManifestTakesDefaults()
    {
        // The author is a number here, which leaves the field empty instead of refusing the
        // manifest.
        const PluginManifest m = PluginManifest::parse(R"({"id":"demo","name":" Demo ","author":7})");
        QCOMPARE(m.info.id, QString("demo"));
        QCOMPARE(m.main, QString("index.js"));
        QVERIFY(m.network.isEmpty());
        QVERIFY(m.programs.isEmpty());
        // QString compares null and empty as equal, so these three checks accept either.
        QCOMPARE(m.minAppVersion, QString());
        QCOMPARE(m.author, QString());
        QCOMPARE(m.icon, QString());
    }

    void fieldsAreReadAndNormalized()
    {
        const PluginManifest m = PluginManifest::parse(R"({
            "id": "demo", "name": "Demo", "version": 3, "main": "./src\\lib/main.mjs", "icon": "  ",
            "minAppVersion": "2.1.0", "description": "  Plays things  ", "author": {"name": " Ann "},
            "permissions": {"network": ["api.example.com", 5, "*.cdn.example"], "process": ["ffmpeg", 1]},
            "settings": [{"key": "on", "type": "boolean", "default": true, "op": "comments"}, 4],
            "navigation": [{"title": "Home", "builtin": "home", "page": "x"}]})");
        QCOMPARE(m.info.version, QString("3"));
        QCOMPARE(m.main, QString("src/lib/main.mjs"));
        // An icon of blanks counts as none, so the extension rule isn't applied to it.
        QCOMPARE(m.icon, QString());
        QCOMPARE(m.minAppVersion, QString("2.1.0"));
        QCOMPARE(m.description, QString("Plays things"));
        QCOMPARE(m.author, QString("Ann"));
        // The 5 in the list is dropped without refusing the manifest, and the remaining patterns
        // keep their order. The process list loses its 1 in the same way.
        QCOMPARE(m.network, QStringList({"api.example.com", "*.cdn.example"}));
        QCOMPARE(m.programs, QStringList({"ffmpeg"}));
        // The second entry, 4, is not an object and is left out. The boolean default of the first
        // is kept as the text "true".
        QCOMPARE(m.info.settings.size(), 1);
        QCOMPARE(m.info.settings[0].defaultValue, QString("true"));
        QCOMPARE(m.info.navigation.size(), 1);
        QCOMPARE(m.info.navigation[0].builtin, QString("home"));

        // A plain true in place of a list becomes the single entry "*".
        QCOMPARE(PluginManifest::parse(R"({"id":"d","name":"D","permissions":{"process":true}})").programs,
                 QStringList({"*"}));
    }

    void readRefusesLinksOutOfTheFolder()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + "/demo";
        // As text, lib/index.js is a valid path, so the refusal below can only come from following
        // the link on disk.
        writeBytes(folder + "/plugin.json", R"({"id":"demo","name":"Demo","main":"lib/index.js"})");
        writeBytes(dir.path() + "/outside.js", "export const x = 1");
        // QFile::link doesn't create folders, so lib has to exist before the link is made.
        QDir().mkpath(folder + "/lib");
        QVERIFY(QFile::link(dir.path() + "/outside.js", folder + "/lib/index.js"));
        try {
            PluginManifest::read(folder);
            QFAIL("a main module outside the folder was accepted");
        } catch (const plugin::ManifestError& error) {
            QCOMPARE(error.message(), QString("main \"lib/index.js\" must be a .js file inside the plugin folder"));
        }

        // A link that stays inside is fine, and so is a missing main module.
        QFile::remove(folder + "/lib/index.js");
        writeBytes(folder + "/real.js", "export const x = 1");
        // The old link had to be removed first, because QFile::link fails when the name is taken.
        QVERIFY(QFile::link(folder + "/real.js", folder + "/lib/index.js"));
        // main stays the declared path and isn't replaced by the link's target, real.js.
        QCOMPARE(PluginManifest::read(folder).main, QString("lib/index.js"));
        QFile::remove(folder + "/lib/index.js");
        QCOMPARE(PluginManifest::read(folder).main, QString("lib/index.js"));

        // A folder without a plugin.json gives a FileError, not a ManifestError, so a caller of
        // read has to expect both.
        QVERIFY_THROWS_EXCEPTION(files::FileError, PluginManifest::read(dir.path() + "/missing"));
    }

    void hostPatterns_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QStringList>("patterns");
        QTest::addColumn<bool>("allowed");
        const QStringList wildcard{"*.example.com"};
        QTest::newRow("one level below") << "api.example.com" << wildcard << true;
        QTest::newRow("two levels below") << "a.b.example.com" << wildcard << true;
        // "*." stands for at least one label, so the bare domain needs a pattern of its own.
        QTest::newRow("apex") << "example.com" << wildcard << false;
        // The text ends in example.com, but the match has to begin at a dot.
        QTest::newRow("suffix without dot") << "badexample.com" << wildcard << false;
        QTest::newRow("any host") << "x.org" << QStringList{"*"} << true;
        // Case is ignored on both sides, and blanks around the pattern are trimmed.
        QTest::newRow("exact, blanks and capitals") << "API.example.com" << QStringList{"  Api.Example.COM "} << true;
        QTest::newRow("other host") << "x.org" << QStringList{"y.org"} << false;
        // Even "*" doesn't match an empty host.
        QTest::newRow("empty host") << "" << QStringList{"*"} << false;
        QTest::newRow("setting host") << "Media.Home.Lan" << QStringList{"{setting:ServerUrl}"} << true;
        // Setting keys keep their case: the lookup knows ServerUrl, finds nothing for serverurl,
        // and the pattern then matches no host.
        QTest::newRow("setting lower-cased key") << "media.home.lan" << QStringList{"{setting:serverurl}"} << false;
        QTest::newRow("empty setting") << "media.home.lan" << QStringList{"{setting:Empty}"} << false;
    }

    void hostPatterns()
    {
        QFETCH(QString, host);
        QFETCH(QStringList, patterns);
        QFETCH(bool, allowed);
        // Tells a setting that exists but is blank (an empty string) from an unknown one
        // (nullopt). Neither may open a host.
        const auto lookup = [](const QString& key) -> std::optional<QString> {
            if (key == QLatin1String("ServerUrl")) return QStringLiteral("media.home.lan");
            if (key == QLatin1String("Empty")) return QString();
            return std::nullopt;
        };
        QCOMPARE(plugin::hostAllowed(host, patterns, lookup), allowed);
    }

    // A host on this computer is reached only through a pattern that names it.
    void localAddressesNeedAnExplicitPattern_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("patterns");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("any host does not reach loopback") << "http://127.0.0.1:8080/" << QStringList{"*"} << false;
        // A pattern without a port covers every port of that host, here 8080.
        QTest::newRow("host without port") << "http://127.0.0.1:8080/" << QStringList{"127.0.0.1"} << true;
        QTest::newRow("localhost without port") << "http://localhost:3000/" << QStringList{" LocalHost "} << true;
        // A wildcard doesn't count as naming a local host, even when its suffix is localhost.
        QTest::newRow("domain pattern") << "http://a.localhost/" << QStringList{"*.localhost"} << false;
        QTest::newRow("unspecified IPv4") << "http://0.0.0.0:8080/" << QStringList{"*"} << false;
        QTest::newRow("unspecified IPv6") << "http://[::]:8080/" << QStringList{"*"} << false;
        QTest::newRow("IPv4 loopback as IPv6") << "http://[::ffff:127.0.0.1]/" << QStringList{"*"} << false;
        QTest::newRow("other loopback address") << "http://127.1.2.3/" << QStringList{"*", "127.0.0.1"} << false;
        QTest::newRow("host and port") << "http://127.0.0.1:8080/x" << QStringList{"127.0.0.1:8080"} << true;
        QTest::newRow("other port") << "http://127.0.0.1:8081/" << QStringList{"127.0.0.1:8080"} << false;
        // The URL gives no port, so http's default of 80 is compared with the pattern's.
        QTest::newRow("localhost default port") << "http://LOCALHOST/" << QStringList{"localhost:80"} << true;
        QTest::newRow("ipv6 loopback") << "http://[::1]:9000/" << QStringList{"[::1]:9000"} << true;
        QTest::newRow("ipv6 loopback without port") << "http://[::1]:9000/" << QStringList{"[::1]"} << true;
        QTest::newRow("link-local") << "http://169.254.1.2/" << QStringList{"*"} << false;
        QTest::newRow("setting names both") << "http://localhost:8096/a" << QStringList{"{setting:server}"} << true;
        QTest::newRow("setting other port") << "http://localhost:8097/a" << QStringList{"{setting:server}"} << false;
        QTest::newRow("public host") << "https://api.example.com/" << QStringList{"*.example.com"} << true;
        // The setting's URL has port 8443 while this request uses https's default, 443. For a
        // public host the setting's port doesn't restrict the request.
        QTest::newRow("public host from setting")
            << "https://music.example.org/" << QStringList{"{setting:remote}"} << true;
    }

    void localAddressesNeedAnExplicitPattern()
    {
        QFETCH(QString, url);
        QFETCH(QStringList, patterns);
        QFETCH(bool, allowed);
        // Returns a whole URL, where the lookup for hostAllowed returns a bare host, because a
        // setting that names a local address also has to supply its port.
        const auto lookup = [](const QString& key) -> std::optional<QUrl> {
            if (key == QLatin1String("server")) return QUrl("http://localhost:8096");
            if (key == QLatin1String("remote")) return QUrl("https://Music.example.org:8443/x");
            return std::nullopt;
        };
        QCOMPARE(plugin::addressAllowed(QUrl(url), patterns, lookup), allowed);
    }
};

QTEST_GUILESS_MAIN(TestPluginManifest)
#include "tst_manifest.moc"
