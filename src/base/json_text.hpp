#pragma once
// JSON text in the program's own file formats: keys in the order the value holds
// them, numbers in their shortest form (30, not 30.0), optional HTML escaping.
#include <nlohmann/json.hpp>
#include <string>

namespace kalmeo {

using ojson = nlohmann::ordered_json;

struct jsonStyle {
    int indent = 2;           // 0 writes the compact form
    bool escapeHtml = false;  // "<", ">" and "&" as \u003c, \u003e, \u0026
};

std::string jsonText(const ojson& value, jsonStyle style = {});
std::string shortestNumber(double v);

}  // namespace kalmeo
