#pragma once

#include <QByteArray>
#include <QRgb>
#include <QSize>
#include <QStringList>

// The files below a folder, hidden ones included, as sorted relative paths.
QStringList filesBelow(const QString& root);

// A PNG image of one colour.
QByteArray png(QRgb color, QSize size = {4, 4});
