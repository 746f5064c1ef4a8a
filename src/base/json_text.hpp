#pragma once
// JSON text in the program's own file formats: keys in the order the value holds
// them, numbers in their shortest form (30, not 30.0), optional HTML escaping.
#include <nlohmann/json.hpp>
#include <map>
#include <string>

namespace kalmeo {

using ojson = nlohmann::ordered_json;

struct jsonStyle {
    int indent = 2;           // 0 writes the compact form
    bool escapeHtml = false;  // "<", ">" and "&" as \u003c, \u003e, \u0026
};

std::string jsonText(const ojson& value, jsonStyle style = {});

// A map as a JSON object, keys in the map's (byte) order.
template <class Value>
ojson jsonObject(const std::map<std::string, Value>& m) {
    ojson o = ojson::object();
    for (const auto& [key, value] : m) o[key] = value;
    return o;
}
std::string shortestNumber(double v);

}  // namespace kalmeo
