#pragma once

// The discover page's category browser: the strip of tab cards and the rows
// of filter chips of the shown result over the sections of the chosen
// category. Every category change starts a load with a new serial; a reply
// counts only while its serial is the latest, so an answer for a category
// the user has left never replaces the newer one. The page scrolls as one;
// the header and the bars stay in place while the body below them fades
// from one category (or its placeholders) to the next.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

#include <QCoroTask>

#include "music/models.h"
#include "pages/common/notice.h"
#include "pages/source/browse_sections.h"
#include "pages/source/discover_bars.h"
#include "state/requests.h"

class AppState;
class KeyedWidgetSwitcher;
class StateBinding;
namespace home_skeleton {
class SkeletonSections;
}
namespace remote {
class Scroll;
}

class Discover : public QWidget {
    Q_OBJECT

public:
    // Makes the page's header views, which stay while categories change.
    using Header = std::function<QList<QWidget*>()>;

    Discover(AppState& app, QString source, Header header, QWidget* parent = nullptr);
    ~Discover() override;

    // Another source starts over on its default category; the same one
    // changes nothing.
    void setSource(const QString& source);

    const QString& source() const { return source_; }
    const QString& category() const { return category_; }
    const QString& tab() const { return tab_; }
    const std::optional<Browse>& browse() const { return browse_; }
    const std::optional<Browse>& lastBrowse() const { return lastBrowse_; }
    const std::exception_ptr& error() const { return error_; }
    int serial() const { return serial_; }
    bool fromFilter() const { return fromFilter_; }
    bool loading() const { return !browse_ && !error_; }

    DataReq<Browse> request() const;
    QString layoutKey() const;
    std::optional<QString> familyKey() const;
    QString bodyKey() const;

    // Loads the current category: the data layer's value at once when it
    // holds one, else a new load whose serial makes older replies stale.
    void _load();
    // Takes a result: shown, kept for the bars, its selected tab, and the
    // number of its chip rows remembered.
    void _got(const Browse& browse);
    // Opens a category unless it is the one requested.
    void _open(const QString& page, bool filter = false, const std::optional<QString>& tab = std::nullopt);
    // The layout remembered under the key, else under the family key, else
    // the state's default for the key.
    QStringList _layoutOf(const QString& key, const std::optional<QString>& family) const;
    // The bars for the loading state: the shown result's bars and chip-row
    // placeholders, or placeholders alone before any result.
    QList<QWidget*> _bars(bool loading);

    // The page: the header, the bars and the body in one scroll view.
    QWidget* page() const;
    // The body shown now: the sections, the placeholders or the notice.
    QWidget* body() const;
    // The views between the header and the body: the bars and the chip-row
    // placeholders, or the placeholders alone.
    QList<QWidget*> barViews() const;
    DiscoverBars* bars() const { return bars_.data(); }
    // The section placeholders while a category loads, else null.
    home_skeleton::SkeletonSections* skeleton() const { return skeleton_.data(); }
    const remote::SectionViews& shown() const { return shown_; }
    Notice* notice() const { return notice_.data(); }
    const KeyedWidgetSwitcher& switcher() const { return *switcher_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void setBars(const QList<QWidget*>& views);
    void onState();
    void fetch();
    QCoro::Task<void> fetchTask(int serial, DataReq<Browse> req);

    AppState& app_;
    QString source_;
    Header header_;
    QString category_;
    QString tab_;
    std::optional<Browse> browse_;
    std::exception_ptr error_;
    int serial_ = 0;
    // The serial whose load was started, so a source that arrives later
    // starts the waiting one.
    int fetched_ = -1;
    std::optional<Browse> lastBrowse_;
    bool fromFilter_ = false;
    bool tabsExpanded_ = false;
    bool panelOpen_ = false;
    bool reloadScheduled_ = false;
    bool built_ = false;
    // The strip's offset when a category was opened, -1 for none.
    int stripOffset_ = -1;
    KeyedWidgetSwitcher* switcher_;
    QWidget* barsSlot_;
    remote::Scroll* scroll_;
    StateBinding* binding_;
    QPointer<DiscoverBars> bars_;
    QPointer<Notice> notice_;
    QPointer<home_skeleton::SkeletonSections> skeleton_;
    remote::SectionViews shown_;
};
