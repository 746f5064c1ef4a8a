/*
 * Ties the embedded illustrations to the content: every picture a card, question or country pack
 * names needs a file and a complete credit, every file and credit must be used, files must be 640
 * × 480 JPEGs under 6 MiB together, and a text without a usable picture shows none.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <string_view>

#include "base/assets.hpp"
#include "content/questions.hpp"
#include "render/picture_codec.hpp"
#include "render/pictures.hpp"

namespace kalmeo {
namespace illustrations_test {

constexpr std::string_view folder = "assets/illustrations/";

// Every picture name that a card, a question or a country pack shows.
std::set<std::string> usedNames() {
    // A set, so a picture shown by several texts or packs is counted once.
    std::set<std::string> names;
    for (const auto& [text, p] : pictures()) names.insert(p.name);
    for (const auto& [code, pack] : countryPacks())
        for (const auto& [text, p] : pack.Pictures) names.insert(p.name);
    return names;
}

TEST(Illustrations, EveryPictureTheContentNamesHasItsFileAndCredit) {
    const auto names = usedNames();
    // Keeps an empty or barely loaded content list from letting the per-name checks pass with
    // nothing to check.
    ASSERT_GT(names.size(), 200u);
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(hasPictureFile({name, ""}));
        auto it = credits().find(name);
        ASSERT_NE(it, credits().end());
        EXPECT_FALSE(it->second.Author.empty());
        EXPECT_FALSE(it->second.License.empty());
        EXPECT_TRUE(it->second.Source.starts_with("https://"));
    }
}

TEST(Illustrations, EveryFileAndCreditIsUsed) {
    const auto names = usedNames();
    for (std::string_view path : embeddedUnder(folder)) {
        // Strips the folder prefix; credits.json and the licence texts are the only non-picture
        // files allowed.
        std::string_view file = path.substr(folder.size());
        if (file == "credits.json") continue;
        // The licence texts of the pictures' material ship beside them.
        if (file.starts_with("LICENSE-") && file.ends_with(".txt")) continue;
        ASSERT_TRUE(file.ends_with(".jpg")) << path;
        // Drops the four characters of ".jpg" to get the picture name.
        EXPECT_TRUE(names.contains(std::string(file.substr(0, file.size() - 4)))) << path << " is not used";
    }
    for (const auto& [name, credit] : credits()) EXPECT_TRUE(names.contains(name)) << name << " is credited, not used";
}

// Sized for the break screen's frame at high DPI and the learn tab, and light
// enough to embed all of them.
TEST(Illustrations, FilesAreSmallLandscapeJpegs) {
    std::size_t total = 0;
    for (const auto& name : usedNames()) {
        SCOPED_TRACE(name);
        auto bytes = embedded(std::string(folder) + name + ".jpg");
        ASSERT_TRUE(bytes);
        total += bytes->size();
        EXPECT_EQ(pictureFormatOf(*bytes), pictureFormat::jpeg);
        auto size = readPictureHeader(*bytes);
        ASSERT_TRUE(size);
        EXPECT_EQ(size->width, 640);
        EXPECT_EQ(size->height, 480);
    }
    // The sum of every used file's bytes, so the limit bounds the whole embedded set rather than
    // each file.
    EXPECT_LT(total, 6u * 1024 * 1024);
}

TEST(Illustrations, APictureWithoutItsFileIsNeverShown) {
    EXPECT_FALSE(hasPictureFile({"absente", "Une image qui n'existe pas"}));
    EXPECT_EQ(shownPictureFor("Une phrase sans image."), nullptr);
    ASSERT_FALSE(pictures().empty());
    const auto& [text, pic] = *pictures().begin();
    // shownPictureFor gives a pointer into pictures(), so the first entry's text must return that
    // same entry's address.
    EXPECT_EQ(shownPictureFor(text), &pic);
}

}  // namespace illustrations_test
}  // namespace kalmeo
