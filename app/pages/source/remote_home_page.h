#pragma once

// The home page and the discover page of a source. The home page shows the
// date and a greeting above the source's home sections; the discover page is
// the category browser under the page's title. Before the plug-in of the
// source has loaded the page keeps the placeholder of its remembered shape;
// a plug-in that is gone, or a source without the page, shows a notice.

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "music/models.h"
#include "pages/common/loaded_view.h"
#include "pages/common/notice.h"
#include "pages/page_route.h"

class AppState;
class DiscoverBars;
class Discover;
class PageHeader;
class StateBinding;
template <typename T>
class Loaded;

class RemoteHomePage : public QWidget, public RoutedPage {
    Q_OBJECT

public:
    // What the page shows, chosen by the source.
    enum class Body {
        // The source's plug-in has not loaded yet: the placeholder.
        awaitingPlugin,
        // The plug-in is not there after the plug-ins loaded.
        missing,
        // The source does not offer the page.
        noPage,
        home,
        discover,
    };

    RemoteHomePage(AppState& app, const Route& route, QWidget* parent = nullptr);

    void showRoute(const Route& route) override;

    const Route& route() const { return route_; }
    // The key the page remembers its layout under: the source id, followed by
    // "/discover" for the discover page.
    static QString _key(const Route& route);
    // The layout entry of a section a home-section view draws.
    static std::optional<QString> _spec(const Section& section);

    Body body() const { return body_; }
    // The home page's data view, null otherwise.
    Loaded<Browse>* loaded() const { return loaded_; }
    // The discover page's view, null otherwise.
    Discover* discover() const { return discover_; }
    // Waiting, data or error, of the home page's data view or of the
    // discover view; the notices of a missing source or page count as errors.
    LoadedView::Display display() const;
    // The page shown now: the placeholder, the page of the data, or the
    // page with the notice.
    QWidget* shownPage() const;
    // The header of the page shown now.
    PageHeader* header() const;
    // The notice shown now, if any.
    Notice* notice() const;
    // The home-section views shown, in page order.
    QList<QWidget*> sections() const;
    // The generic sections' views shown.
    QList<QWidget*> genericViews() const;
    // The key the shown page remembers its layout under, and the family key
    // of a discover tab page holding a ":".
    QString layoutKey() const;
    std::optional<QString> familyKey() const;
    // The discover page's bars, null elsewhere or without tabs and filters.
    DiscoverBars* bars() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    Body bodyFor() const;
    QList<QWidget*> makeHeader();

    AppState& app_;
    Route route_;
    Body body_ = Body::awaitingPlugin;
    bool built_ = false;
    QWidget* content_ = nullptr;
    Loaded<Browse>* loaded_ = nullptr;
    Discover* discover_ = nullptr;
    StateBinding* binding_;
};
