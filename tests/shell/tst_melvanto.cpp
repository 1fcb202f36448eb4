#include <QTest>

#include "core/async.h"
#include "core/files.h"
#include "core/lifetime.h"
#include "l10n/l10n.h"
#include "shell/melvanto.h"
#include "shell/shell.h"
#include "support/app_state_test_access.h"
#include "support/temp_env.h"
#include "telemetry/analytics.h"
#include "telemetry/updater.h"
#include "ui/state_binding.h"

namespace {

// A view bound to the queue that says when it refreshes.
class RefreshProbe : public QWidget {
public:
    RefreshProbe(const QString& name, QStringList& log, AppState& app, QWidget* parent) : QWidget(parent)
    {
        new StateBinding(this, app, StateArea::queue, [name, &log] { log << name; });
    }
};

// A view with a fetch through the state's store in flight, as a page that has
// just asked for its data has. It notes when the fetch ends while it is still
// there to react.
class FetchProbe : public QWidget {
public:
    FetchProbe(AppState& app, bool& reacted, QWidget* parent) : QWidget(parent)
    {
        async::start(fetch(app, reacted), QStringLiteral("probe: "));
    }

private:
    QCoro::Task<void> fetch(AppState& app, bool& reacted)
    {
        const lifetime::Guard alive(this);
        try {
            co_await internals(app).store->fetch(QStringLiteral("probe"),
                                                 []() -> QCoro::Task<Json> { co_return Json::object(); });
        } catch (const lifetime::Ended&) {
            throw;
        } catch (...) {}
        co_await alive;
        reacted = true;
    }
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
        internals(root->app()).volume = 0.3;
        internals(root->app()).muted = true;
        internals(root->app()).volumeSaveTimer.start();  // a change less than 500 ms old
        QVERIFY(!AppState::_prefs().contains("volume"));

        root.reset();
        const Json prefs = AppState::_prefs();
        QCOMPARE(prefs.value("volume", 0.0), 0.3);
        QCOMPARE(prefs.value("muted", false), true);
    }

    // Closing the state ends the waits of the fetches in flight. When the
    // window goes, its views go first, so none of them rebuilds (and paints a
    // cross-fade) inside a window half torn down.
    void closingTheWindowLeavesNoViewReactingToTheStateClosing()
    {
        TempHome home;
        bool reacted = false;
        auto window = std::make_unique<QWidget>();
        auto* root = new Melvanto({}, window.get());
        new FetchProbe(root->app(), reacted, root->findChild<Shell*>());
        window.reset();
        QVERIFY(!reacted);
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
        auto* outer = new RefreshProbe(QStringLiteral("outer"), rebuilt, app, shell);
        new RefreshProbe(QStringLiteral("inner"), rebuilt, app, outer);
        new RefreshProbe(QStringLiteral("sibling"), rebuilt, app, shell);

        if (change == QLatin1String("accent") || change == QLatin1String("both"))
            internals(app).session.accentIndex = 3;
        if (change == QLatin1String("lang") || change == QLatin1String("both"))
            internals(app).lang = QStringLiteral("de");
        if (change == QLatin1String("other")) internals(app).session.miniLyric = false;
        if (change == QLatin1String("sameAccent")) internals(app).session.accentIndex = 0;
        // Not a table code: the frame falls back to the system's choice,
        // which resolves to English here.
        if (change == QLatin1String("unknownLang")) internals(app).lang = QStringLiteral("pt");
        app.notifyListeners(StateArea::settings);

        QCOMPARE(root.frameBuilds(), frameBuilds);
        QCOMPARE(root.frameLocale().toLanguageTag(), locale);
        QCOMPARE(l10n::currentLocale().toLanguageTag(), locale);
        // Depth first, a parent before its children, each view once, at once
        // (the probes' own area did not change).
        const QStringList expected = viewsRebuilt ? QStringList{"outer", "inner", "sibling"} : QStringList();
        QCOMPARE(rebuilt, expected);

        // The next notification without a change leaves the views alone.
        rebuilt.clear();
        app.notifyListeners(StateArea::settings);
        QCOMPARE(rebuilt, QStringList{});
        QCOMPARE(root.frameBuilds(), frameBuilds);
    }

    void disposedRootNoLongerReacts()
    {
        TempHome home;
        Melvanto root;
        QStringList rebuilt;
        new RefreshProbe(QStringLiteral("probe"), rebuilt, root.app(), root.findChild<Shell*>());
        root.dispose();
        internals(root.app()).session.accentIndex = 2;
        emit root.app().settingsChanged();
        QCOMPARE(rebuilt, QStringList{});
    }
};

QTEST_MAIN(TestMelvanto)
#include "tst_melvanto.moc"
