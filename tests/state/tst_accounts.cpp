#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "l10n/l10n.h"
#include "plugin/plugin_language.h"
#include "plugin/plugin_source.h"
#include "state/app_state.h"
#include "support/app_state_test_access.h"
#include "support/fake_sources.h"
#include "support/json_text.h"
#include "support/plugin_fixture.h"
#include "support/task_wait.h"
#include "support/temp_env.h"
#include "support/test_files.h"
#include "support/toast_recorder.h"

// The accounts of sources: signing in (with its prompt and its cancel),
// signing out, refreshing and remembering account ids, and the asks of
// plug-in workers.

namespace {

const QString kPlug = QStringLiteral("plug");
// A test that needs a source without one of these calls takes the name out of the set, as the
// sign-in rows do with "account".
const QSet<QString> kOps{"home", "search", "library", "album", "artist", "lyrics", "stream", "account"};

// An application state in a temporary home, started from the prefs.json
// given, with the plug-in stand-in "plug".
struct AccountsFixture {
    explicit AccountsFixture(const QSet<QString>& ops = kOps, const QByteArray& prefs = {})
    {
        // The settings must be on disk before the next line, because the state reads them while it
        // is constructed.
        if (!prefs.isEmpty()) writeBytes(prefsPath(), prefs);
        app = std::make_unique<AppState>();
        plug = std::make_shared<FakePluginSource>(kPlug, ops);
        internals(*app).sources.add(plug);
    }
    // Runs before the members are destroyed, so the state shuts down while the temporary home and
    // the source still exist.
    ~AccountsFixture() { app->dispose(); }

    QString prefsPath() const { return home.supportDir() + QStringLiteral("/prefs.json"); }
    // Gives "null" when the settings have no accountIds at all and "{}" when the last id was
    // removed; the tests tell the two apart.
    QString accountIdsSaved() const { return dumped(models::field(AppState::_prefs(), "accountIds")); }
    int callsOf(const QString& op) const
    {
        // Recorded calls start with the operation's name and a space. With the space in the
        // prefix, a longer name that merely begins with op is not counted.
        return int(std::count_if(plug->calls.cbegin(), plug->calls.cend(),
                                 [&](const QString& call) { return call.startsWith(op + u' '); }));
    }

