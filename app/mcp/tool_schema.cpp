/*
 * Builds the JSON input schema of a tool from a short list of Prop values and the names of the
 * required ones.
 */
#include "mcp/tool_schema.h"

namespace mcp {

Json schema(const std::vector<Prop>& props, const std::vector<const char*>& required)
{
    Json properties = Json::object();
    for (const Prop& p : props) {
        Json entry = Json::object();
        // A null type leaves the key out, and the property then accepts any JSON type.
        if (p.type) entry["type"] = p.type;
        if (p.items) entry["items"] = Json{{"type", p.items}};
        if (!p.values.empty()) {
            Json values = Json::array();
            for (const char* v : p.values) values.push_back(v);
            entry["enum"] = std::move(values);
        }
        // The optional is tested, not its value, so a default of false or a minimum of 0 is still
        // written.
        if (p.fallback) entry["default"] = *p.fallback;
        if (p.minimum) entry["minimum"] = *p.minimum;
        if (p.maximum) entry["maximum"] = *p.maximum;
        if (p.description) entry["description"] = p.description;
        properties[p.name] = std::move(entry);
    }
    Json j = Json::object();
    j["type"] = "object";
    j["properties"] = std::move(properties);
    if (!required.empty()) {
        Json names = Json::array();
        for (const char* name : required) names.push_back(name);
        j["required"] = std::move(names);
    }
    j["additionalProperties"] = false;
    return j;
}

}  // namespace mcp
