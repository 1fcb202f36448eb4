/*
 * Two square icon widgets that leave the drawing to a SourceIcon. PluginIcon is told what to show
 * and picks its picture at each paint, while SourceIconView derives its spec from the app state
 * and does so again through a binding on the sources area. Both fix their widget size to the icon
 * size rounded up to whole pixels.
 */
#include "pages/common/plugin_icon.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <cmath>

#include "plugin/plugin_manifest.h"
#include "ui/state_binding.h"

namespace plugin_ui {

std::optional<QString> pluginIconPath(const plugin::PluginManifest& manifest, const QString& folder)
{
    if (manifest.icon.isEmpty()) return std::nullopt;
    const QString path = folder + QLatin1Char('/') + manifest.icon;
    // A directory of that name fails this test too and gives no path, like a missing file.
    if (!QFileInfo(path).isFile()) return std::nullopt;
    return path;
}

PluginIcon::PluginIcon(Spec spec, QWidget* parent) : QWidget(parent), spec_(std::move(spec)), painter_(this)
{
    setFixedSize(sizeHint());
}

void PluginIcon::setSpec(Spec spec)
{
    if (spec == spec_) return;
    spec_ = std::move(spec);
    // sizeHint() reads spec_, so the new spec has to be stored before the size is fixed.
    setFixedSize(sizeHint());
    update();
}

QString PluginIcon::picture() const
{
    // A given path wins without a check that it exists. Otherwise an official plug-in with the id
    // "abc" looks for ":/assets/plugins/abc.png" in the program's resources.
    if (spec_.iconPath) return *spec_.iconPath;
    if (spec_.official) {
        const QString shipped = QStringLiteral(":/assets/plugins/") + spec_.id + QStringLiteral(".png");
        if (QFile::exists(shipped)) return shipped;
    }
    return {};
}

QSize PluginIcon::sizeHint() const
{
    // A size of 22.5 takes a widget 23 wide, though the icon is still painted at 22.5; zero or
    // less gives 1.
    const int side = std::max(1, int(std::ceil(spec_.size)));
    return {side, side};
}

void PluginIcon::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setOpacity(spec_.dimmed ? 0.5 : 1.0);
    painter_.paint(painter, QRectF(0, 0, spec_.size, spec_.size), SourceIconSpec{spec_.id, spec_.name, picture()},
                   spec_.round);
}

SourceIconView::SourceIconView(AppState& app, QString id, QString name, double size, bool round, QWidget* parent)
    : QWidget(parent), app_(app), id_(std::move(id)), name_(std::move(name)), size_(size), round_(round), painter_(this)
{
    setFixedSize(sizeHint());
    auto* binding = new StateBinding(this, app_, StateArea::sources, [this] { refresh(); });
    binding->refreshNow();
}

QSize SourceIconView::sizeHint() const
{
    const int side = std::max(1, int(std::ceil(size_)));
    return {side, side};
}

void SourceIconView::refresh()
{
    const SourceIconSpec spec = sourceIconSpec(app_, id_, name_);
    // A change in the sources that leaves this icon's spec equal costs no repaint.
    if (spec == spec_) return;
    spec_ = spec;
    update();
}

void SourceIconView::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter_.paint(painter, QRectF(0, 0, size_, size_), spec_, round_);
}

}  // namespace plugin_ui
