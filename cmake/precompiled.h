// The headers nearly every source of a library includes, parsed once per
// library. Each group is taken only where the target can see it, so the
// libraries below the widgets (the worker links the core alone) share the file.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#if __has_include(<nlohmann/json.hpp>)
#include <nlohmann/json.hpp>
#endif

#if __has_include(<QCoroTask>)
#include <QCoroTask>
#endif

#if __has_include(<QPainter>)
#include <QColor>
#include <QImage>
#include <QPainter>
#endif

#if __has_include(<QWidget>)
#include <QMouseEvent>
#include <QWidget>
#endif

#if __has_include(<QTest>)
#include <QSignalSpy>
#include <QTest>
#endif
