/*
 * Drives a real engine window through opening, revealing, closing, failing and being opened again,
 * on a running Qt application. Each test builds a project whose entry function installs a small
 * painting widget as root; that widget writes what it sees into a record owned by the test, so the
 * facts can still be read after the window has destroyed its content. open() builds the content at
 * once but leaves the window hidden, so tests that need it shown must let the event loop run,
 * which the QTRY macros do.
 */
#include <QBackingStore>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>

#include "app_icon.h"
#include "engine_window.h"
#include "shell/native_plugins.h"

namespace {

// What the root view saw, kept outside it so it outlives the view.
struct RootRecord {
    int paints = 0;
    // Starts as true so that a root which has not painted fails the test that expects a hidden
    // first paint.
    bool windowVisibleAtFirstPaint = true;
    // Whether the window had its icon when it first painted while shown.
    std::optional<bool> iconAtFirstShownPaint;
    bool destroyed = false;
    QList<QByteArray> args;
};

class RecordingRoot : public QWidget {
public:
    explicit RecordingRoot(RootRecord& record) : record_(record) {}
    // Writes through the reference, so the record has to outlive the widget; the tests declare it
    // before the window for that reason.
    ~RecordingRoot() override { record_.destroyed = true; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The post-increment makes the comparison true for the first paint only, while the count
        // keeps growing with each later one.
        if (record_.paints++ == 0) record_.windowVisibleAtFirstPaint = window()->isVisible();
        // The optional is still empty until a paint arrives with the window shown, so paints done
        // while hidden don't settle the icon question.
        if (window()->isVisible() && !record_.iconAtFirstShownPaint)
            record_.iconAtFirstShownPaint = !QGuiApplication::windowIcon().isNull();
        QPainter(this).fillRect(rect(), QColor(0xFF0B0B0D));
    }

private:
    RootRecord& record_;
};

}  // namespace

class TestEngineWindow : public QObject {
    Q_OBJECT

private:
    QTemporaryDir assets_;

    // The entry function captures the record by reference, so a project must not be run after its
    // record has gone.
    EngineProject project(RootRecord& record)
    {
        EngineProject project;
        project.assetsPath = assets_.path();
        // The empty argument in the middle shows whether arguments keep their number and position
        // on the way to the entry function.
        project.entrypointArgs = {"a", "", "b"};
        project.entrypoint = [&record](const QList<QByteArray>& args) {
            record.args = args;
            app::runApp(new RecordingRoot(record));
        };
        return project;
    }

private slots:
    void opensHiddenAndRevealsOnceTheRootHasPainted()
    {
        RootRecord record;
        runner::EngineWindow window(project(record));
        QVERIFY(window.open(QStringLiteral("Melvanto"), QPoint(10, 10), QSize(1440, 900)));

        QVERIFY(window.hasWindow());
        // The native window exists already, but showing it is a separate, later step that needs
        // the event loop.
        QVERIFY(!window.isVisible());
        // No events have been processed since open(), so the root exists without having painted.
        QCOMPARE(record.paints, 0);
        QCOMPARE(window.windowTitle(), QStringLiteral("Melvanto"));
        // The offscreen screen works at 96 dpi; the origin is the frame's corner.
        QCOMPARE(window.frameGeometry().topLeft(), QPoint(10, 10));
        QCOMPARE(window.size(), QSize(1440, 900));
        QCOMPARE(window.minimumSize(), QSize(1280, 800));
        QCOMPARE(record.args, (QList<QByteArray>{"a", "", "b"}));
        // The window's picture already has its memory, at the window's size.
        QVERIFY(window.backingStore());
        const QPaintDevice* store = window.backingStore()->paintDevice();
        QVERIFY(store);
        // The store is measured in device pixels and the window in Qt pixels, hence the factor; at
        // a ratio of 1 both are 1440 x 900.
        QCOMPARE(QSize(store->width(), store->height()), window.size() * window.devicePixelRatio());

        // Spins the event loop until the first frame has been drawn and the window shown.
        QTRY_VERIFY(window.isVisible());
        // The origin is the frame's corner (the offscreen platform draws a
        // 2 px frame): the client area lies inside it, not the frame above it.
        QTRY_COMPARE(window.frameGeometry().topLeft(), QPoint(10, 10));
        QVERIFY(window.geometry().top() >= 10);
        QCOMPARE(window.size(), QSize(1440, 900));
        QVERIFY(record.paints >= 1);
        QVERIFY(!record.windowVisibleAtFirstPaint);
        QCOMPARE(window.controller()->view()->framesDrawn(), 1);
        // The icon is drawn once the first picture is on screen, not before.
        QTRY_VERIFY(record.iconAtFirstShownPaint.has_value());
        // The icon belongs to the whole application, so an earlier test that set it would turn
        // this true. Qt Test runs slots in declaration order, which is why this one has to stay
        // first.
        QCOMPARE(*record.iconAtFirstShownPaint, false);
        QTRY_VERIFY(!QGuiApplication::windowIcon().isNull());
        QCOMPARE(QGuiApplication::windowIcon().availableSizes().size(), qsizetype(runner::kAppIconSizes.size()));
        QCOMPARE(window.content(), window.controller()->view());
    }

    void registersTheNativePluginsInOrder()
    {
        RootRecord record;
        runner::EngineWindow window(project(record));
        QVERIFY(window.open(QStringLiteral("Melvanto"), QPoint(10, 10), QSize(1440, 900)));
        // Comparing lists checks the order as well as the names.
        QCOMPARE(window.controller()->engine()->registeredPlugins(),
                 (QStringList{QLatin1String(platform::kAutoUpdaterPlugin), QLatin1String(platform::kFolderPickerPlugin),
                              QLatin1String(platform::kMediaPlayerLibsPlugin)}));
    }

