/*
 * A small plug-in script, written to a temporary folder, asks for sign-in prompts, and the tests
 * read the result back from grabs of the window and from the app's state. Each test calls make()
 * for a fresh app, window, shell and plug-in source, starts a sign-in as a task, waits for the
 * layer, ends the sign-in by an answer or a cancel, and awaits the task before cleanup() takes
 * everything down. Animations follow a manual clock, so they move only when step() advances it,
 * while plug-in messages arrive in real time through the event loop.
 */
#include <QTemporaryDir>
#include <QTest>

#include "core/toast.h"
#include "l10n/l10n.h"
#include "pages/sign_in/sign_in_prompt_layer.h"
#include "pages/sign_in/theme_sign_in_tokens.h"
#include "plugin/plugin_language.h"
#include "plugin/plugin_source.h"
#include "shell/rail.h"
#include "shell/shell.h"
#include "shell/shortcuts.h"
#include "shell/toast_view.h"
#include "state/qr_code.h"
#include "support/fake_sources.h"
#include "support/plugin_fixture.h"
#include "support/task_wait.h"
#include "support/toast_recorder.h"
#include "support/view_fixture.h"
#include "ui/buttons.h"
#include "ui/motion.h"
#include "ui/theme.h"
#include "ui/theme_shell_tokens.h"

// The sign-in prompt over the whole shell, asked for by a real plug-in
// through its worker: the code as drawn, the status line, cancelling by the
// button and by Escape, later prompts and the stacking of the layers.

namespace {

constexpr int kPromptWindowWidth = 1100;
constexpr int kPromptWindowHeight = 800;

// Signs in when asked, showing the prompt set before; `prompt` sends another
// one, `done` ends the sign-in with an account.
const char* kPluginScript = R"(
let next = { qr: 'https://login.test/?code=7', text: 'Scan with the app' };
let finish = null;
export function setPrompt(p) { next = p.prompt; return true; }
export function signIn() {
  host.signInPrompt(next);
  return new Promise((resolve) => { finish = resolve; });
}
export function prompt(p) { host.signInPrompt(p); return true; }
export function done() { finish({ id: 'u9', name: 'Cy' }); return true; }
)";

// Compares red, green and blue one by one and ignores alpha. The tolerance leaves room for
// rounding when layers are blended: with the default 8, a red of 120 matches anything from 112 to
// 128.
bool near(QRgb a, QColor b, int tolerance = 8)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance &&
           qAbs(qBlue(a) - b.blue()) <= tolerance;
}

// The mismatches between the modules drawn in the place and the code of the
// text as the encoder makes it (each module read at its centre).
int codeMismatches(const QImage& shot, QRect place, const QString& text)
{
    const std::optional<QrCode> code = QrCode::encode(text);
    // -1 keeps a text that cannot be encoded apart from a perfect match, so a comparison with 0
    // fails for it too.
    if (!code) return -1;
    const int n = code->size();
    // The place is in logical pixels but the image in device pixels, so each point is scaled
    // before it is read.
    const double ratio = shot.devicePixelRatio();
    int wrong = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The half moves the point from a module's corner to its middle. With 25 modules in
            // 200 px, each is 8 px wide, and the first two are read at 4 and 12 px.
            const QPointF centre(place.left() + (x + 0.5) * place.width() / n,
                                 place.top() + (y + 0.5) * place.height() / n);
            const bool dark = qGray(shot.pixel((centre * ratio).toPoint())) < 128;
            if (dark != code->dark(x, y)) ++wrong;
        }
    return wrong;
}

}  // namespace

class TestSignInPromptLayer : public QObject {
    Q_OBJECT

private:
    motion::ManualClock clock_;
    // Holds the plug-in's script and its data folder for the whole run; both are shared by all
    // tests, while the objects below are made anew.
    QTemporaryDir dir_;
    QString folder_;
    std::unique_ptr<FixtureApp> app_;
    std::unique_ptr<QWidget> window_;
    // Owned by window_ as its child, so it dies with the window and is valid only between make()
    // and cleanup().
    Shell* shell_ = nullptr;
    std::unique_ptr<ShortcutHandler> keys_;
    std::shared_ptr<plugin::PluginSource> plug_;

    // The first star opens the unique_ptr, the second is FixtureApp's own operator and yields the
    // state.
    AppState& app() { return **app_; }
    SignInPromptLayer* layer() { return shell_->signInLayer(); }

