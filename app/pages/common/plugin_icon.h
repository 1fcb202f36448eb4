#pragma once

// The square icon of a plug-in: its picture file, the shipped picture of an
// official plug-in, or a letter tile in a colour of its id; and the icon of a
// music source, which takes the running plug-in's picture.

#include <QWidget>
#include <optional>

#include "pages/common/source_icon.h"

class AppState;

namespace plugin {
struct PluginManifest;
}

namespace plugin_ui {

// The manifest's icon file in the folder when it names one that exists now; else none.
std::optional<QString> pluginIconPath(const plugin::PluginManifest& manifest, const QString& folder);

class PluginIcon : public QWidget {
    Q_OBJECT

public:
    struct Spec {
        QString id;
        QString name;
        std::optional<QString> iconPath = std::nullopt;
        double size = 48;
        bool dimmed = false;
        bool round = false;
        bool official = false;
        bool operator==(const Spec&) const = default;
    };

    explicit PluginIcon(Spec spec, QWidget* parent = nullptr);

    void setSpec(Spec spec);
    const Spec& spec() const { return spec_; }
    // The picture file drawn when it decodes: the given path, else an
    // official plug-in's shipped one; empty for the letter tile.
    QString picture() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Spec spec_;
    SourceIcon painter_;
};

// The icon of a music source: the local tile, or the plug-in icon of the
// running plug-in of that id (its picture when it has one).
class SourceIconView : public QWidget {
    Q_OBJECT

public:
    SourceIconView(AppState& app, QString id, QString name, double size, bool round = false, QWidget* parent = nullptr);

    const SourceIconSpec& spec() const { return spec_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppState& app_;
    QString id_;
    QString name_;
    double size_;
    bool round_;
    SourceIconSpec spec_;
    SourceIcon painter_;
};

}  // namespace plugin_ui
