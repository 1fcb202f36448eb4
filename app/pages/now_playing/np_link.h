#pragma once

// A text link of the now-playing view: an optional prefix followed by the
// text, cut with an ellipsis at its maximum line count. Without a route it
// is plain text; with one it shows the click cursor, draws the text part (not
// the prefix) white and underlined while hovered and opens the route on a
// click, which also closes the now-playing view.

#include <QWidget>
#include <optional>

#include "ui/theme.h"

class AppState;

namespace now_playing {

class Link : public QWidget {
    Q_OBJECT

public:
    Link(AppState& app, QString text, QString prefix, std::optional<QString> route, theme::TextStyle style,
         int maxLines, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    const QString& prefix() const { return prefix_; }
    const std::optional<QString>& route() const { return route_; }
    bool hovered() const { return hovered_; }
    // The height the link takes at a width.
    int heightFor(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool linked() const { return route_ && !route_->isEmpty(); }
    theme::TextStyle textStyle() const;

    AppState& app_;
    QString text_;
    QString prefix_;
    std::optional<QString> route_;
    theme::TextStyle style_;
    int maxLines_;
    bool hovered_ = false;
    bool pressed_ = false;
};

// _FromLink: the queue's origin after "From " at the font size, or null when
// the queue has no name.
Link* fromLink(AppState& app, double size, QWidget* parent);

}  // namespace now_playing
