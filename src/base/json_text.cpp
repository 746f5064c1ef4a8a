/*
 * Serialises an ordered JSON value by hand: write recurses by type, writeString escapes strings,
 * shortestNumber formats doubles, and jsonText starts the recursion at depth zero.
 */
#include "base/json_text.hpp"

#include <charconv>
#include <cmath>

namespace kalmeo {
namespace {

void writeString(std::string& out, const std::string& s, bool escapeHtml) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    // Bytes from 0x80 up pass through unchanged, so UTF-8 text stays as it is; only quotes,
    // backslashes, control bytes and, on request, HTML characters are escaped.
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || (escapeHtml && (c == '<' || c == '>' || c == '&'))) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

void write(std::string& out, const ojson& v, const jsonStyle& style, int depth) {
    // With indent 2, an object's first member at depth 0 starts on a new line after two spaces,
    // and the closing brace goes back to column zero.
    auto newline = [&](int d) {
        if (style.indent <= 0) return;
        out += '\n';
        out.append(static_cast<std::size_t>(d * style.indent), ' ');
    };
    switch (v.type()) {
        case ojson::value_t::object: {
            // An empty container stays on one line and never becomes a brace, a newline and a
            // brace.
            if (v.empty()) {
                out += "{}";
                return;
            }
            out += '{';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first) out += ',';
                first = false;
                newline(depth + 1);
                writeString(out, it.key(), style.escapeHtml);
                out += style.indent > 0 ? ": " : ":";
                write(out, it.value(), style, depth + 1);
            }
            newline(depth);
            out += '}';
            return;
        }
        case ojson::value_t::array: {
            if (v.empty()) {
                out += "[]";
                return;
            }
            out += '[';
            bool first = true;
            for (const auto& e : v) {
                if (!first) out += ',';
                first = false;
                newline(depth + 1);
                write(out, e, style, depth + 1);
            }
            newline(depth);
            out += ']';
            return;
        }
        case ojson::value_t::string:
            writeString(out, v.get_ref<const std::string&>(), style.escapeHtml);
            return;
        case ojson::value_t::boolean:
            out += v.get<bool>() ? "true" : "false";
            return;
        case ojson::value_t::number_integer:
            out += std::to_string(v.get<std::int64_t>());
            return;
        // Unsigned values keep their own branch, so numbers above INT64_MAX are written unchanged.
        case ojson::value_t::number_unsigned:
            out += std::to_string(v.get<std::uint64_t>());
            return;
        case ojson::value_t::number_float:
            out += shortestNumber(v.get<double>());
            return;
        // Null and every other kind, such as binary or discarded values, are written as null.
        default:
            out += "null";
    }
}

}  // namespace

std::string shortestNumber(double v) {
    // JSON has no NaN or infinity; the zero test also catches -0, which would otherwise print as
    // "-0".
    if (!std::isfinite(v)) return "null";
    if (v == 0) return "0";
    char buf[64];
    // to_chars without a precision gives the shortest text that reads back to the same double:
    // 30.0 gives "30", 0.1 gives "0.1".
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string jsonText(const ojson& value, jsonStyle style) {
    std::string out;
    write(out, value, style, 0);
    return out;
}

}  // namespace kalmeo
