/*
 * Renders the SVG artwork afresh for each listed size and gathers the pictures in one QIcon;
 * artwork that does not load gives a null icon.
 */
#include "app_icon.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "ui/theme_tokens.h"

namespace runner {

QIcon appIcon()
{
    QSvgRenderer artwork(QStringLiteral(":/melvanto/app_icon.svg"));
    QIcon icon;
    if (!artwork.isValid()) return icon;
    for (const int size : kAppIconSizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, and the artwork is blended over them.
        image.fill(theme::colors::clear);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        artwork.render(&painter);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace runner
