#pragma once

#include <optional>
#include <vector>

#include "core/json.h"

namespace mcp {

// One property of a tool's input schema; its keys are written in the order of
// the fields.
struct Prop {
    const char* name;
    const char* type = nullptr;
    const char* items = nullptr;  // the element type of an array
    std::vector<const char*> values = {};
    std::optional<Json> fallback = std::nullopt;
    std::optional<int> minimum = std::nullopt;
    std::optional<int> maximum = std::nullopt;
    const char* description = nullptr;
};

// {"type": "object", "properties", "required" (when any), "additionalProperties": false}.
Json schema(const std::vector<Prop>& props, const std::vector<const char*>& required = {});

}  // namespace mcp