    void make()
    {
        app_ = std::make_unique<FixtureApp>();
        app()._installAskHandler();
        window_ = std::make_unique<QWidget>();
        window_->resize(kPromptWindowWidth, kPromptWindowHeight);
        // The window is filled with the theme's background, so translucent parts of the shell are
        // blended over a known colour in the grabs.
        QPalette palette = window_->palette();
        palette.setColor(QPalette::Window, QColor::fromRgba(theme::P.bg));
        window_->setPalette(palette);
        window_->setAutoFillBackground(true);
        shell_ = new Shell(app(), window_.get());
        shell_->setGeometry(window_->rect());
        keys_ = std::make_unique<ShortcutHandler>(app());
        keys_->attach();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        // Comes last, so the shell already listens when the plug-in can first send something;
        // plug_ is set once the start has finished.
        plug_ = waitTask(plugin::PluginSource::start(folder_, false, dir_.path() + "/data"));
    }

    // Advances in frames of 16 ms and rounds up to a whole frame: step(96) is exactly six frames,
    // step(200) is thirteen, or 208 ms. The event loop then runs once for what the frames have
    // queued.
    void step(int ms)
    {
        for (int done = 0; done < ms; done += 16) clock_.advance(16);
        QCoreApplication::processEvents();
    }

    // Waits for the prompt to show and its card to settle.
    bool shown()
    {
        // The prompt comes from the plug-in's worker, so this wait runs on real time and the
        // manual clock stands still meanwhile.
        const bool up = QTest::qWaitFor([&] { return layer()->isVisible(); }, 20000);
        step(200);
        return up;
    }

    // Calls one of the script's exported functions and waits until it has returned; the result is
    // dropped. A prompt it sends may reach the layer later, which is why callers poll with QTRY
    // afterwards.
    void invoke(const char* op, const Json& params = Json())
    {
        waitTask(plug_->invoke(QString::fromLatin1(op), params));
    }

    QImage shot() { return window_->grab().toImage(); }

private slots:
    void initTestCase()
    {
        // The language is fixed because the tests compare the title and the default status with
        // English literals.
        l10n::setL(l10n::l10nForTag(QStringLiteral("en")));
        plugin::setPluginLanguage(QStringLiteral("en"));
        folder_ =
            writePlugin(dir_.path() + "/asker", {{"id", "asker"}, {"name", "Asker FM"}}, {{"index.js", kPluginScript}});
        // Set before any shell exists, so every animation starts on this clock.
        motion::setClock(&clock_);
    }
    void cleanupTestCase() { motion::setClock(nullptr); }

    // Runs after each test, failed ones included, so plug_ may still be null. The plug-in is
    // closed first and that is awaited; the shortcut handler and the window go before the app,
    // since both were built on its state.
    void cleanup()
    {
        if (plug_) waitTask(plug_->close());
        plug_.reset();
        keys_.reset();
        window_.reset();
        app_.reset();
    }

    void showsTheCodeAndTheStatus_data()
    {
        QTest::addColumn<QString>("prompt");  // the map the plug-in sends, as JSON
        QTest::addColumn<QString>("code");    // the text the drawn code holds; "-" none, "!" not encodable
        QTest::addColumn<QString>("status");
        const QString signingIn = QStringLiteral("Signing in…");
        QTest::newRow("address and text") << R"({"qr": "https://login.test/?code=7", "text": "Scan with the app"})"
                                          << "https://login.test/?code=7"
                                          << "Scan with the app";
        QTest::newRow("no text") << R"({"qr": "otpauth://melvanto?id=42"})"
                                 << "otpauth://melvanto?id=42" << signingIn;
        QTest::newRow("no code") << R"({"qr": "", "text": "Confirm on your phone"})"
                                 << "-"
                                 << "Confirm on your phone";
        // A JSON number is encoded as its digits, and a null text counts as no text, so the
        // default status appears.
        QTest::newRow("a number is its text") << R"({"qr": 271828, "text": null})"
                                              << "271828" << signingIn;
        // Lower-case letters need the byte mode of a QR code, which holds 2953 bytes at most; 3200
        // cannot fit.
        QTest::newRow("too long for a code")
            << QStringLiteral(R"({"qr": "%1", "text": "Scan"})").arg(QString(3200, u'q')) << "!"
            << "Scan";
    }

