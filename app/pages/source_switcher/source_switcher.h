#pragma once

// The source switcher: a small panel beside the rail's source button with
// the music sources (the local library and the running plug-ins), each with
// its status line, and a link to the plug-in settings. It is the overlay's
// one switcher entry: showing it again replaces it, and a press outside it,
// Escape or a choice closes it. Choosing a source switches the application to
// it. While open it follows the state: rows and status lines change at once.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "pages/common/source_icon.h"
#include "ui/motion.h"
#include "ui/state_fill.h"
#include "ui/tap.h"

class AppState;
class StateBinding;

namespace source_switcher {

class SourceRow;
class LinkRow;

// Opens the switcher beside the anchor (the rail's source button): beside
// its face, the part of it drawn (in the anchor's coordinates), when given.
void showSourceSwitcher(QWidget* anchor, AppState& state, std::optional<QRect> face = std::nullopt);
// The open switcher's panel, or null.
class Panel;
Panel* openPanel();

// The entry: a barrier over the whole window that closes the switcher on any
// press, with the panel painted at its place and the rows on it.
class Panel : public QWidget {
    Q_OBJECT

public:
    static constexpr double kWidth = 300;
    static constexpr double kInset = 8;
    static constexpr double kGap = 12;

    Panel(AppState& state, QRect anchor, QWidget* parent = nullptr);
    // What closes this opening (the rows close before they act).
    void setCloser(std::function<void()> close) { close_ = std::move(close); }
    void close() const;

    // The panel's box in the entry's coordinates, once it stands in place.
    QRectF box() const;
    const QList<SourceRow*>& rows() const { return rows_; }
    LinkRow* linkRow() const { return link_; }
    double entrance() const { return enter_.value(); }
    void setAnchor(QRect anchor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void layoutRows();
    double headingHeight() const;
    // The box where it is drawn now (sliding in from the left).
    QRectF shownBox() const;
    void entranceStep();

    AppState& state_;
    QRect anchor_;
    std::function<void()> close_;
    QList<SourceRow*> rows_;
    LinkRow* link_;
    motion::AnimatedValue<double> enter_;
    StateBinding* binding_;
};

// One source: its icon, name and status line, and a check when selected.
class SourceRow : public Tap {
    Q_OBJECT

public:
    static constexpr double kHeight = 56;

    SourceRow(QString id, QString name, QWidget* parent = nullptr);

    const QString& id() const { return id_; }
    const QString& name() const { return name_; }
    bool selected() const { return selected_; }
    const QString& line() const { return line_; }
    const std::optional<QColor>& lineColor() const { return lineColor_; }
    void setState(bool selected, const QString& line, std::optional<QColor> lineColor, SourceIconSpec icon);

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void onStatesChanged() override;

private:
    QString id_;
    QString name_;
    bool selected_ = false;
    QString line_;
    std::optional<QColor> lineColor_;
    SourceIconSpec iconSpec_;
    SourceIcon icon_;
    StateFill fill_;
};

// The link to the plug-in settings.
class LinkRow : public Tap {
    Q_OBJECT

public:
    static constexpr double kHeight = 40;

    LinkRow(QString icon, QString label, QWidget* parent = nullptr);

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void onStatesChanged() override;

private:
    QString icon_;
    QString label_;
    StateFill fill_;
    StateFill ink_;
};

}  // namespace source_switcher
