/*
 * Table test for decodeObject. Text that parses to an object or to null is accepted, with the
 * listed member count. Any other JSON value fails with the message that an object is expected.
 * Unparsable text, including trailing content after a valid object, fails with plain "JSON
 * invalide".
 */
#include <gtest/gtest.h>

#include "base/json_object.hpp"

namespace kalmeo {
namespace json_object_test {

TEST(JsonObject, DecodeAcceptsAnObjectOrNullOnly) {
    struct row {
        const char* text;
        const char* error;  // "" when accepted
        std::size_t members;
    } rows[] = {
        {R"({"a": 1, "b": [2]})", "", 2},
        {"  null ", "", 0},
        {"{}", "", 0},
        {"[1, 2]", "JSON invalide : un objet est attendu", 0},
        {"\"texte\"", "JSON invalide : un objet est attendu", 0},
        {"12", "JSON invalide : un objet est attendu", 0},
        {"", "JSON invalide", 0},
        {"{\"a\": ", "JSON invalide", 0},
        {"{} {}", "JSON invalide", 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        auto doc = decodeObject(r.text);
        // An accepted row compares as the empty string, so one expectation covers both outcomes.
        EXPECT_EQ(doc.ok() ? "" : doc.message(), std::string(r.error));
        if (doc) {
            // Even null input yields an object, one with zero members.
            EXPECT_TRUE(doc->is_object());
            EXPECT_EQ(doc->size(), r.members);
        }
    }
}

}  // namespace json_object_test
}  // namespace kalmeo
