#pragma once

// An invisible strip that asks the window host to move the window when a
// press in it starts to drag, and to zoom it on a double click. It lets the
// pointer through: a press on a control under the strip still reaches the
// control. It watches the window's pointer events in its rectangle, except
// those that land on something stacked above it (the rail's buttons over the
// rail's strip, an open menu). The requests go to the window channel, which
// the runner leaves unanswered: the native frame moves the window.

#include <QPointer>
#include <QWidget>
#include <optional>

class QWindow;

class DragWindow : public QWidget {
    Q_OBJECT

public:
    static inline const QString kStartDrag = QStringLiteral("startDrag");
    static inline const QString kZoom = QStringLiteral("zoom");

    explicit DragWindow(QWidget* parent = nullptr);
    ~DragWindow() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();
    // The press at the point (window coordinates) is the strip's to see.
    bool takes(QPoint windowPos) const;

    QPointer<QWindow> watched_;
    std::optional<QPoint> pressedAt_;
    bool dragging_ = false;
};
