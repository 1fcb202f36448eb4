/*
 * Runs the program inside a test window, from setting up its log to shutting it down. The
 * constructor prepares the process, open builds the root view in a frame, and the accessors reach
 * everything through that frame's root. Closing the frame deletes the root later from the event
 * loop, so closeAndWait keeps polling until the root, its state and the plug-in workers are gone.
 */
#include "journeys/journey_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QVBoxLayout>

#include "core/log.h"
#include "music/mpv_player.h"
#include "platform/folder_picker.h"
#include "shell/melvanto.h"
#include "shell/page_host.h"
#include "shell/shell.h"
#include "support/plugin_fixture.h"

namespace journey {

JourneyFrame::JourneyFrame()
{
    setObjectName(QStringLiteral("journeyWindow"));
    setWindowTitle(QStringLiteral("Melvanto"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    resize(kWindowWidth, kWindowHeight);
}

void JourneyFrame::setRoot(Melvanto* root)
{
    root_ = root;
    // Adding the root to the layout makes it a child of the frame, so it also goes with the frame
    // if no close came first.
    layout()->addWidget(root);
    root->setFocus();
}

Melvanto* JourneyFrame::root() const { return root_; }

void JourneyFrame::closeEvent(QCloseEvent* event)
{
    event->accept();
    // The root goes once the close has been handled, as in the program.
    QMetaObject::invokeMethod(
        this,
        [this] {
            hide();
            delete root_.data();
        },
        Qt::QueuedConnection);
}

JourneyWindow::JourneyWindow() : audioOutput_("MELVANTO_AUDIO_OUTPUT", "null")
{
    AppLog::init(QDir(home_.supportDir()).filePath(QStringLiteral("logs")));
    AppLog::captureErrors();
    MpvPlayer::prepareProcess();
}

JourneyWindow::~JourneyWindow()
{
    // The frame goes first, while the log is still open and stateGone_, which the state's
    // destroyed signal sets, still exists.
    frame_.reset();
    platform::setFolderPicker({});
    AppLog::close();
}

bool JourneyWindow::open(AppStateOptions options)
{
    // The frame is kept after a close, so one JourneyWindow opens only once.
    if (frame_) return false;
    frame_ = std::make_unique<JourneyFrame>();
    auto* root = new Melvanto(std::move(options));
    QObject::connect(&root->app(), &QObject::destroyed, [this] { stateGone_ = true; });
    frame_->setRoot(root);
    frame_->show();
    if (!QTest::qWaitForWindowExposed(frame_.get())) return false;
    frame_->activateWindow();
    return QTest::qWaitForWindowActive(frame_.get()) && frame_->size() == QSize(kWindowWidth, kWindowHeight);
}

Melvanto* JourneyWindow::root() const { return frame_ ? frame_->root() : nullptr; }

AppState& JourneyWindow::app() const
{
    // Call only while the root exists: after a close there is no state to refer to.
    Q_ASSERT(root());
    return root()->app();
}

Shell* JourneyWindow::shell() const { return root() ? root()->findChild<Shell*>() : nullptr; }

QWidget* JourneyWindow::currentPage() const
{
    Shell* frame = shell();
    return frame ? frame->pageHost()->currentPage() : nullptr;
}

bool JourneyWindow::closeAndWait(int timeoutMs)
{
    if (!frame_) return false;
    frame_->close();
    // The wait runs the event loop, which the queued deletion in closeEvent needs.
    return QTest::qWaitFor([this] { return !frame_->root() && stateGone_ && pluginWorkerCount() == 0; }, timeoutMs);
}

QString JourneyWindow::logText() const
{
    QFile file(QDir(home_.supportDir()).filePath(QStringLiteral("logs/app.log")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

QStringList JourneyWindow::logErrors() const
{
    // "2024-05-01T12:00:00.123456 E message"
    QStringList errors;
    for (const QString& line : logText().split(u'\n')) {
        // Split at spaces, field 0 is the time and field 1 the level, "E" in the line above; a
        // line without a second field is skipped.
        if (line.section(u' ', 1, 1) == QLatin1String("E")) errors << line;
    }
    return errors;
}

}  // namespace journey
