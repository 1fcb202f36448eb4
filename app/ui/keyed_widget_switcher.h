#pragma once

// The animated switcher of widgets (a page host, the tab bodies of a page):
// the live widget of the current key fills the switcher. Showing a new key
// takes a picture of the current widget, lets the widget go and animates the
// picture out while the new live widget comes in on top (Qt cannot fade or
// move a widget tree cheaply, so the outgoing one is only a picture). The
// incoming widget is moved by the look's offset and faded through a layer it
// keeps while its transition runs; a scale applies to pictures only.

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "ui/keyed_switcher.h"

class KeptLayerFade;

class KeyedWidgetSwitcher : public QWidget {
    Q_OBJECT

public:
    explicit KeyedWidgetSwitcher(motion::SwitchOptions options, QWidget* parent = nullptr);

    // Shows the widget under the key; the switcher takes it. A new key
    // switches (at once when animate is off or nothing was shown); the current
    // key replaces its widget at once. The widget that leaves is deleted
    // later, so it may be the one whose event led here.
    void showWidget(const QString& key, QWidget* widget, bool animate = true);

    QWidget* currentWidget() const { return current_; }
    QString currentKey() const { return switcher_.currentKey(); }
    // Applies to the next switch; a new transition also to the one running.
    void setOptions(motion::SwitchOptions options) { switcher_.setOptions(std::move(options)); }
    void setTransition(motion::SwitchTransition transition) { switcher_.setTransition(std::move(transition)); }
    const motion::KeyedSwitcher& switcher() const { return switcher_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Puts the live widget where its look says and fades it.
    void place();
    void setOpacity(double opacity);
    // Has the memory of the next switch's images made ready while nothing
    // moves (see kept_layers::prepare).
    void prepareForSwitch();

    QPointer<QWidget> current_;
    QPointer<KeptLayerFade> effect_;
    motion::KeyedSwitcher switcher_;
    bool prepared_ = false;
};
