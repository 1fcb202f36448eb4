#include "core/json.h"

namespace json {

std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json parse(const QByteArray& text) { return Json::parse(text.constBegin(), text.constEnd()); }

}  // namespace json
