// Reading links to the code host.
#include <QTest>

#include "plugin/github_ref.h"

using plugin::GitHubRef;

namespace {

// "owner/repo tag=T ref=R path=P", or "none".
QString describe(const std::optional<GitHubRef>& ref)
{
    // A null result gets a word of its own, so links that parse and links that don't can share one
    // expected column in the tests below.
    if (!ref) return QStringLiteral("none");
    QString text = ref->slug();
    // The tag and the ref are shown whenever they are set, even if empty, while the path is shown
    // only when it holds text. An unwanted empty tag would therefore appear as " tag=" and fail
    // the comparison.
    if (ref->tag) text += QStringLiteral(" tag=") + *ref->tag;
    if (ref->ref) text += QStringLiteral(" ref=") + *ref->ref;
    if (!ref->path.isEmpty()) text += QStringLiteral(" path=") + ref->path;
    return text;
}

}  // namespace

// Both tests turn the parsed result into one line with describe() and compare it with the expected
// text, so a row checks every field at once. A field that should be unset is checked too, since it
// would add text.
class TestGitHubRef : public QObject {
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("expected");
        // The blanks around the shorthand are dropped, but the ".js" stays: a dot is an ordinary
        // part of a repository name, and only a ".git" ending is cut.
        QTest::newRow("shorthand") << "  acme/player.js "
                                   << "acme/player.js";
        QTest::newRow("repository") << "https://code.test/acme/player"
                                    << "acme/player";
        QTest::newRow("no scheme, www, .git") << "www.code.test/acme/player.git"
                                              << "acme/player";
        QTest::newRow("host case") << "https://CODE.test/acme/player/"
                                   << "acme/player";
        QTest::newRow("releases page") << "https://code.test/acme/player/releases"
                                       << "acme/player";
        // Neither "releases" nor "releases/latest" yields a tag. Both read like the bare
        // repository, which leaves the choice of release to whoever uses the reference.
        QTest::newRow("latest release") << "https://code.test/acme/player/releases/latest"
                                        << "acme/player";
        QTest::newRow("release tag") << "https://code.test/acme/player/releases/tag/v1.2"
                                     << "acme/player tag=v1.2";
        // The segment after "tree" is the ref and the rest is the path, so "main/plugins/foo"
        // splits into "main" and "plugins/foo".
        QTest::newRow("tree") << "https://code.test/acme/player/tree/main/plugins/foo"
                              << "acme/player ref=main path=plugins/foo";
        QTest::newRow("tree of a branch") << "https://code.test/acme/player/tree/dev"
                                          << "acme/player ref=dev";
        // A link to plugin.json stands for the folder that holds it, so the file name is cut from
        // the path. The next row shows that another file's name is kept.
        QTest::newRow("blob of plugin.json") << "https://code.test/acme/player/blob/main/plugins/foo/plugin.json"
                                             << "acme/player ref=main path=plugins/foo";
        QTest::newRow("blob of another file") << "https://code.test/acme/player/blob/main/foo/index.js"
                                              << "acme/player ref=main path=foo/index.js";
        QTest::newRow("issues") << "https://code.test/acme/player/issues"
                                << "none";
        QTest::newRow("releases, something else") << "https://code.test/acme/player/releases/download"
                                                  << "none";
        QTest::newRow("blob without a file") << "https://code.test/acme/player/blob/main"
                                             << "none";
        QTest::newRow("owner only") << "https://code.test/acme"
                                    << "none";
        // Once ".git" is cut no repository name is left, so the link counts as none.
        QTest::newRow("only .git") << "https://code.test/acme/.git"
                                   << "none";
        QTest::newRow("other host") << "https://example.org/acme/player"
                                    << "none";
        QTest::newRow("host as a sub-domain") << "https://evil.code.test/acme/player"
                                              << "none";
        QTest::newRow("shorthand with spaces") << "acme / player"
                                               << "none";
    }
    void parse()
    {
        QFETCH(QString, link);
        QFETCH(QString, expected);
        QCOMPARE(describe(plugin::parseGitHub(link, QUrl(QStringLiteral("https://code.test")))), expected);
    }

    // A web base with a port (a test server) takes only links with that port.
    void webBaseWithPort()
    {
        const QUrl base(QStringLiteral("http://127.0.0.1:8123"));
        QCOMPARE(describe(plugin::parseGitHub(QStringLiteral("acme/player"), base)), QStringLiteral("acme/player"));
        QCOMPARE(describe(plugin::parseGitHub(QStringLiteral("http://127.0.0.1:8123/acme/player"), base)),
                 QStringLiteral("acme/player"));
        // The host is the same and only the port differs, 9000 against 8123, which is enough to
        // refuse the link.
        QCOMPARE(describe(plugin::parseGitHub(QStringLiteral("http://127.0.0.1:9000/acme/player"), base)),
                 QStringLiteral("none"));
    }
};

QTEST_GUILESS_MAIN(TestGitHubRef)
#include "tst_github_ref.moc"