    // Declared first, so it is set up before the state and removed after it.
    TempHome home;
    std::unique_ptr<AppState> app;
    std::shared_ptr<FakePluginSource> plug;
};

// Takes Json rather than strings so that a test can also pass a number or a boolean.
Json promptPayload(const Json& qr, const Json& text) { return Json{{"qr", qr}, {"text", text}}; }

}  // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data; slots without
// such a partner run once.
class TestAccounts : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and each data row. The expected toasts are English texts, so
    // the language must not depend on the machine.
    void init() { l10n::setL(l10n::l10nForTag(QStringLiteral("en"))); }

    // ---- Signing in ----

    void signIn_data()
    {
        QTest::addColumn<QSet<QString>>("ops");
        QTest::addColumn<Json>("answer");      // of the sign-in call
        // A marker is needed because the empty string is a case of its own: a refusal without a
        // message, which gets the default text.
        QTest::addColumn<QString>("failure");  // "-": the call succeeds
        QTest::addColumn<QString>("account");  // the name of the stored account
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("toast");
        const Json ann{{"id", "u1"}, {"name", "Ann"}};
        // The account call would answer Bo, so finding Ann shows that the answer of the sign-in
        // itself was used.
        QTest::newRow("the account comes with the sign-in") << kOps << ann << "-"
                                                            << "Ann"
                                                            << R"({"plug":"u1"})"
                                                            << "Signed in: Ann";
        // The sign-in gives no account, so it is fetched by the account call, which answers u2.
        // The toast carries no name here, although Bo ends up stored.
        QTest::newRow("null, then the account call") << kOps << Json() << "-"
                                                     << "Bo"
                                                     << R"({"plug":"u2"})"
                                                     << "Signed in";
        // The bare string "u1" is not taken for an id: the saved id is u2, from the account call.
        QTest::newRow("not an object counts as null") << kOps << Json("u1") << "-"
                                                      << "Bo"
                                                      << R"({"plug":"u2"})"
                                                      << "Signed in";
        // With no account call to fall back on, nothing is stored and no id is saved, yet the
        // sign-in still counts as a success.
        QTest::newRow("null from a source without accounts") << (kOps - QSet<QString>{"account"}) << Json() << "-"
                                                             << ""
                                                             << "null"
                                                             << "Signed in";
        // An answer is set as well, but the failure wins and Ann is not stored.
        QTest::newRow("refused with a message") << kOps << ann << "Wrong code"
                                                << ""
                                                << "null"
                                                << "Wrong code";
        QTest::newRow("refused") << kOps << ann << ""
                                 << ""
                                 << "null"
                                 << "Not signed in";
    }
    void signIn()
    {
        QFETCH(QSet<QString>, ops);
        QFETCH(QString, failure);
        QFETCH(QString, account);
        QFETCH(Json, answer);
        AccountsFixture f(ops);
        f.plug->answers["signIn"] = answer;
        f.plug->answers["account"] = Json{{"id", "u2"}, {"name", "Bo"}};
        // The entry itself makes the call fail, even when its message is empty.
        if (failure != QLatin1String("-")) f.plug->failureMessages.insert("signIn", failure);
        QSignalSpy notified(f.app.get(), &AppState::anyAreaChanged);
        ToastRecorder toasts;

        // Without the hold the call could finish before the checks of the waiting state below.
        f.plug->hold();
        auto running = f.app->signIn(f.plug);
        QCOMPARE(f.app->signingIn(), QSet<QString>{kPlug});
        QCOMPARE(internals(*f.app).signInSerials.value(kPlug), qint64(1));
        // Starting has notified exactly once by now, before any answer has come.
        QCOMPARE(notified.size(), 1);
        f.plug->release();
        waitTask(running);

        QCOMPARE(f.app->accounts().value(kPlug).name, account);
        // value() returns a default account for a missing key, so an empty name alone would not
        // prove that there is no entry.
        QCOMPARE(f.app->accounts().contains(kPlug), !account.isEmpty());
        QTEST(f.accountIdsSaved(), "saved");
        QTEST(toasts.texts.value(0), "toast");
        QCOMPARE(toasts.texts.size(), 1);
        QVERIFY(f.app->signingIn().isEmpty());
        // The pages of the new account are fetched at once after a sign-in.
        const bool signedIn = failure == QLatin1String("-");
        // Both halves matter: a QTimer that was never started also has the interval 0, and an
        // active one could be running with a delay.
        QCOMPARE(internals(*f.app)._refreshTimer.isActive() && internals(*f.app)._refreshTimer.interval() == 0,
                 signedIn);
    }

    void aSecondSignInWhileWaitingDoesNothing()
    {
        AccountsFixture f;
        f.plug->answers["signIn"] = Json{{"id", "u1"}, {"name", "Ann"}};
        f.plug->hold();
        auto first = f.app->signIn(f.plug);
        // The first call is still held, so this wait can only end if the second sign-in does not
        // wait for it.
        waitTask(f.app->signIn(f.plug));  // ends at once
        QCOMPARE(f.callsOf("signIn"), 1);
        // A raised serial would make the first attempt stale, and its answer, checked below, would
        // be lost.
        QCOMPARE(internals(*f.app).signInSerials.value(kPlug), qint64(1));
        f.plug->release();
        waitTask(first);
        QCOMPARE(f.app->accounts().value(kPlug).id, QStringLiteral("u1"));
    }

    void aCancelledSignInIgnoresItsLateAnswer()
    {
        AccountsFixture f;
        f.plug->answers["signIn"] = Json{{"id", "u1"}, {"name", "Ann"}};
        ToastRecorder toasts;
        f.plug->hold();
        auto running = f.app->signIn(f.plug);
        // The prompt is needed for the test: a cancel without one leaves the sign-in running, as
        // cancelWithoutAPromptOnlyNotifies shows.
        waitTask(f.app->_signInPrompted(f.plug, promptPayload("code-1", "Scan")));
        QVERIFY(f.app->signInPrompt());

        f.app->cancelSignIn();
        QVERIFY(!f.app->signInPrompt());
        QVERIFY(f.app->signingIn().isEmpty());
        // The sign-in took serial 1 and the cancel moved it to 2, so the answer still held belongs
        // to an outdated attempt.
        QCOMPARE(internals(*f.app).signInSerials.value(kPlug), qint64(2));
        // Created after the cancel, so that the count of 0 below covers the late answer alone and
        // not the cancel's own notification.
        QSignalSpy notified(f.app.get(), &AppState::anyAreaChanged);
        f.plug->release();
        waitTask(running);
        QVERIFY(!f.app->accounts().contains(kPlug));
        QVERIFY(f.app->accountIds().isEmpty());
        QVERIFY(toasts.texts.isEmpty());
        QVERIFY(!f.app->signInPrompt());
        QCOMPARE(notified.size(), 0);
    }

    void aNewSignInAfterACancelStartsAtOnce()
    {
        AccountsFixture f;
        // Answers are used up in order: the cancelled attempt gets Ann, the new one Bo.
        f.plug->nextAnswers["signIn"] = {Json{{"id", "u1"}, {"name", "Ann"}}, Json{{"id", "u2"}, {"name", "Bo"}}};
        ToastRecorder toasts;
        f.plug->hold();
        auto first = f.app->signIn(f.plug);
        waitTask(f.app->_signInPrompted(f.plug, promptPayload("code-1", "Scan")));
        f.app->cancelSignIn();
        auto second = f.app->signIn(f.plug);
        QCOMPARE(f.app->signingIn(), QSet<QString>{kPlug});
        // One step each for the first sign-in, the cancel and the second sign-in: 1, 2, 3.
        QCOMPARE(internals(*f.app).signInSerials.value(kPlug), qint64(3));
        waitTask(f.app->_signInPrompted(f.plug, promptPayload("code-2", "Scan again")));

        // The old attempt answers first, while the new one still waits: dropped.
        f.plug->release();
        waitTask(first);
        waitTask(second);
        // The cancel did not withdraw the first call from the source; both calls were made, and
        // only the result of the first is dropped.
        QCOMPARE(f.callsOf("signIn"), 2);
        QCOMPARE(f.app->accounts().value(kPlug).name, QStringLiteral("Bo"));
        // Had the first answer been accepted, Ann would show up here too.
        QCOMPARE(toasts.texts, QStringList{"Signed in: Bo"});
        QVERIFY(!f.app->signInPrompt());
        QVERIFY(f.app->signingIn().isEmpty());
        QCOMPARE(f.accountIdsSaved(), QStringLiteral(R"({"plug":"u2"})"));
    }

    void cancelWithoutAPromptOnlyNotifies()
    {
        AccountsFixture f;
        f.plug->hold();
        auto running = f.app->signIn(f.plug);
        QSignalSpy notified(f.app.get(), &AppState::anyAreaChanged);
        f.app->cancelSignIn();
        // The spy is younger than the sign-in, so this one notification comes from the cancel.
        QCOMPARE(notified.size(), 1);
        QCOMPARE(f.app->signingIn(), QSet<QString>{kPlug});  // a sign-in without a prompt ends with its call
        f.plug->release();
        waitTask(running);
        QVERIFY(f.app->signingIn().isEmpty());
    }

    void otherFailuresOfASignInReachTheCaller()
    {
        AccountsFixture f;
        // Put in place directly, under the id of the source that will fail, so that the failure
        // has a prompt to clear.
        internals(*f.app).signInPrompt = SignInPrompt{kPlug, "plug music", "q", "t"};
        // Any failure that is not a SourceError: here a source that is gone.
        struct Broken : FakeSource {
            using FakeSource::FakeSource;
            QCoro::Task<std::optional<Account>> signIn() override
            {
                throw StateError(QStringLiteral("worker gone"));
                // Never reached, but it makes the function a coroutine. Without it the exception
                // would leave the call itself instead of travelling through the task.
                co_return std::nullopt;
            }
        };
        auto broken = std::make_shared<Broken>(kPlug, kOps);
        ToastRecorder toasts;
        // The failure is passed on to the caller, but only after the state has been tidied: the
        // checks below find no sign-in and no prompt left.
        QVERIFY_THROWS_EXCEPTION(StateError, waitTask(f.app->signIn(broken)));
        QVERIFY(f.app->signingIn().isEmpty());
        QVERIFY(!f.app->signInPrompt());
        // Unlike a refusal by the source, this failure makes no toast; telling the user is left to
        // the caller.
        QVERIFY(toasts.texts.isEmpty());
    }

    // ---- Prompts ----

    void prompts_data()
    {
        QTest::addColumn<Json>("payload");
        QTest::addColumn<QString>("qr");
        QTest::addColumn<QString>("text");
        QTest::newRow("texts") << promptPayload("https://x.test/l?c=1", "Scan it") << "https://x.test/l?c=1"
                               << "Scan it";
        // Built by hand because promptPayload sets both keys, while here text has to be absent.
        // Null and absent both become an empty string.
        QTest::newRow("null and absent") << Json{{"qr", nullptr}} << ""
                                         << "";
        // Values of other kinds are turned into text rather than dropped: 42 becomes "42" and true
        // becomes "true".
        QTest::newRow("a number as text") << promptPayload(42, true) << "42"
                                          << "true";
    }
    void prompts()
    {
        QFETCH(Json, payload);
        AccountsFixture f;
        f.plug->hold();
        auto running = f.app->signIn(f.plug);
        waitTask(f.app->_signInPrompted(f.plug, promptPayload("first", "First")));
        // Starts counting after the first prompt, so the single notification is that of the
        // replacement.
        QSignalSpy notified(f.app.get(), &AppState::anyAreaChanged);
        waitTask(f.app->_signInPrompted(f.plug, payload));  // replaces the first
        QCOMPARE(notified.size(), 1);
        QFETCH(QString, qr);
        QFETCH(QString, text);
        QCOMPARE(*f.app->signInPrompt(), (SignInPrompt{kPlug, "plug music", qr, text}));
        f.plug->release();
        waitTask(running);
        // The prompt goes away with the sign-in it belongs to, without a cancel.
        QVERIFY(!f.app->signInPrompt());
    }

    void aPromptWithoutASignInIsIgnored()
    {
        AccountsFixture f;
        QSignalSpy notified(f.app.get(), &AppState::anyAreaChanged);
        waitTask(f.app->_signInPrompted(f.plug, promptPayload("code", "Scan")));
        QVERIFY(!f.app->signInPrompt());
        QCOMPARE(notified.size(), 0);
        // Nor does another source's sign-in let it through.
        internals(*f.app).signingIn.insert(QStringLiteral("other"));
        waitTask(f.app->_signInPrompted(f.plug, promptPayload("code", "Scan")));
        QVERIFY(!f.app->signInPrompt());
    }

    // A real plug-in asks through its worker.
    void asksOfAPluginWorker()
    {
        QTemporaryDir dir;
        plugin::setPluginLanguage(QStringLiteral("en"));
        // The script's signIn stays open until its done function is called, which lets the test
        // look at the prompt in between. Its prompt function asks for one with no sign-in running,
        // and web returns the message of the refusal it catches.
        const QString folder = writePlugin(
            dir.path() + "/asker",
            {{"id", "asker"}, {"name", "Asker FM"}, {"permissions", {{"network", {"login.test"}}}}}, {{"index.js", R"(
let finish = null;
export function signIn() {
  host.signInPrompt({ qr: 'https://login.test/?code=7', text: 'Scan with the app' });
  return new Promise((resolve) => { finish = resolve; });
}
export function done() { finish({ id: 'u9', name: 'Cy' }); return true; }
export function prompt() { host.signInPrompt({ qr: 'late', text: 'late' }); return 'asked'; }
export async function web() {
  try {
    await host.webSignIn({ url: 'https://login.test/', cookiesOf: 'login.test', until: ['session'] });
    return 'signed in';
  }
  catch (e) { return e.message; }
}
)"}});
        // The handler is shared by the whole process, so whatever an earlier test installed is
        // cleared first.
        plugin::pluginAskHandler().reset();
        {
            AccountsFixture gone;
            gone.app->_installAskHandler();
        }
        // The state the handler served is gone: the next one takes over.
        AccountsFixture f;
        f.app->_installAskHandler();
        QVERIFY(plugin::pluginAskHandler());
        auto source = waitTask(plugin::PluginSource::start(folder, false, dir.path() + "/data"));
        ToastRecorder toasts;

        // The script's call succeeds although no sign-in is running; the prompt is dropped on this
        // side, as the check two steps below confirms.
        QCOMPARE(dumped(waitTask(source->invoke("prompt", Json()))), QStringLiteral(R"("asked")"));
        QCOMPARE(dumped(waitTask(source->invoke("web", Json()))),
                 QStringLiteral(R"("webSignIn is only available on macOS for now")"));
        QVERIFY(!f.app->signInPrompt());

        auto running = f.app->signIn(source);
        // The prompt comes from the plug-in's worker at a time of its own, so it is polled for
        // instead of checked at once.
        QTRY_VERIFY(f.app->signInPrompt());
        QCOMPARE(*f.app->signInPrompt(),
                 (SignInPrompt{"asker", "Asker FM", "https://login.test/?code=7", "Scan with the app"}));
        // Resolves the promise the script's signIn returned, which is what lets the running task
        // finish.
        waitTask(source->invoke("done", Json()));
        waitTask(running);
        QCOMPARE(f.app->accounts().value("asker"), (Account{"u9", "Cy", {}}));
        QVERIFY(!f.app->signInPrompt());
        QCOMPARE(toasts.texts, QStringList{"Signed in: Cy"});

        QString refusal;
        try {
            // Calls the handler directly with an ask it does not serve. If nothing were thrown,
            // refusal would stay empty and the comparison would fail.
            waitTask((*plugin::pluginAskHandler())(source.get(), "clipboard", Json()));
        } catch (const StateError& error) {
            refusal = error.message();
        }
        QCOMPARE(refusal, QStringLiteral("clipboard is not available"));
        waitTask(source->close());
    }

    // ---- Signing out and accounts ----

    void signOut_data()
    {
        QTest::addColumn<QString>("failure");  // "-": the call succeeds
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QStringList>("toasts");
        // Only the entry of the source that signed out is removed; the id of the other one stays.
        QTest::newRow("signed out") << "-"
                                    << R"({"other":"o1"})" << QStringList();
        QTest::newRow("refused with a message") << "Try later"
                                                << R"({"other":"o1","plug":"u1"})" << QStringList{"Try later"};
        QTest::newRow("refused") << ""
                                 << R"({"other":"o1","plug":"u1"})" << QStringList{"Sign out failed"};
    }
    void signOut()
    {
        QFETCH(QString, failure);
        AccountsFixture f(kOps, R"({"accountIds": {"other": "o1", "plug": "u1"}})");
        // No account has been put in memory yet, so the cache space follows from the id remembered
        // in the settings alone.
        QCOMPARE(f.app->cacheSpace(kPlug), QStringLiteral("plug@u1"));
        internals(*f.app).accounts.insert(kPlug, Account{"u1", "Ann", {}});
        if (failure != QLatin1String("-")) f.plug->failureMessages.insert("signOut", failure);
        ToastRecorder toasts;

        waitTask(f.app->signOut(f.plug));
        QTEST(f.accountIdsSaved(), "saved");
        QTEST(toasts.texts, "toasts");
        const bool out = failure == QLatin1String("-");
        QCOMPARE(f.app->accounts().contains(kPlug), !out);
        // Signing out moves the source to the guest space; a refused sign-out leaves it in the
        // space of u1.
        QCOMPARE(f.app->cacheSpace(kPlug), out ? QStringLiteral("plug@guest") : QStringLiteral("plug@u1"));
        // The pages are due for a refresh only when the account really went away.
        QCOMPARE(internals(*f.app)._refreshTimer.isActive(), out);
    }

    void refreshAccount_data()
    {
        QTest::addColumn<Json>("answer");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("saved");
        QTest::newRow("an account") << Json{{"id", "u2"}, {"name", "Bo"}} << false << "Bo"
                                    << R"({"plug":"u2"})";
        // A null answer is a real answer: the id is forgotten, leaving an empty object rather than
        // no field.
        QTest::newRow("none: signed out elsewhere") << Json() << false << ""
                                                    << "{}";
        // A failure says nothing about the account, so u1 stays in the settings although the
        // account in memory is dropped.
        QTest::newRow("a failure keeps the remembered id") << Json() << true << ""
                                                           << R"({"plug":"u1"})";
    }
    void refreshAccount()
    {
        QFETCH(Json, answer);
        QFETCH(bool, fails);
        AccountsFixture f(kOps, R"({"accountIds":{"plug":"u1"}})");
        internals(*f.app).accounts.insert(kPlug, Account{"u1", "Ann", {}});
        f.plug->answers["account"] = answer;
        if (fails) f.plug->failing.insert("account");
        QSignalSpy notified(f.app.get(), &AppState::anyAreaChanged);

        waitTask(f.app->_refreshAccount(f.plug));
        QTEST(f.app->accounts().value(kPlug).name, "name");
        QTEST(f.accountIdsSaved(), "saved");
        // Holds for all three rows: listeners hear of the refresh once, even when it failed.
        QCOMPARE(notified.size(), 1);
    }

    void rememberingTheSameIdWritesNothing()
    {
        // The odd spacing would not survive a rewrite, so comparing the bytes reveals even a write
        // that changes no value.
        const QByteArray prefs = R"({ "accountIds" : { "plug" : "u1" }, "lang": "de" })";
        AccountsFixture f(kOps, prefs);
        // Only ids are saved, so a new name under the same id leaves nothing to write.
        f.app->_rememberAccount(kPlug, Account{"u1", "Renamed", {}});
        // Forgetting a source that has no entry changes nothing either.
        f.app->_rememberAccount(QStringLiteral("other"), std::nullopt);
        QVERIFY(f.home.prefsWritten());
        QCOMPARE(fileBytes(f.prefsPath()), prefs);

        f.app->_rememberAccount(QStringLiteral("other"), Account{"o1", "Cy", {}});
        QCOMPARE(f.accountIdsSaved(), QStringLiteral(R"({"other":"o1","plug":"u1"})"));
        // The entry u1 is removed, not kept: an empty id has the same effect as having no account.
        f.app->_rememberAccount(kPlug, Account{"", "No id", {}});  // an empty id is no entry
        QCOMPARE(f.accountIdsSaved(), QStringLiteral(R"({"other":"o1"})"));
        QCOMPARE(models::_s(models::field(AppState::_prefs(), "lang")), QStringLiteral("de"));
    }
};

// The test class is declared in a .cpp file, so the code moc generates for it has to be included
// after it, as below.
QTEST_MAIN(TestAccounts)
#include "tst_accounts.moc"
