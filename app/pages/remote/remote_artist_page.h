#pragma once

// A source's artist on its route: the artist record loaded through the data
// view (the artist placeholder while it loads, the notice with Retry when it
// fails), its tracks' like states asked for on each new value, and the
// artist page over the data built from it. The page's state is kept for
// the route, so a background refresh rebuilds the page where it was. While
// the source is not registered it shows the missing-source page; a plug-in
// that loads later replaces it.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "music/models.h"
#include "state/data.h"

class AppState;
class StateBinding;
template <typename T>
class Loaded;

namespace artist {
struct ArtistPageState;
}

class RemoteArtistPage : public QWidget {
    Q_OBJECT

public:
    enum class Body { missing, loaded };

    RemoteArtistPage(AppState& app, QString source, QString id, QWidget* parent = nullptr);
    ~RemoteArtistPage() override;

    const QString& source() const { return source_; }
    const QString& id() const { return id_; }
    Body body() const { return body_; }
    // The data view while the source is registered, else null.
    Loaded<ArtistPage>* loaded() const { return loaded_; }
    QWidget* content() const { return content_; }
    // Makes the window drag strip of each artist page's compact bar.
    void setDragStrip(std::function<QWidget*()> make);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    Body bodyFor() const;

    AppState& app_;
    QString source_;
    QString id_;
    Body body_ = Body::missing;
    bool built_ = false;
    QWidget* content_ = nullptr;
    Loaded<ArtistPage>* loaded_ = nullptr;
    std::shared_ptr<artist::ArtistPageState> pageState_;
    // The tracks of the value just handed over, converted once for the like
    // check and taken by the page built from the same value.
    std::optional<QList<data::Track>> converted_;
    std::function<QWidget*()> makeStrip_;
    StateBinding* binding_;
};