    void showsTheCodeAndTheStatus()
    {
        QFETCH(QString, prompt);
        QFETCH(QString, code);
        QFETCH(QString, status);
        make();
        QVERIFY(!layer()->isVisible());
        const QPoint onRail(4, kPromptWindowHeight / 2);
        // Read before the prompt, so the darkening is measured against the rail's own colour.
        const QColor railBefore = shot().pixel(onRail);
        // Must come before the sign-in, because the script sends the stored prompt as soon as it
        // is asked to sign in.
        invoke("setPrompt", Json{{"prompt", Json::parse(prompt.toStdString())}});
        // The task stays pending until the script's done() resolves its promise, which leaves time
        // to look at the layer.
        QCoro::Task<void> running = app().signIn(plug_);
        QVERIFY(shown());

        QCOMPARE(layer()->title(), QStringLiteral("Sign in to Asker FM"));
        QCOMPARE(layer()->status(), status);
        QCOMPARE(layer()->card()->width(), SignInPromptLayer::kCardWidth);
        const QImage image = shot();
        // The barrier darkens the rail to 35 %; the card keeps its colour.
        QVERIFY(near(image.pixel(onRail),
                     QColor::fromRgbF(railBefore.redF() * 0.35, railBefore.greenF() * 0.35, railBefore.blueF() * 0.35),
                     3));
        const QPoint inCard = layer()->card()->geometry().topLeft() + QPoint(20, layer()->card()->height() / 2);
        QVERIFY(near(image.pixel(inCard), theme::sign_in::card));
        const QRect place = layer()->codeRect();
        if (code == QLatin1String("-")) {
            QVERIFY(place.isEmpty());
            QVERIFY(!layer()->codeFailed());
        } else if (code == QLatin1String("!")) {
            // The place keeps its full size even when no code can be drawn in it.
            QCOMPARE(place.size(), QSize(200, 200));
            QVERIFY(layer()->codeFailed());
            // The white box holds the message instead of modules.
            QVERIFY(near(image.pixel(place.topLeft() + QPoint(4, 4)), theme::sign_in::codeBox));
        } else {
            QCOMPARE(place.size(), QSize(200, 200));
            QCOMPARE(codeMismatches(image, place, code), 0);
            // The box's padding is the code's white margin.
            QVERIFY(near(image.pixel(place.left() - 6, place.center().y()), theme::sign_in::codeBox));
        }
        invoke("done");
        waitTask(running);
        QTRY_VERIFY(!layer()->isVisible());
        // The account is filed under the plug-in's id, not under the account's own id, u9.
        QCOMPARE(app().accounts().value("asker").name, QStringLiteral("Cy"));
    }

