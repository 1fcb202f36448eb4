#pragma once

// The home page (and the discover page) of a source: its browse record's
// sections, one under the other, each drawn by the home-section view of its
// style. Sections without any item are left out; a record with none left
// shows a notice.

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "music/models.h"
#include "pages/page_route.h"
#include "state/requests.h"

class AppState;
class DiscoverBars;
template <typename T>
class Loaded;

class RemoteHomePage : public QWidget, public RoutedPage {
    Q_OBJECT

public:
    static constexpr int kFirstGap = 32;
    static constexpr int kGap = 48;

    RemoteHomePage(AppState& app, const PageRoute& route, QWidget* parent = nullptr);

    void showRoute(const PageRoute& route) override;

    const PageRoute& route() const { return route_; }
    Loaded<Browse>* loaded() const { return loaded_; }
    // The section views shown, in page order.
    const QList<QWidget*>& sections() const { return sections_; }

    // The sections the page shows: those holding any mode, track, album,
    // artist or playlist.
    static QList<Section> kept(const Browse& browse);
    // The layout entry of a section a home-section view draws.
    static std::optional<QString> _spec(const Section& section);
    // The key the page remembers its layout under, and the family key of a
    // discover tab page holding a ":".
    QString layoutKey() const;
    std::optional<QString> familyKey() const;

    // The discover page: the category (browse page) shown, "" for the
    // source's default, and the tab the source marked selected.
    const QString& category() const { return category_; }
    const QString& tab() const { return tab_; }
    // Opens the category unless it is the one shown; a tab's page also
    // becomes the page's tab and folds the strip and the panel.
    void openCategory(const QString& page, bool fromTab);
    // The discover page's bars, null on the home page or without tabs and filters.
    DiscoverBars* bars() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* build(const Browse& browse);
    // The discover page while its category loads: the bars of the last result.
    QWidget* waiting();
    DiscoverBars* makeBars(const Browse& shown, bool loading);
    DataReq<Browse> request() const;

    AppState& app_;
    PageRoute route_;
    Loaded<Browse>* loaded_;
    QList<QWidget*> sections_;
    QString category_;
    QString tab_;
    bool tabsExpanded_ = false;
    bool panelOpen_ = false;
    bool fromFilter_ = false;
    std::optional<Browse> lastBrowse_;
    // The strip's offset when a category was opened, -1 for none.
    int stripOffset_ = -1;
    QPointer<DiscoverBars> bars_;
};
