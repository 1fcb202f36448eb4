#pragma once

// The official plug-ins the Plugins tab offers: their cards with an Install
// button (or the mark that they are installed) and the card that installs
// from any other link, in a grid of three columns.

#include <QList>
#include <QString>
#include <QWidget>

#include "ui/press_scale.h"
#include "ui/state_fill.h"
#include "ui/tap.h"

class AppLocalizations;
class AppState;
class Btn;

namespace plugin_ui {

struct OfficialPlugin {
    // The id its manifest declares.
    QString id;
    QString name;
    // The repository the install dialog fetches; "" while it is not published.
    QString repo;

    // The entry's description; "" for an id that is not one of the four.
    QString descOf(const AppLocalizations& l) const;

    // Jellyfin, Plex, Subsonic and Emby, in that order.
    static const QList<OfficialPlugin>& all();
};

// Where the official plug-ins are published on the code host.
inline constexpr char kOfficialCodeHost[] = "github.com";
inline constexpr char kOfficialAccount[] = "melvanto";

class OfficialCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int kInset = 20;
    static constexpr int kIcon = 48;

    OfficialCard(AppState& app, OfficialPlugin plugin, bool installed, QWidget* parent = nullptr);

    const OfficialPlugin& plugin() const { return plugin_; }
    bool installed() const { return installed_; }
    // Null once installed.
    Btn* installButton() const { return install_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    OfficialPlugin plugin_;
    bool installed_;
    QWidget* icon_;
    Btn* install_ = nullptr;
};

// An outlined card, filled while hovered, that opens the install dialog.
class LinkInstallCard : public Tap {
    Q_OBJECT

public:
    static constexpr int kDisc = 48;

    explicit LinkInstallCard(AppState& app, QWidget* parent = nullptr);

    QColor currentFill() const { return fill_.value(); }
    double currentScale() const { return scale_.value(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    StateFill fill_;
    PressScale scale_;
};

// The four official cards and the link card, three to a row.
class OfficialGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int kColumns = 3;
    static constexpr int kGap = 16;

    explicit OfficialGrid(AppState& app, QWidget* parent = nullptr);

    // The ids of the running and the switched-off plug-ins.
    static QSet<QString> installedIds(const AppState& app);

    const QList<QWidget*>& cards() const { return cards_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {1, 1}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void layoutCards();
    int columnWidth(int width) const;

    AppState& app_;
    QSet<QString> installed_;
    QList<QWidget*> cards_;
};

}  // namespace plugin_ui
