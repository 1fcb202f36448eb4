#pragma once

// The artists tab of the library page: the cloud of the library's artists,
// or the tab's empty state while there are none.

#include <QPointer>
#include <QWidget>
#include <exception>

#include "pages/library/artist_cloud.h"

class AppState;
class StateBinding;

namespace library {

class ArtistsBody : public QWidget {
    Q_OBJECT

public:
    explicit ArtistsBody(AppState& app, QWidget* parent = nullptr);

    // The empty, loading or error view when one shows, else null.
    QWidget* emptyView() const { return empty_; }
    ArtistCloud* cloud() const { return cloud_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    AppState& app_;
    StateBinding* binding_ = nullptr;
    QPointer<QWidget> empty_;
    QPointer<ArtistCloud> cloud_;
    bool loadingShown_ = false;
    std::exception_ptr errorShown_;
};

}  // namespace library
