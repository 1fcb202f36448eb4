// Fetching plug-in packages from an in-test code host and from direct links,
// and installing them over older copies.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "core/files.h"
#include "l10n/l10n.h"
#include "plugin/install_error.h"
#include "plugin/installer_http.h"
#include "plugin/plugin_installer.h"
#include "support/english.h"
#include "support/http_test_server.h"
#include "support/task_wait.h"
#include "support/test_files.h"
#include "support/test_zip.h"

using plugin::InstallError;
using plugin::InstallerSettings;
using plugin::PluginInstaller;
using plugin::PluginPackage;

namespace {

// The extra text is placed as it is before the closing brace, so it must start with a comma and be
// valid JSON members. Nothing is escaped, so ids and names must not hold quotes. For "x" and "X"
// the result is {"id":"x","name":"X"}.
QByteArray manifest(const QString& id, const QString& name, const QString& extra = {})
{
    return QStringLiteral(R"({"id":"%1","name":"%2"%3})").arg(id, name, extra).toUtf8();
}

// A plug-in's two files below `prefix` ("" or "folder/").
QList<ZipEntry> pluginEntries(const QString& prefix, const QString& id, const QString& name)
{
    // The main module exports "home", the name that the tests later expect among the package's
    // exports.
    return {{prefix + "plugin.json", manifest(id, name)}, {prefix + "index.js", "export function home() {}"}};
}

// Holds one outcome or the other: a package with an empty error, or no package and a message.
// Tests look at the package first, then at the text.
struct Fetched {
    std::optional<PluginPackage> package;
    QString error;  // the InstallError's message
};

// Runs a fetch to its end and turns an InstallError into plain data, so that rows for success and
// failure can share one test body. Any other exception passes through and fails the test, since a
// fetch is expected to report its failures as InstallError.
Fetched settle(QCoro::Task<PluginPackage>&& task)
{
    try {
        return {waitTask(std::move(task)), {}};
    } catch (const InstallError& error) {
        return {std::nullopt, error.message()};
    }
}

// What a fetch leaves in the plug-ins folder beyond what was there.
QStringList stagingFolders(const QString& pluginsDir)
{
    // The names start with a dot, so QDir::Hidden is needed. Without it the list would be empty
    // even when a fetch left its folder behind, and the checks for leftovers would prove nothing.
    return QDir(pluginsDir).entryList({".staging-*"}, QDir::Dirs | QDir::Hidden);
}

// Builds the release description that the code host's API would send. Each asset is a pair of its
// name and download address, and their order is kept, so a test can put an unsuitable asset first.
QByteArray releaseJson(const QString& tag, const QString& published, const QList<QPair<QString, QString>>& assets,
                       const QString& zipball)
{
    Json release = {{"tag_name", json::toStd(tag)}, {"assets", Json::array()}, {"zipball_url", json::toStd(zipball)}};
    // An empty time leaves the field out altogether, which is a different case from a field whose
    // text cannot be read as a date.
    if (!published.isEmpty()) release["published_at"] = json::toStd(published);
    for (const auto& [name, url] : assets)
        release["assets"].push_back({{"name", json::toStd(name)}, {"browser_download_url", json::toStd(url)}});
    return QByteArray::fromStdString(json::dump(release));
}

}  // namespace

// Two local servers stand in for the code host's API and web site. initTestCase() sets up the
// shared routes and points settings_ at the servers. Tests then fetch through installer() into a
// temporary plug-ins folder and look at the package, the folders left on disk and the requests
// received. Because the servers live as long as the class, tests that count requests compare with
// a count taken earlier.
class TestInstaller : public QObject {
    Q_OBJECT

    // The code host's API (also serving release downloads and direct links)
    // and its web site, which the installer must never need to contact.
    HttpTestServer api_;
    HttpTestServer web_;
    // Base settings for every test. They can only be filled in at run time, when the servers'
    // ports are known.
    InstallerSettings settings_;

    // Host and port without a scheme, the form in which a package's label starts. An origin has
    // the scheme in front.
    QString webAuthority() const { return QStringLiteral("127.0.0.1:%1").arg(web_.port()); }
    QString apiUrl(const QString& path) const { return api_.url(QStringLiteral("/api") + path); }

