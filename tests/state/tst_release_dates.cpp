#include <QFile>
#include <QTest>

#include "core/files.h"
#include "l10n/l10n.h"
#include "plugin/plugin_language.h"
#include "state/app_state.h"
#include "support/app_state_test_access.h"
#include "support/catalogue_plugin.h"
#include "support/task_wait.h"
#include "support/temp_env.h"

// Release dates that library albums lack: looked up from the source's album
// pages six at a time, kept in released.json for later runs.

namespace {

const QString kDemo = QStringLiteral("demo");

// An application state with the catalogue plug-in "demo" as current source;
// a second one in the same home stands for the next run.
struct Run {
    explicit Run(std::shared_ptr<CataloguePlugin> source) : plugin(std::move(source))
    {
        app = std::make_unique<AppState>();
        internals(*app).sources.add(plugin);
        internals(*app)._sourceId = kDemo;
    }
    ~Run() { app->dispose(); }

    std::shared_ptr<SourceLibrary> loaded()
    {
        auto library = std::make_shared<SourceLibrary>(QDateTime::currentDateTime());
        internals(*app)._libraries.insert(kDemo, library);
        waitTask(app->_loadLibrary(plugin, library));
        return library;
    }

    std::shared_ptr<CataloguePlugin> plugin;
    std::unique_ptr<AppState> app;
};

std::shared_ptr<CataloguePlugin> catalogue(int albums, QSet<QString> ops = {"library", "album"})
{
    auto plugin = std::make_shared<CataloguePlugin>(kDemo, std::move(ops));
    plugin->catalogue["library:albums"] = catalogueItems(QStringLiteral("a"), albums);
    plugin->pageSize = 50;
    for (int i = 1; i <= albums; ++i)
        plugin->releases.insert(QStringLiteral("a%1").arg(i), QStringLiteral("2001-02-03"));
    return plugin;
}

QStringList albumCalls(const FakeSource& source)
{
    QStringList calls;
    for (const QString& call : source.calls) {
        if (call.startsWith(QLatin1String("album "))) calls << call;
    }
    return calls;
}

Json releasedFile()
{
    try {
        return files::readJson(AppState::_releasedFile());
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

class TestReleaseDates : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        l10n::setL(l10n::l10nForTag(QStringLiteral("en")));
        plugin::setPluginLanguage(QStringLiteral("en"));
    }

    // Twenty undated albums: twenty lookups, never more than six at once, all
    // kept in the file; the next run dates them without asking.
    void undatedAlbumsAreLookedUpOnce()
    {
        TempHome home;
        const auto plugin = catalogue(20);
        {
            Run first(plugin);
            const std::shared_ptr<SourceLibrary> library = first.loaded();
            QCOMPARE(albumCalls(*plugin).size(), 20);
            QCOMPARE(plugin->mostAlbumsInFlight, AppState::kReleaseLookups);
            const QDateTime date = QDateTime::fromString(QStringLiteral("2001-02-03"), Qt::ISODate);
            for (const data::Album& album : *library->albums) {
                QCOMPARE(album.released, date);
                QCOMPARE(album.year, 2001);
                QCOMPARE(first.app->albumOf(album.id)->released, date);  // the stored albums follow
            }
            const Json stored = releasedFile();
            QVERIFY(stored.is_object());
            QCOMPARE(stored.size(), 20u);
            QCOMPARE(stored["@demo/a7"].get<std::string>(), "2001-02-03");
        }
        plugin->calls.clear();
        Run next(plugin);
        const std::shared_ptr<SourceLibrary> library = next.loaded();
        QVERIFY(albumCalls(*plugin).isEmpty());
        QVERIFY(library->albums->first().released);
    }

    // What one album's lookup gives: what is stored, whether the album shows a
    // date, and whether the next pass asks again.
    void lookupOutcomes_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("dated");
        QTest::addColumn<bool>("askedAgain");

        QTest::newRow("a date") << "1998-05-01T10:00:00Z" << false << QVariant("1998-05-01T10:00:00Z") << true << false;
        QTest::newRow("no date") << "" << false << QVariant("") << false << false;
        QTest::newRow("a bare year") << "1998" << false << QVariant("1998") << false << false;
        QTest::newRow("a failure") << "" << true << QVariant() << false << true;
    }
    void lookupOutcomes()
    {
        QFETCH(QString, answer);
        QFETCH(bool, fails);
        QFETCH(QVariant, stored);
        QFETCH(bool, dated);
        QFETCH(bool, askedAgain);
        TempHome home;
        const auto plugin = catalogue(3);
        plugin->releases.insert(QStringLiteral("a2"), answer);
        if (fails) plugin->failingAlbums.insert(QStringLiteral("a2"));
        Run run(plugin);

        const std::shared_ptr<SourceLibrary> library = run.loaded();
        QVERIFY(library->albums->at(0).released && library->albums->at(2).released);
        QCOMPARE(bool(library->albums->at(1).released), dated);
        const Json file = releasedFile();
        QCOMPARE(file.size(), stored.isValid() ? 3u : 2u);
        if (stored.isValid()) QCOMPARE(json::toQString(file["@demo/a2"].get<std::string>()), stored.toString());

        plugin->calls.clear();
        run.app->reloadLibrary();
        run.loaded();
        QCOMPARE(albumCalls(*plugin), askedAgain ? QStringList{"album a2"} : QStringList{});
    }

    // A source without album pages is never asked and nothing is written.
    void sourceWithoutAlbumPagesIsNotAsked()
    {
        TempHome home;
        const auto plugin = catalogue(3, {"library"});
        Run run(plugin);
        const std::shared_ptr<SourceLibrary> library = run.loaded();
        QCOMPARE(library->albums->size(), 3);
        QVERIFY(albumCalls(*plugin).isEmpty());
        QVERIFY(!QFile::exists(AppState::_releasedFile()));
    }

    // A missing or damaged file starts an empty cache; of an object only the
    // text members count.
    void theFileIsReadLeniently_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("keys");

        QTest::newRow("missing") << QByteArray() << QStringList{};
        QTest::newRow("not JSON") << QByteArray("{\"@demo/a1\":") << QStringList{};
        QTest::newRow("a list") << QByteArray(R"(["@demo/a1"])") << QStringList{};
        QTest::newRow("an object") << QByteArray(R"({"@demo/a1":"1999-01-01","@demo/a2":7,"@demo/a3":""})")
                                   << QStringList{"@demo/a1", "@demo/a3"};
    }
    void theFileIsReadLeniently()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, keys);
        TempHome home;
        if (!content.isEmpty()) files::writeWhole(AppState::_releasedFile(), content);
        const auto plugin = catalogue(3);
        Run run(plugin);
        QCOMPARE(run.app->_releasedCache().keys(), keys);

        // An undated album takes a cached date the moment it is built.
        Album album;
        album.id = QStringLiteral("a1");
        const data::Album shelf = run.app->_shelfAlbum(kDemo, album);
        QCOMPARE(bool(shelf.released), keys.contains(QStringLiteral("@demo/a1")));

        // The next pass asks what the cache lacks and writes the file anew.
        run.loaded();
        QCOMPARE(albumCalls(*plugin).size(), 3 - keys.size());
        QCOMPARE(releasedFile().size(), 3u);
    }
};

QTEST_MAIN(TestReleaseDates)
#include "tst_release_dates.moc"
