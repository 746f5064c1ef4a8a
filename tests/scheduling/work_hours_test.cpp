/*
 * Checks how sanitized cleans the work-hour ranges of each weekday, and how those ranges travel
 * through the config file. A table drives sanitized on day index 2 only. It verifies the order,
 * the merging, the dropping of unreadable entries and the cap of six ranges. It also checks that
 * other days are left alone and that a second pass changes nothing. A fixture writes raw JSON into
 * a scratch directory and reads it back with loadConfig, or saves a Config and searches the
 * written bytes for the expected layout. A value of the wrong type makes the loader give up the
 * whole record and leave the file as it was.
 */
#include <gtest/gtest.h>

#include "base/files.hpp"
#include "scheduling/config.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace work_hours_test {

using ranges = std::vector<std::string>;

// Each row replaces only day 2. A range whose start is later than its end crosses midnight and is
// kept as written; an end of 00:00 comes back as 24:00.
TEST(WorkHours, SanitizedKeepsReadableRangesInOrderMergedAndAtMostSixADay) {
    struct row {
        const char* name;
        ranges given, kept;
    };
    // Worked cases: 08:00-12:00, 11:00-13:00 and 12:30-12:45 overlap in a chain, so a single
    // 08:00-13:00 remains. 20:00-23:00 and 22:00-06:00 share 22:00-23:00 and become 20:00-06:00.
    // 24:00-02:00 is dropped while 22:00-06:00 is kept, so 24:00 is accepted only as an end. Of
    // seven disjoint ranges, the last one in order is cut.
    const row rows[] = {
        {"good ranges", {"08:00-12:00", "13:30-18:00"}, {"08:00-12:00", "13:30-18:00"}},
        {"written loosely", {" 8:00 - 12:00 ", "13:30-24:00"}, {"08:00-12:00", "13:30-24:00"}},
        {"out of order", {"14:00-18:00", "08:00-12:00"}, {"08:00-12:00", "14:00-18:00"}},
        {"overlapping", {"08:00-12:00", "11:00-13:00", "12:30-12:45"}, {"08:00-13:00"}},
        {"touching", {"08:00-10:00", "10:00-12:00"}, {"08:00-12:00"}},
        {"malformed",
         {"8h-12h", "25:00-26:00", "12:60-13:00", "", "08:00", "08:00-08:00", "24:00-02:00", "ab:cd-ef:gh", "8:5-9:00",
          "-", "08:00-12:00-14:00", "１０:00-11:00", "09:00-10:00"},
         {"09:00-10:00"}},
        {"reversed: a night past midnight", {"22:00-06:00"}, {"22:00-06:00"}},
        {"until midnight", {"22:00-00:00"}, {"22:00-24:00"}},
        {"the whole day", {"00:00-24:00", "10:00-11:00"}, {"00:00-24:00"}},
        {"a night over an evening", {"20:00-23:00", "22:00-06:00"}, {"20:00-06:00"}},
        // Together they would last a whole day from 08:00, which no range can say.
        {"a day and a night", {"08:00-20:00", "20:00-08:00"}, {"08:00-20:00", "20:00-08:00"}},
        {"more than six",
         {"01:00-02:00", "03:00-04:00", "05:00-06:00", "07:00-08:00", "09:00-10:00", "11:00-12:00", "13:00-14:00"},
         {"01:00-02:00", "03:00-04:00", "05:00-06:00", "07:00-08:00", "09:00-10:00", "11:00-12:00"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Starts from defaultConfig each time, so day 0 must still hold its default two ranges
        // after sanitizing.
        Config c = defaultConfig();
        c.WorkHours[2] = r.given;
        Config s = sanitized(c);
        EXPECT_EQ(s.WorkHours[2], r.kept);
        EXPECT_EQ(s.WorkHours[0], (ranges{"08:00-12:00", "13:30-18:00"})) << "other days untouched";
        // The second sanitized call must return the same week, so every output of sanitized is a
        // fixed point.
        EXPECT_EQ(sanitized(s).WorkHours, s.WorkHours) << "sanitising twice changes nothing";
    }
}

// Each test gets its own scratch directory for the config file and holds a country-detection
// override for the fixture's lifetime.
class WorkHoursFile : public ::testing::Test {
protected:
    testing::scratchDir dir;
    testing::detectedCountryOverride noCountry{""};

    // Writes the text as the whole config file, failing the test if the atomic save fails, then
    // loads from the same directory, so each load sees only that text.
    Config loadFrom(const std::string& text) {
        EXPECT_TRUE(saveFileAtomic(configPath(dir.path()), text).ok());
        return loadConfig(dir.path());
    }
    // Reads the raw bytes back, letting tests check the exact layout a save produced or that a
    // load left the file untouched.
    std::string fileBytes() { return readFile(configPath(dir.path())).bytes; }
};

// Neither horaires_actifs nor horaires is present: work hours read as off and the week equals
// defaultWeekHours, which has two ranges on day 4 and none on days 5 and 6.
TEST_F(WorkHoursFile, AFileWithoutTheKeysReadsAsOffWithTheDefaultWeek) {
    Config c = loadFrom(R"({"intervalle_min_minutes": 45})");
    EXPECT_FALSE(c.WorkHoursOn);
    EXPECT_EQ(c.WorkHours, defaultWeekHours());
    EXPECT_EQ(c.WorkHours[4], (ranges{"08:00-12:00", "13:30-18:00"}));
    EXPECT_TRUE(c.WorkHours[5].empty());
    EXPECT_TRUE(c.WorkHours[6].empty());
}

// Key lun holds index 0, ven index 4 and sam index 5. The horaires block is written right after
// pause_naturelle, with one range per line and an emptied day as an empty array. Loading the file
// back must give a Config equal to the one saved.
TEST_F(WorkHoursFile, SavedAfterTheOtherKeysAndReadBack) {
    Config c = sanitized(defaultConfig());
    c.WorkHoursOn = true;
    c.WorkHours[0] = {"07:30-12:00"};
    c.WorkHours[5] = {"22:00-06:00"};
    c.WorkHours[4].clear();
    ASSERT_TRUE(saveConfig(c, dir.path()).ok());
    EXPECT_NE(fileBytes().find(R"(  "pause_naturelle": true,
  "horaires_actifs": true,
  "horaires": {
    "lun": [
      "07:30-12:00"
    ],
    "mar": [
      "08:00-12:00",
      "13:30-18:00"
    ],)"),
              std::string::npos)
        << fileBytes();
    EXPECT_NE(fileBytes().find(R"(    "ven": [],
    "sam": [
      "22:00-06:00"
    ],
    "dim": []
  })"),
              std::string::npos)
        << fileBytes();
    EXPECT_EQ(loadConfig(dir.path()), c);
}

// The lun ranges are sanitized on load: 09:00-11:00 and 10:00-12:00 merge, and the unreadable
// entry is dropped. The Sam key, written with a capital, still fills day 5, whose default is
// empty, so day names are matched without regard to case. The unknown key jour changes nothing,
// and day 2, not named, keeps its default.
TEST_F(WorkHoursFile, DaysTheFileNamesReplaceTheirRangesOthersKeepTheDefault) {
    Config c = loadFrom(R"({"horaires_actifs": true,
        "horaires": {"lun": ["09:00-11:00", "10:00-12:00", "n'importe quoi"], "Sam": ["10:00-12:00"], "mar": null,
                     "jour": ["08:00-09:00"]}})");
    EXPECT_TRUE(c.WorkHoursOn);
    EXPECT_EQ(c.WorkHours[0], (ranges{"09:00-12:00"}));
    EXPECT_TRUE(c.WorkHours[1].empty()) << "a day set to null has no range";
    EXPECT_EQ(c.WorkHours[2], (ranges{"08:00-12:00", "13:30-18:00"}));
    EXPECT_EQ(c.WorkHours[5], (ranges{"10:00-12:00"}));
    // Setting a whole key to null keeps its default, whereas a single day set to null empties that
    // day.
    EXPECT_EQ(loadFrom(R"({"horaires": null, "horaires_actifs": null})"), sanitized(defaultConfig()))
        << "null keeps the defaults";
}

// Each text pairs a valid interval of 45 with one mistyped work-hours value. IntervalMin then
// reads 30, not 45, so the whole record is thrown away rather than just the bad key.
TEST_F(WorkHoursFile, AWrongTypeThrowsTheRecordAway) {
    for (const char* text : {R"({"intervalle_min_minutes": 45, "horaires_actifs": "oui"})",
                             R"({"intervalle_min_minutes": 45, "horaires": ["08:00-12:00"]})",
                             R"({"intervalle_min_minutes": 45, "horaires": {"lun": "08:00-12:00"}})",
                             R"({"intervalle_min_minutes": 45, "horaires": {"lun": [800]}})"}) {
        SCOPED_TRACE(text);
        Config c = loadFrom(text);
        EXPECT_EQ(c.IntervalMin, 30);
        EXPECT_FALSE(c.WorkHoursOn);
        // The rejected file is not rewritten with the defaults.
        EXPECT_EQ(fileBytes(), text) << "the file is left as it is";
    }
}

}  // namespace work_hours_test
}  // namespace kalmeo
