#pragma once

// The route page of a source's album ("/album/@<source>/<id>"): loads the
// album through the data layer, stores each value that arrives in the
// library state, and shows the album page of the stored album under the key
// of the album the source answered (which may differ from the id asked
// for). Until the source is registered it shows the missing-source page; a
// plug-in that loads later replaces it.

#include <QString>
#include <QWidget>

#include "music/models.h"

class AppState;
class StateBinding;
template <typename T>
class Loaded;

class RemoteAlbumPage : public QWidget {
    Q_OBJECT

public:
    RemoteAlbumPage(AppState& app, QString source, QString id, QWidget* parent = nullptr);

    const QString& source() const { return source_; }
    const QString& id() const { return id_; }
    // The data view while the source is registered, else null.
    Loaded<AlbumPage>* loaded() const { return loaded_; }
    // The missing-source page (remote::MissingSource) while the source is not
    // registered, else null.
    QWidget* missing() const { return missing_; }
    // The key the album page of a value reads its album under.
    static QString albumKey(const QString& source, const AlbumPage& page);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    AppState& app_;
    QString source_;
    QString id_;
    QWidget* content_ = nullptr;
    Loaded<AlbumPage>* loaded_ = nullptr;
    QWidget* missing_ = nullptr;
    StateBinding* binding_;
};