    void cancelEndsTheSignIn_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("nowPlayingOpen");
        QTest::newRow("close button") << "button" << false;
        QTest::newRow("Escape") << "escape" << false;
        QTest::newRow("Escape over now playing") << "escape" << true;
        // An auto-repeated press cancels just as a fresh one does.
        QTest::newRow("held Escape") << "repeat" << false;
    }

    void cancelEndsTheSignIn()
    {
        QFETCH(QString, how);
        QFETCH(bool, nowPlayingOpen);
        make();
        if (nowPlayingOpen) app().openNowPlaying();
        // Made before the sign-in starts, so it catches a toast from any stage of it.
        ToastRecorder toasts;
        QCoro::Task<void> running = app().signIn(plug_);
        QVERIFY(shown());
        const QString route = app().path();

        // A press on the dimmed area neither closes the layer nor reaches the rail under it.
        for (shell::NavBtn* tab : shell_->rail()->findChildren<shell::NavBtn*>())
            if (!tab->active())
                QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {},
                                  tab->mapTo(window_.get(), tab->rect().center()));
        QVERIFY(layer()->isVisible());
        QCOMPARE(app().path(), route);

        if (how == QLatin1String("button")) {
            IconBtn* close = layer()->closeButton();
            QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {},
                              close->mapTo(window_.get(), close->rect().center()));
        } else {
            // The last argument marks the press as an auto-repeat; only the "held Escape" row sets
            // it.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(),
                            how == QLatin1String("repeat"));
            // Sent to the window handle rather than to a widget, so Qt picks the receiver as it
            // does for a real key.
            QCoreApplication::sendEvent(window_->windowHandle(), &press);
        }
        QTRY_VERIFY(!layer()->isVisible());
        QVERIFY(!app().signInPrompt());
        // The app has let go of the sign-in although the script's promise is still unresolved.
        QVERIFY(app().signingIn().isEmpty());
        // Escape went to the prompt, not to the now-playing view under it.
        QCOMPARE(app().nowPlayingOpen(), nowPlayingOpen);

        // A prompt after the cancel shows nothing; the late answer is dropped.
        invoke("prompt", Json{{"qr", "late"}, {"text", "late"}});
        invoke("done");
        waitTask(running);
        // One more turn of the event loop gives a queued late prompt the chance to show, so the
        // check below means something.
        QCoreApplication::processEvents();
        QVERIFY(!layer()->isVisible());
        QVERIFY(!app().accounts().contains("asker"));
        QCOMPARE(toasts.texts, QStringList());
    }

    void aLaterPromptReplacesTheCard()
    {
        make();
        QCoro::Task<void> running = app().signIn(plug_);
        QVERIFY(shown());
        QCOMPARE(layer()->entrance(), 1.0);
        invoke("prompt", Json{{"qr", "second-code"}, {"text", "Scanned: confirm on the phone"}});
        QTRY_COMPARE(layer()->status(), QStringLiteral("Scanned: confirm on the phone"));
        // The same card stays up: no second entrance.
        QCOMPARE(layer()->entrance(), 1.0);
        // Read from a new grab, because the changed status alone does not prove that the modules
        // were redrawn.
        QCOMPARE(codeMismatches(shot(), layer()->codeRect(), QStringLiteral("second-code")), 0);
        invoke("done");
        waitTask(running);
        QTRY_VERIFY(!layer()->isVisible());
    }

    void anOlderSignInNeverCoversANewerPrompt()
    {
        make();
        auto other = std::make_shared<FakePluginSource>(QStringLiteral("other"), QSet<QString>{"home"});
        // Keeps the fake's sign-in open until release(), so that two sign-ins overlap.
        other->hold();
        QCoro::Task<void> first = app().signIn(other);
        // The fake runs no script, so its prompt is handed to the app directly in its name.
        waitTask(app()._signInPrompted(other, Json{{"qr", "other-code"}, {"text", "Other"}}));
        QTRY_COMPARE(layer()->status(), QStringLiteral("Other"));

        QCoro::Task<void> second = app().signIn(plug_);
        QTRY_COMPARE(layer()->status(), QStringLiteral("Scan with the app"));
        // The first sign-in ends: the newer prompt stays.
        other->release();
        waitTask(first);
        QCoreApplication::processEvents();
        QVERIFY(layer()->isVisible());
        QCOMPARE(layer()->prompt()->sourceId, QStringLiteral("asker"));
        // Lets the card settle before its modules are read.
        step(200);
        QCOMPARE(codeMismatches(shot(), layer()->codeRect(), QStringLiteral("https://login.test/?code=7")), 0);
        invoke("done");
        waitTask(second);
        QTRY_VERIFY(!layer()->isVisible());
    }

    void entersAboveNowPlayingAndUnderTheToast()
    {
        make();
        app().openNowPlaying();
        QCoro::Task<void> running = app().signIn(plug_);
        // Waits without stepping the clock, so the entrance is still at its very start below.
        QTRY_VERIFY(layer()->isVisible());
        // The card grows in over 180 ms from 96 % and no opacity.
        QCOMPARE(layer()->entrance(), 0.0);
        // Six frames, 96 of 180 ms, put the card just past half way; the next step adds seven
        // frames and ends at 208 ms.
        step(96);
        QVERIFY(layer()->entrance() > 0.5 && layer()->entrance() < 1);
        step(100);
        QCOMPARE(layer()->entrance(), 1.0);
        QVERIFY(layer()->hasFocus());

        const QImage withPrompt = shot();
        const QPoint inCard = layer()->card()->geometry().topLeft() + QPoint(20, layer()->card()->height() / 2);
        QVERIFY(near(withPrompt.pixel(inCard), theme::sign_in::card));
        // The toast's pill keeps its own colour over the barrier.
        misc::showToast(QStringLiteral("Copied"));
        step(600);
        // pillRect() answers in the toast view's own coordinates; adding the view's position gives
        // shell coordinates, which equal the window's because the shell fills it from the corner.
        const QRectF pill =
            ToastView::pillRect(QStringLiteral("Copied"), shell_->toast()->size()).translated(shell_->toast()->pos());
        const QPoint inPill(int(pill.left()) + 6, int(pill.center().y()));
        QVERIFY(near(shot().pixel(inPill), theme::toast::fill));
        app().cancelSignIn();
        QTRY_VERIFY(!layer()->isVisible());
        // The cancel left the script's promise pending; it is resolved before the task is awaited.
        invoke("done");
        waitTask(running);
    }
};

QTEST_MAIN(TestSignInPromptLayer)
#include "tst_sign_in_prompt_layer.moc"