    // Works on a copy of the settings, so a smaller download limit stays with the one installer
    // that asked for it. The installer is returned by value. In
    // settle(installer().fetchPlugin(...)) that temporary lives until the whole expression ends,
    // and so outlasts the task that settle() waits for.
    PluginInstaller installer(qint64 maxDownload = InstallerSettings().maxDownloadBytes) const
    {
        InstallerSettings settings = settings_;
        settings.maxDownloadBytes = maxDownload;
        return PluginInstaller(settings);
    }

private slots:
    void initTestCase()
    {
        // The expected errors are built from the same English texts, so the language must be set
        // before any fetch can fail.
        l10n::setL(english());
        settings_.webBase = QUrl(web_.url(QString()));
        settings_.apiBase = QUrl(api_.url(QStringLiteral("/api")));

        // acme/player: the latest release has a zip asset, an older tag has none,
        // branch main holds plug-ins in sub-folders.
        api_.route("/api/repos/acme/player/releases/latest",
                   HttpTestResponse::ok(releaseJson("v1.2.0", "2024-05-01T10:00:00Z",
                                                    {{"notes.txt", api_.url("/dl/notes.txt")},
                                                     {"plugin.ZIP", api_.url("/dl/player-1.2.0.zip")}},
                                                    apiUrl("/repos/acme/player/zipball/v1.2.0")),
                                        "application/json"));
        api_.route("/dl/player-1.2.0.zip", HttpTestResponse::ok(zipArchive(pluginEntries("", "player", "Player 1.2"))));
        // The text asset comes first in the release and can be downloaded. An installer that took
        // the first asset would get these bytes instead of a zip, so the test would notice the
        // wrong choice.
        api_.route("/dl/notes.txt", HttpTestResponse::ok("notes"));
        // The only asset here is no zip, so the installer has to fall back on zipball_url. The
        // time is deliberately unreadable, which releaseDetailsAndRequests() uses.
        api_.route("/api/repos/acme/player/releases/tags/v1.0.0",
                   HttpTestResponse::ok(releaseJson("v1.0.0", "not a date", {{"notes.txt", api_.url("/dl/notes.txt")}},
                                                    apiUrl("/repos/acme/player/zipball/v1.0.0")),
                                        "application/json"));
        api_.route("/api/repos/acme/player/zipball/v1.0.0",
                   HttpTestResponse::ok(zipArchive(pluginEntries("acme-player-1a2b/", "player", "Player 1.0"))));
        // As in a real source archive, everything lies below one top folder, which the path in a
        // tree link does not mention. "plugins/foo" must be found in
        // "acme-player-main/plugins/foo", and "plugins/empty" exists but has no manifest.
        QList<ZipEntry> branch = pluginEntries("acme-player-main/plugins/foo/", "foo", "Foo");
        branch.append(ZipEntry{"acme-player-main/plugins/empty/readme.txt", "nothing here"});
        branch.append(ZipEntry{"acme-player-main/README.md", "readme"});
        api_.route("/api/repos/acme/player/zipball/main", HttpTestResponse::ok(zipArchive(branch)));
        // acme/plain: no release; the default branch's code.
        api_.route("/api/repos/acme/plain", HttpTestResponse::ok(R"({"name":"plain"})", "application/json"));
        // The address has no ref after "zipball", which asks for the default branch. acme/plain
        // has no release route, so the installer gets here only after finding that there is no
        // release and that the repository exists.
        api_.route("/api/repos/acme/plain/zipball",
                   HttpTestResponse::ok(zipArchive(pluginEntries("acme-plain-9f9f/", "plain", "Plain"))));
        // Status 403 is reported as the rate limit and must not be taken for "no release". The 500
        // below it is passed on with its number.
        api_.route("/api/repos/acme/busy/releases/latest", HttpTestResponse::withStatus(403));
        api_.route("/api/repos/acme/broken/releases/latest", HttpTestResponse::withStatus(500));
        // Holds a tag and nothing else, which is enough for the version query. The tag has no
        // leading "v", so nothing may be cut from it.
        api_.route("/api/repos/acme/tagged/releases/latest", HttpTestResponse::ok(R"({"tag_name":"2.0"})"));
        // Valid JSON of the wrong kind: a list where an object is expected.
        api_.route("/api/repos/acme/odd/releases/latest", HttpTestResponse::ok(R"(["not an object"])"));

        // Direct links.
        api_.route("/files/pack.zip", HttpTestResponse::ok(zipArchive(pluginEntries("pack/", "pack", "Pack"))));
        api_.route("/files/PACK.ZIP", HttpTestResponse::ok(zipArchive(pluginEntries("", "pack", "Pack"))));
        api_.route("/files/three-deep.zip", HttpTestResponse::ok(zipArchive(pluginEntries("a/b/c/", "deep", "Deep"))));
        api_.route("/files/four-deep.zip", HttpTestResponse::ok(zipArchive(pluginEntries("a/b/c/d/", "deep", "Deep"))));
        // Both manifests in this archive are complete, but they lie in folders that the search
        // skips. The fetch must fail as if there were no manifest at all.
        QList<ZipEntry> hidden = pluginEntries("node_modules/x/", "nm", "Nm");
        hidden.append(pluginEntries(".git/", "dot", "Dot"));
        api_.route("/files/hidden.zip", HttpTestResponse::ok(zipArchive(hidden)));
        api_.route("/files/no-main.zip", HttpTestResponse::ok(zipArchive({{"plugin.json", manifest("x", "X")}})));
        api_.route("/files/bad-manifest.zip", HttpTestResponse::ok(zipArchive({{"plugin.json", R"({"id":"x"})"}})));
        // A page served with status 200 under a .zip name. Only the content gives it away, because
        // neither the status nor the address does.
        api_.route("/files/page.zip", HttpTestResponse::ok("<html>moved</html>", "text/html"));
        // 300 KiB, chosen to lie above the 256 KiB limit that fetchDirectLinks() sets. The array
        // starts uninitialized, and the loop below gives every byte a fixed value.
        QByteArray noise(300 * 1024, Qt::Uninitialized);
        // The index must be wider than 32 bits for the product: the last one is 307199 * 7919,
        // about 2.43 billion. The remainder stays below 251 and so fits a byte.
        for (qsizetype i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919) % 251);
        api_.route("/files/huge.zip", HttpTestResponse::ok(noise));
        HttpTestResponse unannounced = HttpTestResponse::ok(noise);
        // Without a Content-Length the size cannot be refused up front. The limit has to work by
        // counting the bytes as they arrive.
        unannounced.omitContentLength = true;
        api_.route("/files/unannounced.zip", unannounced);
        HttpTestResponse moved = HttpTestResponse::withStatus(302);
        // The redirect target is relative, so it must be resolved against the address of the
        // request before the rules for redirects are applied.
        moved.headers.append(qMakePair(QByteArray("Location"), QByteArray("/files/pack.zip")));
        api_.route("/files/moved.zip", moved);
        HttpTestResponse leaves = HttpTestResponse::withStatus(302);
        leaves.headers.append(qMakePair(QByteArray("Location"), QByteArray("http://example.com/x.zip")));
        api_.route("/files/leaves.zip", leaves);
        QList<ZipEntry> slip = pluginEntries("", "slip", "Slip");
        // Four ways to name a place outside the target folder: one step up, an absolute path, a
        // drive letter and two steps up. They stand beside a complete plug-in, so the fetch as a
        // whole can still succeed.
        slip.append(QList<ZipEntry>{{"../evil.js", "x"}, {"/abs.js", "x"}, {"C:/x.js", "x"}, {"../../evil2.js", "x"}});
        api_.route("/files/slip.zip", HttpTestResponse::ok(zipArchive(slip)));
    }

    void fetchFromCodeHost_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("expected");  // "id | name | release | origin | label", or the error
        // The web server's address is used in two forms: with the scheme it starts the expected
        // origin, without it the label.
        const QString web = webAuthority();
        const QString site = QStringLiteral("http://") + web;
        const QString player =
            QStringLiteral("player | Player 1.2 | v1.2.0 | %1/acme/player | %2/acme/player").arg(site, web);
        QTest::newRow("shorthand: latest release's zip asset") << "acme/player" << player;
        QTest::newRow("releases page") << site + "/acme/player/releases" << player;
        QTest::newRow("latest release") << site + "/acme/player/releases/latest" << player;
        QTest::newRow(".git suffix") << site + "/acme/player.git" << player;
        // With no zip among the assets the source archive is used. The release name is still
        // reported, which a download of plain branch code does not have.
        QTest::newRow("release tag without zip asset")
            << site + "/acme/player/releases/tag/v1.0.0"
            << QStringLiteral("player | Player 1.0 | v1.0.0 | %1/acme/player | %2/acme/player").arg(site, web);
        // The message names the API address that failed and not the link that was typed in.
        QTest::newRow("missing tag") << site + "/acme/player/releases/tag/v9"
                                     << english().pluginErrNotFoundUrl(apiUrl("/repos/acme/player/releases/tags/v9"));
        // Code from a branch has no release, hence the empty field between the bars. The origin
        // keeps the ref and folder, so it can lead back to this very plug-in, while the label is
        // only the repository.
        QTest::newRow("tree")
            << site + "/acme/player/tree/main/plugins/foo"
            << QStringLiteral("foo | Foo |  | %1/acme/player/tree/main/plugins/foo | %2/acme/player").arg(site, web);
        // The origin is written in the tree form, so a link to the manifest and a link to its
        // folder end up with the same origin.
        QTest::newRow("blob of plugin.json")
            << site + "/acme/player/blob/main/plugins/foo/plugin.json"
            << QStringLiteral("foo | Foo |  | %1/acme/player/tree/main/plugins/foo | %2/acme/player").arg(site, web);
        QTest::newRow("tree without plugin.json")
            << site + "/acme/player/tree/main/plugins/empty" << english().pluginErrNoManifestInPath("plugins/empty");
        // The archive's top folder lies directly in the staging folder, so two steps up from it
        // lead to the plug-ins folder. fetchFromCodeHost() puts a complete plug-in named "outside"
        // there, and the row fails if the path is followed.
        QTest::newRow("tree path climbing out of the archive")
            << site + "/acme/player/tree/main/../../outside" << english().pluginErrNoManifestInPath("../../outside");
        QTest::newRow("no release: default branch")
            << "acme/plain" << QStringLiteral("plain | Plain |  | %1/acme/plain | %2/acme/plain").arg(site, web);
        // The release and the repository are both unknown, so the error names the repository and
        // not an address.
        QTest::newRow("no release, no repository") << "acme/gone" << english().pluginErrRepoNotFound("acme/gone");
        QTest::newRow("rate limit") << "acme/busy" << english().pluginErrGithubRateLimit();
        QTest::newRow("server error") << "acme/broken" << english().pluginErrDownloadHttp(500);
        // The parser does not accept an issues page as a repository link, so it is handled as a
        // direct link. Plain http is allowed because the host is this computer, and the web server
        // then answers that there is no such page.
        QTest::newRow("issues page is taken as a plugin.json link")
            << site + "/acme/player/issues" << english().pluginErrNotFoundUrl(site + "/acme/player/issues");
    }
    void fetchFromCodeHost()
    {
        QFETCH(QString, link);
        QFETCH(QString, expected);
        // Each row gets a folder of its own, so any staging folder found later can only come from
        // this row's fetch.
        QTemporaryDir dir;
        const QString pluginsDir = dir.path() + QStringLiteral("/plugins");
        // A plug-in beside the staging folder, where a path climbing out of the archive would find it.
        writeBytes(pluginsDir + "/outside/plugin.json", manifest("outside", "Outside"));
        writeBytes(pluginsDir + "/outside/index.js", "");

        const Fetched fetched = settle(installer().fetchPlugin(link, pluginsDir));
        // A row that expected success but failed also lands here, and its comparison then shows
        // the error text. A failed fetch must have removed its staging folder by the time the
        // error arrives.
        if (!fetched.package) {
            QCOMPARE(fetched.error, expected);
            QCOMPARE(stagingFolders(pluginsDir), QStringList());
            return;
        }
        const PluginPackage& p = *fetched.package;
        QCOMPARE(QStringList({p.manifest.info.id, p.manifest.info.name, p.release, p.origin, p.label}).join(" | "),
                 expected);
        QVERIFY(QFileInfo(p.root + "/plugin.json").isFile());
        // The root may be the staging folder itself, when the archive has no top folder, or a
        // folder inside it. The added slash keeps a sibling whose name merely starts the same from
        // passing.
        QVERIFY(p.root == p.staging || p.root.startsWith(p.staging + "/"));
        QCOMPARE(QFileInfo(p.staging).dir().path(), pluginsDir);
        // The names come from the text of the main module, "export function home() {}".
        QCOMPARE(p.exports, QSet<QString>{"home"});
        // discard() is a task as well. It must be waited for before looking at the disk, and it
        // removes the whole staging folder, not just the root.
        waitTask(p.discard());
        QVERIFY(!QFileInfo::exists(p.staging));
    }

    // The chosen asset, the publication time and what every request carried.
    void releaseDetailsAndRequests()
    {
        QTemporaryDir dir;
        // Earlier tests have already used both servers. Only the requests after this position
        // belong to the fetch that follows.
        const int before = int(api_.requests().size());
        const int webBefore = web_.requestCount();
        const Fetched fetched = settle(installer().fetchPlugin("acme/player", dir.path()));
        QVERIFY2(fetched.package, qPrintable(fetched.error));
        // The time's "Z" has to be kept as UTC. Read as local time, the result would differ on
        // most machines.
        QCOMPARE(fetched.package->published, QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
        const QList<HttpTestRequest> requests = api_.requests().mid(before);
        QStringList paths;
        for (const HttpTestRequest& request : requests) {
            paths.append(QString::fromUtf8(request.path()));
            QCOMPARE(request.header("user-agent"), QByteArray("Melvanto/3.0.0"));
            QCOMPARE(request.header("accept"), QByteArray("application/vnd.github+json"));
        }
        // Exactly two requests, in this order: the release description, then the zip asset. That
        // also shows that the source archive and the text asset were left alone.
        QCOMPARE(paths, QStringList({"/api/repos/acme/player/releases/latest", "/dl/player-1.2.0.zip"}));
        // The origin and label name the web site, but they are put together without asking it.
        QCOMPARE(web_.requestCount(), webBefore);

        // A publication time that does not parse is no time at all.
        const Fetched tagged =
            settle(installer().fetchPlugin(web_.url("/acme/player/releases/tag/v1.0.0"), dir.path()));
        QVERIFY2(tagged.package, qPrintable(tagged.error));
        // Release v1.0.0 carries the text "not a date". The package arrives all the same, just
        // without a time.
        QVERIFY(!tagged.package->published);
    }

    void fetchDirectLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("expected");  // "id | origin | label" or the error
        // Labels of direct links hold the host and the path but no port, while the origin is the
        // full link as given.
        const QString host = QStringLiteral("127.0.0.1");
        QTest::newRow("zip with one top folder")
            << api_.url("/files/pack.zip")
            << "pack | " + api_.url("/files/pack.zip") + " | " + host + "/files/pack.zip";
        QTest::newRow("zip, upper-case extension")
            << api_.url("/files/PACK.ZIP")
            << "pack | " + api_.url("/files/PACK.ZIP") + " | " + host + "/files/PACK.ZIP";
        // The origin stays the link that was entered and not the address it was redirected to, so
        // a later fetch from it starts at the same place.
        QTest::newRow("redirect on this computer")
            << api_.url("/files/moved.zip")
            << "pack | " + api_.url("/files/moved.zip") + " | " + host + "/files/moved.zip";
        QTest::newRow("manifest three folders down")
            << api_.url("/files/three-deep.zip")
            << "deep | " + api_.url("/files/three-deep.zip") + " | " + host + "/files/three-deep.zip";
        // Three folders down is as deep as the search goes: "a/b/c/plugin.json" is found above,
        // "a/b/c/d/plugin.json" is not.
        QTest::newRow("manifest four folders down")
            << api_.url("/files/four-deep.zip") << english().pluginErrNoManifestInLink();
        QTest::newRow("manifest only in node_modules and dot folders")
            << api_.url("/files/hidden.zip") << english().pluginErrNoManifestInLink();
        // The manifest names no main module, so the default "index.js" is looked for and named in
        // the error.
        QTest::newRow("main module missing")
            << api_.url("/files/no-main.zip") << english().pluginErrMissingEntry("index.js");
        QTest::newRow("manifest refused") << api_.url("/files/bad-manifest.zip") << english().pluginErrManifestNoName();
        QTest::newRow("not a zip") << api_.url("/files/page.zip") << english().pluginErrInvalidZip();
        QTest::newRow("too large") << api_.url("/files/huge.zip") << english().pluginErrTooLarge();
        QTest::newRow("too large, no length announced")
            << api_.url("/files/unannounced.zip") << english().pluginErrTooLarge();
        QTest::newRow("404") << api_.url("/files/none.zip")
                             << english().pluginErrNotFoundUrl(api_.url("/files/none.zip"));
        QTest::newRow("empty") << "   " << english().pluginErrEmptyLink();
        QTest::newRow("other scheme") << "ftp://127.0.0.1/x.zip" << english().pluginErrInvalidLink();
        // Three slashes leave the host empty, so the link is invalid although its scheme is fine.
        QTest::newRow("no host") << "https:///x.zip" << english().pluginErrInvalidLink();
        // Plug-in code from the network only over https; nothing is contacted.
        QTest::newRow("plain http to the network") << "http://example.com/x.zip" << english().pluginErrHttpLink();
        // The first address is allowed because it is on this computer. The redirect is checked
        // anew, and the error names the address it led to.
        QTest::newRow("redirect to plain http on the network")
            << api_.url("/files/leaves.zip") << english().pluginErrRedirectRefused("http://example.com/x.zip");
    }
    void fetchDirectLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // The limit of 256 KiB is far above the small archives and below the 300 KiB of noise, so
        // one installer setting serves all the rows.
        const Fetched fetched = settle(installer(256 * 1024).fetchPlugin(link, dir.path()));
        if (!fetched.package) {
            QCOMPARE(fetched.error, expected);
            QCOMPARE(stagingFolders(dir.path()), QStringList());
            return;
        }
        const PluginPackage& p = *fetched.package;
        QCOMPARE(QStringList({p.manifest.info.id, p.origin, p.label}).join(" | "), expected);
        // Direct links never have a release name, whatever the file is called.
        QCOMPARE(p.release, QString());
    }

    // Zip-slip entries are dropped; the plug-in beside them still arrives.
    void zipSlipWritesNothingOutside()
    {
        QTemporaryDir dir;
        // The plug-ins folder lies two levels below the temporary one. From the staging folder,
        // "../" leads to "a/plugins" and "../../" to "a", so both stray files would still be
        // inside the temporary folder and show up in the listing.
        const QString pluginsDir = dir.path() + QStringLiteral("/a/plugins");
        QDir().mkpath(pluginsDir);
        const Fetched fetched = settle(installer().fetchPlugin(api_.url("/files/slip.zip"), pluginsDir));
        QVERIFY2(fetched.package, qPrintable(fetched.error));
        const QString staging = QDir(dir.path()).relativeFilePath(fetched.package->staging);
        // Compares the complete list of files below the temporary folder, so a file in any other
        // place fails the test. It also shows that an archive without a top folder is unpacked
        // straight into the staging folder.
        QCOMPARE(filesBelow(dir.path()), QStringList({staging + "/index.js", staging + "/plugin.json"}));
    }

    // A plugin.json on the web: its main module and the relative modules it
    // imports are fetched one by one; full addresses and bare packages are not.
    void loosePluginJson()
    {
        // The main module and the icon are in sub-folders, so their addresses must be worked out
        // from the manifest's address and their places in the package kept the same.
        const QByteArray loose = manifest("loose", "Loose", R"(,"main":"src/main.js","icon":"img/icon.png")");
        api_.route("/loose/plugin.json", HttpTestResponse::ok(loose, "application/json"));
        // One import of each kind: a relative path that has to be fetched, a full address and a
        // bare package name that must not be. The relative one resolves against this module's
        // folder and gives "src/lib/a.js".
        api_.route("/loose/src/main.js", HttpTestResponse::ok("import { a } from './lib/a.js';\n"
                                                              "import x from 'https://cdn.example/x.js';\n"
                                                              "import _ from 'lodash';\n"
                                                              "export function search() {}\n"));
        // "../shared.js" leads from src/lib to src/shared.js. The second import climbs above the
        // manifest's folder and must be left out, which the list of requests below confirms.
        api_.route("/loose/src/lib/a.js", HttpTestResponse::ok("export { s } from '../shared.js';\n"
                                                               "import '../../../../up.js';\nexport const a = 1;\n"));
        // Points back to the module that imports it. The walk has to remember what it has already
        // fetched, or it would go round in this circle without end.
        api_.route("/loose/src/shared.js", HttpTestResponse::ok("import './lib/a.js';\nexport const s = 1;\n"));
        api_.route("/loose/img/icon.png", HttpTestResponse::ok(png(0xff336699), "image/png"));
        const int before = int(api_.requests().size());
        QTemporaryDir dir;
        const Fetched fetched = settle(installer().fetchPlugin(api_.url("/loose/plugin.json"), dir.path()));
        QVERIFY2(fetched.package, qPrintable(fetched.error));
        const PluginPackage& p = *fetched.package;
        QCOMPARE(p.root, p.staging + "/plugin");
        QCOMPARE(filesBelow(p.root),
                 QStringList({"img/icon.png", "plugin.json", "src/lib/a.js", "src/main.js", "src/shared.js"}));
        // The manifest is stored byte for byte as it was served and not written anew from the
        // parsed values.
        QCOMPARE(fileBytes(p.root + "/plugin.json"), loose);
        // Only the main module's exports count. The names "a" and "s" from the imported modules
        // are not among them.
        QCOMPARE(p.exports, QSet<QString>{"search"});
        QCOMPARE(p.label, "127.0.0.1/loose/plugin.json");
        QStringList paths;
        for (const HttpTestRequest& request : api_.requests().mid(before))
            paths.append(QString::fromUtf8(request.path()));
        // The order in which modules and icon are fetched is not part of the rule. Sorting keeps
        // duplicates, so a module fetched twice would still be noticed.
        paths.sort();
        QCOMPARE(paths, QStringList({"/loose/img/icon.png", "/loose/plugin.json", "/loose/src/lib/a.js",
                                     "/loose/src/main.js", "/loose/src/shared.js"}));

        // A missing icon is no error; a missing module is.
        api_.route("/loose2/plugin.json", HttpTestResponse::ok(manifest("l2", "L2", R"(,"icon":"icon.png")")));
        api_.route("/loose2/index.js", HttpTestResponse::ok("export function home() {}"));
        const Fetched noIcon = settle(installer().fetchPlugin(api_.url("/loose2/plugin.json"), dir.path()));
        QVERIFY2(noIcon.package, qPrintable(noIcon.error));
        QCOMPARE(filesBelow(noIcon.package->root), QStringList({"index.js", "plugin.json"}));
        // No index.js is served beside this manifest. The error has to name the module's address,
        // since the manifest itself was fetched without trouble.
        api_.route("/loose3/plugin.json", HttpTestResponse::ok(manifest("l3", "L3")));
        QCOMPARE(settle(installer().fetchPlugin(api_.url("/loose3/plugin.json"), dir.path())).error,
                 english().pluginErrNotFoundUrl(api_.url("/loose3/index.js")));
    }

    // A link without a scheme is fetched over https, even from this computer.
    void linkWithoutSchemeUsesHttps()
    {
        QTemporaryDir dir;
        const QString link = QStringLiteral("127.0.0.1:%1/loose2/plugin.json").arg(api_.port());
        const Fetched fetched = settle(installer().fetchPlugin(link, dir.path()));
        QVERIFY(!fetched.package);
        // The test server speaks plain http, so a connection over https cannot succeed. The detail
        // after the message differs between systems. Building the text with an empty detail gives
        // its fixed start, and only that is compared.
        QVERIFY2(fetched.error.startsWith(english().pluginErrDownloadNetwork(QString())), qPrintable(fetched.error));
        for (const HttpTestRequest& request : api_.requests())
            QVERIFY(request.path() != "/loose2/plugin.json" || request.method == "GET");
        QCOMPARE(stagingFolders(dir.path()), QStringList());
    }

    void timeouts_data()
    {
        QTest::addColumn<HttpTestResponse>("response");
        QTest::addColumn<QString>("expectedStart");
        HttpTestResponse held = HttpTestResponse::ok("x");
        // The server takes the request but keeps back its whole answer, so the wait for the
        // response head is what runs out.
        held.hold = true;
        QTest::newRow("no response head") << held << "No response within 0.2 s";
        HttpTestResponse slow = HttpTestResponse::ok(QByteArray(100, 'x'));
        // Ten bytes at a time with five seconds between them. The head arrives promptly, and the
        // first pause is then far longer than the 0.2 seconds allowed.
        slow.chunkSize = 10;
        slow.chunkDelayMs = 5000;
        QTest::newRow("pause inside the body") << slow << "No data for 0.2 s";
    }
    void timeouts()
    {
        QFETCH(HttpTestResponse, response);
        QFETCH(QString, expectedStart);
        // A server of its own for each row, so a held or slow answer cannot disturb the shared
        // one.
        HttpTestServer server;
        server.route("/slow.zip", response);
        InstallerSettings settings = settings_;
        // Both limits are shortened on a copy of the settings. The other tests keep the usual ones
        // and do not fail on a slow machine.
        settings.headTimeout = std::chrono::milliseconds(200);
        settings.chunkTimeout = std::chrono::milliseconds(200);
        QTemporaryDir dir;
        const Fetched fetched = settle(PluginInstaller(settings).fetchPlugin(server.url("/slow.zip"), dir.path()));
        QVERIFY2(fetched.error.startsWith(expectedStart), qPrintable(fetched.error));
        // Lets the held answer go after the check, while the server still exists. For the slow row
        // nothing is held.
        server.releaseHeld();
    }

    void addressPolicy_data()
    {
        // Also chooses the function under test: with an empty text only the target is judged,
        // otherwise the step from one address to the other.
        QTest::addColumn<QString>("from");  // "" to check the address by itself
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << ""
                               << "https://example.org/x.zip" << true;
        QTest::newRow("http on loopback") << ""
                                          << "http://127.0.0.1:8080/x.zip" << true;
        QTest::newRow("http on localhost") << ""
                                           << "http://localhost/x.zip" << true;
        QTest::newRow("http on IPv6 loopback") << ""
                                               << "http://[::1]:80/x.zip" << true;
        QTest::newRow("http to the network") << ""
                                             << "http://example.org/x.zip" << false;
        // A link-local address is near but still on the network. The exception for plain http
        // covers only this computer.
        QTest::newRow("http to a link-local host") << ""
                                                   << "http://169.254.1.1/x.zip" << false;
        QTest::newRow("file") << ""
                              << "file:///etc/passwd" << false;
        QTest::newRow("empty") << ""
                               << "" << false;
        QTest::newRow("https to https") << "https://a.example/x"
                                        << "https://b.example/y" << true;
        // The target would be allowed by itself, as the loopback row shows. It is refused here
        // because a redirect must not lead from https back to http.
        QTest::newRow("https to http on loopback") << "https://a.example/x"
                                                   << "http://127.0.0.1/y" << false;
        QTest::newRow("http loopback to https") << "http://127.0.0.1/x"
                                                << "https://b.example/y" << true;
        QTest::newRow("http loopback to http network") << "http://127.0.0.1/x"
                                                       << "http://b.example/y" << false;
    }
    void addressPolicy()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, allowed);
        if (from.isEmpty())
            QCOMPARE(plugin::fetchAddressAllowed(QUrl(to)), allowed);
        else
            QCOMPARE(plugin::redirectAllowed(QUrl(from), QUrl(to)), allowed);
    }

    void latestVersion_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("expected");  // "none" for none
        // The release is tagged "v1.2.0". The "v" is cut so that the result is a bare version
        // number.
        QTest::newRow("leading v dropped") << "acme/player"
                                           << "1.2.0";
        QTest::newRow("no v") << "acme/tagged"
                              << "2.0";
        QTest::newRow("no release") << "acme/plain"
                                    << "none";
        // Asking for the latest version never reports an error in these rows: a refusal, an
        // unknown release and an unusable answer all give no version. A fetch from the same
        // repository fails with a message instead.
        QTest::newRow("rate limit") << "acme/busy"
                                    << "none";
        QTest::newRow("not an object") << "acme/odd"
                                       << "none";
    }
    void latestVersion()
    {
        QFETCH(QString, slug);
        QFETCH(QString, expected);
        // Parsed through the installer, so the shorthand is read with the web base of the test
        // settings.
        const std::optional<plugin::GitHubRef> ref = installer().parseGitHub(slug);
        QVERIFY(ref);
        // An absent version becomes the word "none" so that it can stand in the same column as
        // real ones.
        QCOMPARE(waitTask(installer().latestGitHubVersion(*ref)).value_or("none"), expected);
    }

    void fetchFromFolder()
    {
        QTemporaryDir dir;
        // The plug-ins folder does not exist yet. The fetch has to create it along with its
        // staging folder.
        const QString pluginsDir = dir.path() + QStringLiteral("/support/plugins");
        const QString source = dir.path() + QStringLiteral("/src/my-plugin");
        writeBytes(source + "/plugin.json", manifest("mine", "Mine"));
        writeBytes(source + "/index.js", "export const home = () => 1;");
        writeBytes(source + "/lib/x.js", "x");
        const Fetched fetched = settle(installer().fetchPluginFromFolder(source, pluginsDir));
        QVERIFY2(fetched.package, qPrintable(fetched.error));
        // The copy goes into a "plugin" folder inside the staging folder, as it does for a loose
        // plugin.json, and takes the sub-folders along.
        QCOMPARE(fetched.package->root, fetched.package->staging + "/plugin");
        QCOMPARE(filesBelow(fetched.package->root), QStringList({"index.js", "lib/x.js", "plugin.json"}));
        // A local folder has no address to fetch again from, so the origin is empty and the label
        // shows the folder's path.
        QCOMPARE(fetched.package->origin, QString());
        QCOMPARE(fetched.package->label, source);
        QCOMPARE(fetched.package->exports, QSet<QString>{"home"});

        // A folder that holds the plug-ins folder is copied without copying the copy.
        writeBytes(dir.path() + "/plugin.json", manifest("whole", "Whole"));
        writeBytes(dir.path() + "/index.js", "");
        const Fetched whole = settle(installer().fetchPluginFromFolder(dir.path(), pluginsDir));
        QVERIFY2(whole.package, qPrintable(whole.error));
        // The first package's staging folder is still there and may be copied as ordinary content.
        // Only this fetch's own folder must not appear, because copying it into itself would never
        // end.
        const QString ownStaging = QFileInfo(whole.package->staging).fileName();
        for (const QString& file : filesBelow(whole.package->root))
            QVERIFY2(!file.contains(ownStaging), qPrintable(file));

        writeBytes(dir.path() + "/empty/readme.txt", "");
        QCOMPARE(settle(installer().fetchPluginFromFolder(dir.path() + "/empty", pluginsDir)).error,
                 english().pluginErrNoManifestInLink());
        // The text depends on the system, so the test only asks for some error.
        QVERIFY(!settle(installer().fetchPluginFromFolder(dir.path() + "/missing", pluginsDir)).error.isEmpty());
        // Both packages are discarded before the last check, so that any staging folder still
        // found must come from one of the two failed fetches.
        waitTask(fetched.package->discard());
        waitTask(whole.package->discard());
        QCOMPARE(stagingFolders(pluginsDir), QStringList());
    }

    // Links inside a local folder are copied as what they lead to while they
    // stay inside it; one that leads out refuses the whole copy, so nothing
    // from elsewhere on the disk lands in the package.
    void linksOfALocalFolder_data()
    {
        QTest::addColumn<QString>("link");      // relative to the plug-in folder
        QTest::addColumn<QString>("target");    // as the link holds it
        QTest::addColumn<QString>("expected");  // the package's files; "" when the link is refused
        QTest::newRow("file inside") << "alias.js"
                                     << "index.js"
                                     << "alias.js index.js lib/x.js plugin.json";
        // The folder's content is copied a second time under the link's name, so the package holds
        // plain files and needs no link.
        QTest::newRow("folder inside") << "lib2"
                                       << "lib"
                                       << "index.js lib/x.js lib2/x.js plugin.json";
        // The target is the plug-in folder itself, which is inside but would repeat without end.
        // The link is left out and the rest is copied.
        QTest::newRow("back to its own folder") << "lib/top"
                                                << ".."
                                                << "index.js lib/x.js plugin.json";
        QTest::newRow("the parent folder") << "up"
                                           << ".." << QString();
        // The target counts from the link's own folder: from "locales", "../../secret.json" leads
        // to the file beside the plug-in folder, which linksOfALocalFolder() creates.
        QTest::newRow("a file outside") << "locales/en.json"
                                        << "../../secret.json" << QString();
        QTest::newRow("an absolute path") << "etc"
                                          << "/etc" << QString();
    }
    void linksOfALocalFolder()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString pluginsDir = dir.path() + QStringLiteral("/support/plugins");
        const QString source = dir.path() + QStringLiteral("/src/my-plugin");
        writeBytes(dir.path() + "/src/secret.json", "{\"token\":\"t\"}");
        writeBytes(source + "/plugin.json", manifest("mine", "Mine"));
        writeBytes(source + "/index.js", "export const home = () => 1;");
        writeBytes(source + "/lib/x.js", "x");
        // Makes the folder that will hold the link, such as "locales". For a link at the top level
        // it is already there.
        QDir().mkpath(QFileInfo(source + "/" + link).path());
        // The target comes first and the link's own path second. A relative target is stored as
        // written and is resolved from the folder the link is in.
        QVERIFY(QFile::link(target, source + "/" + link));

        const Fetched fetched = settle(installer().fetchPluginFromFolder(source, pluginsDir));
        if (!fetched.package) {
            // Only rows without an expected list may fail. The error then names the link itself
            // and not the place it leads to.
            QVERIFY(expected.isEmpty());
            QCOMPARE(fetched.error, english().pluginErrLinkOutside(source + "/" + link));
            QCOMPARE(stagingFolders(pluginsDir), QStringList());
            return;
        }
        QCOMPARE(filesBelow(fetched.package->root).join(' '), expected);
        waitTask(fetched.package->discard());
    }

    // Replacing a plug-in whose folder is a link (a developer's working copy)
    // replaces the link; the working copy stays whole.
    void installOverALinkedFolderKeepsItsTarget()
    {
        QTemporaryDir dir;
        const QString pluginsDir = dir.path() + QStringLiteral("/plugins");
        const QString work = dir.path() + QStringLiteral("/work/demo");
        writeBytes(work + "/plugin.json", manifest("demo", "Working copy"));
        writeBytes(work + "/index.js", "work");
        QDir().mkpath(pluginsDir);
        // The installed plug-in is just a link to the working copy, so deleting through it would
        // empty the developer's folder.
        QVERIFY(QFile::link(work, pluginsDir + "/demo"));
        writeBytes(dir.path() + "/src/plugin.json", manifest("demo", "New"));
        writeBytes(dir.path() + "/src/index.js", "new");
        const Fetched fetched = settle(installer().fetchPluginFromFolder(dir.path() + "/src", pluginsDir));
        QVERIFY2(fetched.package, qPrintable(fetched.error));

        // The last argument is the folder to be replaced. Here it is also the place where the new
        // copy goes, so the link has to make way first.
        const QString installed = waitTask(plugin::installPlugin(*fetched.package, pluginsDir, pluginsDir + "/demo"));
        QVERIFY(!QFileInfo(installed).isSymLink());
        QCOMPARE(fileBytes(installed + "/index.js"), QByteArray("new"));
        QCOMPARE(filesBelow(work), QStringList({"index.js", "plugin.json"}));
        QCOMPARE(fileBytes(work + "/index.js"), QByteArray("work"));
        // Hidden entries are listed too. The single name shows that neither the staging folder nor
        // any copy of the old link remains.
        QCOMPARE(QDir(pluginsDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"demo"});
    }

    void blocked_data()
    {
        QTest::addColumn<QString>("minAppVersion");
        QTest::addColumn<QString>("expected");
        QTest::newRow("newer") << "3.1.0" << english().pluginErrMinAppVersion("3.1.0");
        QTest::newRow("same") << "3.0.0" << QString();
        // Versions are compared part by part as numbers, and a version with two parts is accepted:
        // 2.9 is older than 3.0.0.
        QTest::newRow("older, two parts") << "2.9" << QString();
        QTest::newRow("none") << "" << QString();
    }
    void blocked()
    {
        QFETCH(QString, minAppVersion);
        QFETCH(QString, expected);
        // Nothing but the minimum version is set, because blocked() decides from the manifest
        // alone and no fetch is needed.
        PluginPackage package;
        package.manifest.minAppVersion = minAppVersion;
        QCOMPARE(package.blocked().value_or(QString()), expected);
    }

    // An update whose old folder has another name than the id replaces it
    // with <plug-ins folder>/<id>; reinstalling over <id> works the same way.
    void installReplacesTheOldFolder_data()
    {
        QTest::addColumn<QString>("oldFolder");
        QTest::newRow("differently named folder") << "demo-main";
        QTest::newRow("folder named after the id") << "demo";
    }
    void installReplacesTheOldFolder()
    {
        QFETCH(QString, oldFolder);
        QTemporaryDir dir;
        const QString pluginsDir = dir.path() + QStringLiteral("/plugins");
        writeBytes(pluginsDir + "/" + oldFolder + "/plugin.json", manifest("demo", "Old"));
        // The new version does not have this file. If it were still there afterwards, the copies
        // would have been merged and not exchanged.
        writeBytes(pluginsDir + "/" + oldFolder + "/old-only.js", "");
        // A second plug-in in the same folder, to show that the exchange leaves its neighbours
        // alone.
        writeBytes(pluginsDir + "/other/plugin.json", manifest("other", "Other"));
        writeBytes(dir.path() + "/src/plugin.json", manifest("demo", "New"));
        writeBytes(dir.path() + "/src/index.js", "");
        const Fetched fetched = settle(installer().fetchPluginFromFolder(dir.path() + "/src", pluginsDir));
        QVERIFY2(fetched.package, qPrintable(fetched.error));

        const QString installed =
            waitTask(plugin::installPlugin(*fetched.package, pluginsDir, pluginsDir + "/" + oldFolder));
        // The new folder is named after the id in the manifest, whatever the old one was called:
        // "demo-main" becomes "demo".
        QCOMPARE(installed, pluginsDir + "/demo");
        // The full list covers three things at once: the new files are there, nothing of the old
        // folder is left under either name, and the staging folder is gone.
        QCOMPARE(filesBelow(pluginsDir), QStringList({"demo/index.js", "demo/plugin.json", "other/plugin.json"}));
        QCOMPARE(fileBytes(installed + "/plugin.json"), manifest("demo", "New"));
    }

    // When the new copy cannot be put in place, the old plug-in stays.
    void failedUpdateKeepsTheOldPlugin()
    {
        QTemporaryDir dir;
        const QString pluginsDir = dir.path() + QStringLiteral("/plugins");
        writeBytes(pluginsDir + "/demo-old/plugin.json", manifest("demo", "Old"));
        writeBytes(pluginsDir + "/demo-old/index.js", "old");
        writeBytes(dir.path() + "/src/plugin.json", manifest("demo", "New"));
        writeBytes(dir.path() + "/src/index.js", "new");
        const Fetched fetched = settle(installer().fetchPluginFromFolder(dir.path() + "/src", pluginsDir));
        QVERIFY2(fetched.package, qPrintable(fetched.error));
        // The staged copy vanished under the review (a cleaner, another program).
        QVERIFY(QDir(fetched.package->root).removeRecursively());

        // An install that fails on the disk throws files::FileError and not the InstallError of a
        // failed fetch, so settle() would not catch it.
        QVERIFY_THROWS_EXCEPTION(
            files::FileError, waitTask(plugin::installPlugin(*fetched.package, pluginsDir, pluginsDir + "/demo-old")));
        // The old folder must be back under its own name, with no half-made "demo" beside it. The
        // staging folder is still there, since a failed install leaves it to the package's owner
        // to discard. section() takes the text after ".staging-", which rebuilds the folder's name
        // from its full path.
        QCOMPARE(QDir(pluginsDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList({".staging-" + fetched.package->staging.section(".staging-", 1), "demo-old"}));
        QCOMPARE(fileBytes(pluginsDir + "/demo-old/index.js"), QByteArray("old"));
    }
};

QTEST_GUILESS_MAIN(TestInstaller)
#include "tst_installer.moc"
