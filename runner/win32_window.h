#pragma once

#include <QFuture>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

namespace runner {

// The runner's top-level window (named after the Windows base window it
// stands for): it registers the program's window class on first use, is
// created hidden at a size scaled to its monitor, keeps its title bar dark or
// light as the user's desktop setting asks, holds one child that always fills
// it, and can end the event loop when it goes away.
class Win32Window : public QWidget {
    Q_OBJECT

public:
    Win32Window();
    ~Win32Window() override;

    // Creates the native window, hidden, titled `title`, with `origin` and
    // `size` in logical pixels scaled by the resolution of the monitor nearest
    // `origin`. False when the window or the derived content cannot be made.
    bool open(const QString& title, QPoint origin, QSize size);

    // Tears the window down (the derived content first); harmless without one.
    void closeWindow();

    bool hasWindow() const { return hasWindow_; }
    QRect clientBounds() const;
    QWidget* content() const { return content_; }

    // Makes `content` the child that fills the window and holds the focus.
    void attachContent(QWidget* content);

    // Whether closing the window ends the event loop.
    void setExitOnClose(bool exitOnClose) { exitOnClose_ = exitOnClose; }

    // Shows the window in its normal state; answers whether it was visible.
    bool reveal();

    // Asks the desktop, without waiting, and gives `window` a dark title bar
    // when the user prefers dark applications, a light one when they prefer
    // light ones, and leaves it alone when the desktop says nothing.
    static void applyTitleBarTheme(QWidget* window);

    // Top-level windows of this kind alive now, and whether their class is registered.
    static int liveWindowCount();
    static bool isClassRegistered();

protected:
    // Called once the native window exists, still hidden; false fails open().
    virtual bool onWindowCreated();
    // Called when the window is being torn down.
    virtual void onWindowDestroyed();

    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool exitOnClose_ = false;
    bool hasWindow_ = false;
    bool closing_ = false;
    bool followsColorPreference_ = false;
    QWidget* content_ = nullptr;
    // The backing store's pages being touched while the window is hidden.
    QFuture<void> backingStoreWarmup_;
};

}  // namespace runner
