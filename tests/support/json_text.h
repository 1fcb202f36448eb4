#pragma once

#include <QString>

#include "core/json.h"

// QCOMPARE cannot print nlohmann values (and does not compile with them);
// compare their compact text instead.
inline QString dumped(const Json& value) { return QString::fromStdString(json::dump(value)); }

inline Json parsedJson(const QString& text) { return Json::parse(text.toStdString()); }

// The string a JSON string value holds.
inline QString jsonString(const Json& value) { return QString::fromStdString(value.get<std::string>()); }