    // Each row switches on one fault, so a failure points to a single cause.
    void contentThatCannotBeMadeFailsTheOpen_data()
    {
        QTest::addColumn<bool>("assetsMissing");
        QTest::addColumn<bool>("entryThrows");
        QTest::addColumn<bool>("entryRunsNoRoot");
        QTest::newRow("no asset folder") << true << false << false;
        QTest::newRow("entry function throws") << false << true << false;
        QTest::newRow("entry function leaves no root view") << false << false << true;
    }

    void contentThatCannotBeMadeFailsTheOpen()
    {
        QFETCH(bool, assetsMissing);
        QFETCH(bool, entryThrows);
        QFETCH(bool, entryRunsNoRoot);
        RootRecord record;
        EngineProject broken = project(record);
        // A path inside the temporary folder that is not created, so it is certain to be absent.
        if (assetsMissing) broken.assetsPath = assets_.filePath(QStringLiteral("missing"));
        if (entryThrows) {
            broken.entrypoint = [](const QList<QByteArray>&) { throw std::runtime_error("no content"); };
            // Has to be announced before open() prints it; Qt Test also fails the row if the
            // message does not appear.
            QTest::ignoreMessage(QtCriticalMsg, "engine: the application did not start: no content");
        }
        if (entryRunsNoRoot) broken.entrypoint = [](const QList<QByteArray>&) {};

        runner::EngineWindow window(std::move(broken));
        QVERIFY(!window.open(QStringLiteral("Melvanto"), QPoint(10, 10), QSize(1440, 900)));
        // Gives a reveal that was wrongly left queued the time to show the window before the
        // check.
        QTest::qWait(20);
        QVERIFY(!window.isVisible());
        QVERIFY(!window.controller());
    }

    void closingTearsTheContentDownAndEndsTheLoop()
    {
        RootRecord record;
        runner::EngineWindow window(project(record));
        QVERIFY(window.open(QStringLiteral("Melvanto"), QPoint(10, 10), QSize(1440, 900)));
        window.setExitOnClose(true);
        QTRY_VERIFY(window.isVisible());

        QEventLoop loop;
        // Queued rather than called directly, so the close happens while the loop below is running
        // and can end it.
        QTimer::singleShot(0, &window, &QWidget::close);
        // Keeps a close that fails to end the loop from hanging the test: after 5 s the loop
        // returns 2 instead of the expected 0.
        QTimer::singleShot(5000, &loop, [&loop] { loop.exit(2); });
        QCOMPARE(loop.exec(), 0);

        QVERIFY(record.destroyed);
        QVERIFY(!window.controller());
        QVERIFY(!window.hasWindow());
        QVERIFY(!window.isVisible());
    }

    void closingBeforeTheFirstFrameShowsNothing()
    {
        RootRecord record;
        runner::EngineWindow window(project(record));
        QVERIFY(window.open(QStringLiteral("Melvanto"), QPoint(10, 10), QSize(1440, 900)));
        // Comes before any event processing, so the first frame has not been drawn yet.
        window.close();
        QTRY_VERIFY(record.destroyed);
        QTest::qWait(20);
        QVERIFY(!window.isVisible());
    }

    void windowClassLivesAsLongAsAnyWindow()
    {
        RootRecord first;
        RootRecord second;
        auto one = std::make_unique<runner::EngineWindow>(project(first));
        auto two = std::make_unique<runner::EngineWindow>(project(second));
        // Taken once both objects exist but before either is opened. The counts below fall by one
        // per destroyed object, so it is the objects that are counted, not open() calls.
        const int before = runner::Win32Window::liveWindowCount();
        QVERIFY(one->open(QStringLiteral("one"), QPoint(10, 10), QSize(1440, 900)));
        QVERIFY(two->open(QStringLiteral("two"), QPoint(10, 10), QSize(1440, 900)));
        QVERIFY(runner::Win32Window::isClassRegistered());
        QTRY_VERIFY(!QGuiApplication::windowIcon().isNull());

        one.reset();
        QCOMPARE(runner::Win32Window::liveWindowCount(), before - 1);
        QVERIFY(runner::Win32Window::isClassRegistered());
        QVERIFY(first.destroyed);
        two.reset();
        QCOMPARE(runner::Win32Window::liveWindowCount(), before - 2);
        // With no other window alive, before is 2, the count ends at 0 and the class must be gone;
        // if others were alive, it must remain.
        QCOMPARE(runner::Win32Window::isClassRegistered(), before - 2 > 0);
    }

    void reopeningReplacesTheWindowAndItsContent()
    {
        RootRecord record;
        runner::EngineWindow window(project(record));
        QVERIFY(window.open(QStringLiteral("Melvanto"), QPoint(10, 10), QSize(1440, 900)));
        // Both contents share one record, and nothing resets its destroyed flag, so the flag set
        // here can only come from the first root.
        QVERIFY(window.open(QStringLiteral("Melvanto"), QPoint(10, 10), QSize(1440, 900)));
        QVERIFY(record.destroyed);  // the first content went with the first window
        QVERIFY(window.controller());
        QTRY_VERIFY(window.isVisible());
    }
};

QTEST_MAIN(TestEngineWindow)
#include "tst_engine_window.moc"
