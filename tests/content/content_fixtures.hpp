#pragma once
// Sets the home country and the job for one test, with no detected country,
// and puts both back afterwards.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "content/card.hpp"
#include "content/content_tables.hpp"
#include "content/countries.hpp"
#include "content/questions.hpp"
#include "content/ids.hpp"
#include "scheduling/config.hpp"

namespace kalmeo {

// Readable failures for the content records.
inline void PrintTo(const Card& c, std::ostream* os) { *os << "{" << c.Category << " | " << c.Text << " | " << c.Source << "}"; }
inline void PrintTo(const picture& p, std::ostream* os) { *os << "{" << p.name << " | " << p.caption << "}"; }
inline void PrintTo(const Question& q, std::ostream* os) {
    *os << "{" << q.Theme << " | " << q.Text << " | " << q.Choices.size() << " choix | " << q.Code << "}";
}

}  // namespace kalmeo

namespace kalmeo::testing {

// The audience of a home country and a job, with no country detected.
inline audience homeAndJob(std::string_view country, std::string_view job) { return makeAudience(country, job, ""); }

// Tests over the built-in content itself, as the program ships it.
class builtinContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto ready = contentReady();
        ASSERT_TRUE(ready) << ready.message();
    }
};

}  // namespace kalmeo::testing
