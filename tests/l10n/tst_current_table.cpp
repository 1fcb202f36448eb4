#include <QTest>
#include <QThread>

#include "l10n/app_localizations_zh.h"
#include "l10n/app_localizations_zh_hant.h"
#include "l10n/l10n.h"

using l10n::Locale;

namespace {

// What a thread sees of its own current table and locale.
struct ThreadView {
    QString tableBefore;
    QString localeBefore;
    bool callbackBefore = true;
    QString tableAfter;
    QString stopped;
    QString viewTable;
};

// A worker thread: it reads its start state, then (like a plug-in worker)
// takes the table for its language tag.
class Worker : public QThread {
public:
    explicit Worker(QString tag) : tag_(std::move(tag)) {}
    ThreadView view;

protected:
    void run() override
    {
        view.tableBefore = l10n::L().localeName();
        view.localeBefore = l10n::currentLocale().toLanguageTag();
        view.callbackBefore = bool(l10n::onLocaleChange());
        l10n::setL(l10n::l10nForTag(tag_));
        view.tableAfter = l10n::L().localeName();
        view.stopped = l10n::L().pluginErrStopped(QStringLiteral("Demo"));
        view.viewTable = AppLocalizations::of().localeName();
    }

private:
    QString tag_;
};

}  // namespace

class TestCurrentTable : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Back to the start state of the main thread, without a callback.
        l10n::onLocaleChange() = nullptr;
        l10n::syncGlobalL10n(Locale(QStringLiteral("zh")));
    }

    void everyThreadStartsWithSimplifiedChinese()
    {
        Worker worker(QStringLiteral("zh"));
        worker.start();
        QVERIFY(worker.wait(5000));
        QCOMPARE(worker.view.tableBefore, QStringLiteral("zh"));
        QCOMPARE(worker.view.localeBefore, QStringLiteral("zh"));
        QVERIFY(!worker.view.callbackBefore);
    }

    void workerThreadsKeepTablesOfTheirOwn()
    {
        l10n::syncGlobalL10n(Locale(QStringLiteral("fr")));
        Worker german(QStringLiteral("de-DE"));
        Worker traditional(QStringLiteral("zh_TW"));
        german.start();
        traditional.start();
        QVERIFY(german.wait(5000));
        QVERIFY(traditional.wait(5000));

        QCOMPARE(german.view.tableAfter, QStringLiteral("de"));
        QCOMPARE(german.view.stopped, QStringLiteral("Demo wurde beendet"));
        QCOMPARE(traditional.view.tableAfter, QStringLiteral("zh_Hant"));
        QCOMPARE(traditional.view.stopped, QStringLiteral("Demo 已停止"));

        // The main thread is unaffected, and the views of every thread see
        // the main thread's table.
        QCOMPARE(l10n::L().localeName(), QStringLiteral("fr"));
        QCOMPARE(l10n::currentLocale().toLanguageTag(), QStringLiteral("fr"));
        QCOMPARE(german.view.viewTable, QStringLiteral("fr"));
        QCOMPARE(AppLocalizations::of().localeName(), QStringLiteral("fr"));
    }

    void syncReportsOnlyARealChange()
    {
        QList<QString> reported;
        l10n::onLocaleChange() = [&reported](const Locale& locale) {
            // The new table is in place when the callback runs.
            reported << locale.toLanguageTag() + u'/' + l10n::L().localeName();
        };

        // The operating system asks for en-US: the window's locale is en.
        const Locale frame = l10n::resolveAppLocale(QList<Locale>{Locale::fromTag(u"en-US")});
        l10n::syncGlobalL10n(frame);
        QCOMPARE(reported, QStringList{"en/en"});
        QCOMPARE(l10n::currentLocale(), Locale(QStringLiteral("en")));
        QCOMPARE(l10n::L().sourceLocal(), QStringLiteral("Local Music"));

        // A rebuild with the same locale replaces the table but reports nothing.
        l10n::setL(l10n::l10nForTag(QStringLiteral("ja")));
        l10n::syncGlobalL10n(Locale(QStringLiteral("en")));
        QCOMPARE(reported.size(), 1);
        QCOMPARE(l10n::L().localeName(), QStringLiteral("en"));

        // A change of script is a change of locale.
        l10n::syncGlobalL10n(Locale(QStringLiteral("zh"), QStringLiteral("Hant")));
        l10n::syncGlobalL10n(Locale(QStringLiteral("zh")));
        QCOMPARE(reported, (QStringList{"en/en", "zh-Hant/zh_Hant", "zh/zh"}));
        QCOMPARE(l10n::bcp47Of(l10n::currentLocale()), QStringLiteral("zh-CN"));
    }

    void syncWithoutCallbackOnlyUpdates()
    {
        l10n::syncGlobalL10n(Locale(QStringLiteral("ko")));
        QCOMPARE(l10n::L().localeName(), QStringLiteral("ko"));
        QCOMPARE(l10n::currentLocale(), Locale(QStringLiteral("ko")));
    }

    void traditionalChineseInheritsWhatItDoesNotOverride()
    {
        const AppLocalizations& zh = l10n::l10nForTag(QStringLiteral("zh"));
        const AppLocalizations& zhHant = l10n::l10nForTag(QStringLiteral("zh-Hant"));
        QVERIFY(dynamic_cast<const AppLocalizationsZh*>(&zhHant));
        QVERIFY(dynamic_cast<const AppLocalizationsZhHant*>(&zhHant));
        QVERIFY(!dynamic_cast<const AppLocalizationsZhHant*>(&zh));

        // Not overridden: the simplified text.
        QCOMPARE(zhHant.pluginErrStopped(QStringLiteral("A")), zh.pluginErrStopped(QStringLiteral("A")));
        QCOMPARE(zhHant.toastAlbumUnsaved(), QStringLiteral("已取消收藏"));
        // Overridden: its own.
        QCOMPARE(zh.sourceLocal(), QStringLiteral("本地音乐"));
        QCOMPARE(zhHant.sourceLocal(), QStringLiteral("本機音樂"));
    }

    void argumentsAreInsertedOnce()
    {
        const AppLocalizations& en = l10n::l10nForTag(QStringLiteral("en"));
        QCOMPARE(en.toastAddedToPlaylist(QStringLiteral("%1 and {playlist}")),
                 QStringLiteral("Added to \"%1 and {playlist}\""));
        QCOMPARE(en.sourceErrUnsupported(QStringLiteral("%2"), QStringLiteral("%1")),
                 QStringLiteral("%2 does not support %1"));
        QCOMPARE(en.pluginErrOpTimeout(QStringLiteral("stream"), 60), QStringLiteral("stream timed out (60s)"));
        QCOMPARE(en.pluginErrDownloadHttp(-1), QStringLiteral("Download failed: HTTP -1"));
        QCOMPARE(en.toastPlaybackError(QString()), QStringLiteral("Playback error: "));
    }
};

QTEST_GUILESS_MAIN(TestCurrentTable)
#include "tst_current_table.moc"
