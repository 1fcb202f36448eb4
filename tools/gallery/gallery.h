#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <map>

namespace gallery {

// A page of the gallery: made fresh for every showing.
using PageFactory = std::function<QWidget*()>;

struct Page {
    // One line on what the page shows (--help prints it).
    QString description;
    PageFactory make;
};

// The pages by name, in name order.
std::map<QString, Page>& pages();

// Registers a page at start-up: static const bool x = gallery::addPage(...).
bool addPage(const QString& name, const QString& description, PageFactory factory);

// The language code the gallery shows (MELVANTO_GALLERY_LANG, default "en").
QString language();

// The route mode: the whole shell over the view fixture's state on the route;
// "/settings#<content key>" opens the settings page on that tab.
inline constexpr char kRoutePrefix[] = "route:";
QWidget* makeRoutePage(const QString& route);

// Holds a --shot of the page until ms from now: a page that acts after it
// showed (rests the pointer) lets what that starts settle first, however late
// a busy machine runs its timer. A later call replaces the hold, so a page can
// hold its shot long while it waits for its work and shorten it once that is done.
void delayShot(QWidget* page, int ms);

// The size every page is shown and shot at.
inline constexpr int kWidth = 1280;
inline constexpr int kHeight = 900;

}  // namespace gallery
