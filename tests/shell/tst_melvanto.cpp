#include <QTest>

#include "core/files.h"
#include "l10n/l10n.h"
#include "shell/app_scope.h"
#include "shell/melvanto.h"
#include "shell/shell.h"
#include "support/temp_env.h"
#include "telemetry/analytics.h"
#include "telemetry/updater.h"

namespace {

// A view that says when it was asked to rebuild.
class RebuildProbe : public QWidget {
    Q_OBJECT

public:
    RebuildProbe(QString name, QStringList& log, QWidget* parent) : QWidget(parent), name_(std::move(name)), log_(log)
    {}

public slots:
    void rebuild() { log_ << name_; }

private:
    QString name_;
    QStringList& log_;
};

}  // namespace

class TestMelvanto : public QObject {
    Q_OBJECT

private slots:
    void ownsTheOneStateAndDisposesItOnce()
    {
        TempHome home;
        auto root = std::make_unique<Melvanto>();
        AppState& app = root->app();
        QVERIFY(!app.disposed());

        auto* shell = root->findChild<Shell*>();
        QVERIFY(shell);
        QCOMPARE(&AppScope::read(shell), &app);

        root->dispose();
        QVERIFY(app.disposed());
        root->dispose();  // harmless
        root.reset();
    }

    void startStartsTheUpdateCheckAndAnalytics()
    {
        TempHome home;
        files::writeWhole(telemetry::Updater::filePath(), "{\"autoCheck\":false}");
        files::writeWhole(telemetry::Analytics::filePath(), "{\"enabled\":true,\"clientId\":\"42.1700000000\"}");
        const telemetry::Analytics& analytics = telemetry::Analytics::instance();
        const int queued = analytics.queuedCount();

        Melvanto root;
        // Both have read their files, and analytics counted the first page,
        // which the state showed before analytics started.
        QVERIFY(!telemetry::Updater::instance().autoCheck());
        QCOMPARE(analytics.clientId(), QStringLiteral("42.1700000000"));
        QVERIFY(analytics.queuedCount() > queued);
    }

    void destroyingTheRootWritesThePendingSaves()
    {
        TempHome home;
        auto root = std::make_unique<Melvanto>();
        root->app().volume = 0.3;
        root->app().muted = true;
        root->app().volumeSaveTimer.start();  // a change less than 500 ms old
        QVERIFY(!AppState::_prefs().contains("volume"));

        root.reset();
        const Json prefs = AppState::_prefs();
        QCOMPARE(prefs.value("volume", 0.0), 0.3);
        QCOMPARE(prefs.value("muted", false), true);
    }

    void firstFrameTakesTheSavedLanguage()
    {
        TempHome home;
        AppState::_savePrefs(Json{{"lang", "ja"}});
        Melvanto root;
        QCOMPARE(root.frameBuilds(), 1);
        QCOMPARE(root.frameLocale().toLanguageTag(), QStringLiteral("ja"));
        QCOMPARE(l10n::currentLocale().toLanguageTag(), QStringLiteral("ja"));
        QCOMPARE(root.locale().language(), QLocale::Japanese);
    }

    void reactsToAccentAndLanguageOnly_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("viewsRebuilt");
        QTest::addColumn<int>("frameBuilds");
        QTest::addColumn<QString>("locale");
        QTest::newRow("accent swatch") << "accent" << true << 1 << "en";
        QTest::newRow("language") << "lang" << true << 2 << "de";
        QTest::newRow("accent and language together") << "both" << true << 2 << "de";
        QTest::newRow("another field") << "other" << false << 1 << "en";
        QTest::newRow("same accent again") << "sameAccent" << false << 1 << "en";
        QTest::newRow("unknown language code") << "unknownLang" << true << 2 << "en";
    }

    void reactsToAccentAndLanguageOnly()
    {
        QFETCH(QString, change);
        QFETCH(bool, viewsRebuilt);
        QFETCH(int, frameBuilds);
        QFETCH(QString, locale);

        TempHome home;
        AppState::_savePrefs(Json{{"lang", "en"}});
        Melvanto root;
        AppState& app = root.app();
        QStringList rebuilt;
        auto* shell = root.findChild<Shell*>();
        auto* outer = new RebuildProbe(QStringLiteral("outer"), rebuilt, shell);
        new RebuildProbe(QStringLiteral("inner"), rebuilt, outer);
        new RebuildProbe(QStringLiteral("sibling"), rebuilt, shell);

        if (change == QLatin1String("accent") || change == QLatin1String("both")) app.accentIndex = 3;
        if (change == QLatin1String("lang") || change == QLatin1String("both")) app.lang = QStringLiteral("de");
        if (change == QLatin1String("other")) app.miniLyric = false;
        if (change == QLatin1String("sameAccent")) app.accentIndex = 0;
        // Not a table code: the frame falls back to the system's choice,
        // which resolves to English here.
        if (change == QLatin1String("unknownLang")) app.lang = QStringLiteral("pt");
        app.notifyListeners();

        QCOMPARE(root.frameBuilds(), frameBuilds);
        QCOMPARE(root.frameLocale().toLanguageTag(), locale);
        QCOMPARE(l10n::currentLocale().toLanguageTag(), locale);
        // Depth first, a parent before its children, each view once.
        const QStringList expected = viewsRebuilt ? QStringList{"outer", "inner", "sibling"} : QStringList();
        QCOMPARE(rebuilt, expected);

        // The next notification without a change leaves the views alone.
        rebuilt.clear();
        app.notifyListeners();
        QCOMPARE(rebuilt, QStringList{});
        QCOMPARE(root.frameBuilds(), frameBuilds);
    }

    void disposedRootNoLongerReacts()
    {
        TempHome home;
        Melvanto root;
        QStringList rebuilt;
        new RebuildProbe(QStringLiteral("probe"), rebuilt, root.findChild<Shell*>());
        root.dispose();
        root.app().accentIndex = 2;
        emit root.app().changed();
        QCOMPARE(rebuilt, QStringList{});
    }
};

QTEST_MAIN(TestMelvanto)
#include "tst_melvanto.moc"
