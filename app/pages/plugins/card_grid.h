#pragma once

// The grid of the installed view: the local source's card, one card per
// running plug-in, per switched-off plug-in and per plug-in folder that failed
// to start, or the empty card when there is no plug-in at all; two equal
// columns, the cards of a row as high as the taller one.

#include <QList>
#include <QStringList>
#include <QWidget>

class AppState;

namespace plugin_ui {

class PluginCardGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int kGap = 16;

    explicit PluginCardGrid(AppState& app, QWidget* parent = nullptr);

    // What the grid shows, in order: "local", "running:<id>", "disabled:<folder>",
    // "failed:<folder>", "empty".
    static QStringList cardKeys(const AppState& app);

    const QList<QWidget*>& cards() const { return cards_; }
    const QStringList& keys() const { return keys_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void layoutCards();
    static int cardHeight(const QWidget* card, int width);
    int columnWidth(int width) const;

    AppState& app_;
    QStringList keys_;
    // The running plug-ins the cards were made for (a restart brings a new one).
    QList<const void*> sources_;
    QList<QWidget*> cards_;
};

}  // namespace plugin_ui
