/*
 * Parses without exceptions, so bad JSON becomes a discarded value and then a French error; a
 * literal null counts as an empty object.
 */
#include "base/json_object.hpp"

namespace kalmeo {

result<ojson> decodeObject(std::string_view text) {
    ojson doc = ojson::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) return error{"JSON invalide"};
    if (doc.is_null()) return ojson::object();
    if (!doc.is_object()) return error{"JSON invalide : un objet est attendu"};
    return doc;
}

}  // namespace kalmeo
