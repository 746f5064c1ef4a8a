/*
 * Checks French typographic helpers: typoSpacer, spaced and upperCase. Each maps an input string
 * to an expected output.
 */
#include <gtest/gtest.h>

#include "render/typography.hpp"

namespace kalmeo {
namespace typography_test {

const std::string nb = "\u00A0";

// Only a space directly before ?, :, ; or ! becomes a no-break space. Marks with no space before
// them are left alone.
TEST(Typography, TypoSpacerBindsHighPunctuationToItsWord) {
    struct spacerCase {
        std::string in, out;
    };
    for (const auto& c : std::vector<spacerCase>{
             {"Le savais-tu ?", "Le savais-tu" + nb + "?"},
             {"Attention : ici ; là ! Vraiment ?",
              "Attention" + nb + ": ici" + nb + "; là" + nb + "! Vraiment" + nb + "?"},
             {"Déjà collé: rien;à faire!", "Déjà collé: rien;à faire!"},
             // Only the space right before the mark changes.
             {"deux  ?", "deux " + nb + "?"},
             {"fin ", "fin "},
             {"", ""},
         }) {
        EXPECT_EQ(typoSpacer(c.in), c.out) << c.in;
    }
}

// Letters are uppercased and separated by spaces. Words are separated by three no-break spaces and
// a plain space.
TEST(Typography, SpacedLettersAndWords) {
    EXPECT_EQ(spaced("Pause"), "P A U S E");
    // Three no-break spaces and a plain space between words.
    EXPECT_EQ(spaced("Le savais-tu ?"), "L E" + nb + nb + nb + " S A V A I S - T U" + nb + nb + nb + " ?");
    EXPECT_EQ(spaced("À faire"), "À" + nb + nb + nb + " F A I R E");
    EXPECT_EQ(spaced("Fête nationale"), "F Ê T E" + nb + nb + nb + " N A T I O N A L E");
    EXPECT_EQ(spaced(""), "");
    EXPECT_EQ(spaced("x"), "X");
}

// Accented letters and œ get their capitals. ß, ×, ÷, digits and punctuation are returned
// unchanged.
TEST(Typography, UpperCaseCoversFrenchLetters) {
    EXPECT_EQ(upperCase("développement cœur çà où ÿ"), "DÉVELOPPEMENT CŒUR ÇÀ OÙ Ÿ");
    EXPECT_EQ(upperCase("ß × ÷ 123 ?"), "ß × ÷ 123 ?");
    EXPECT_EQ(upperCase("ĺžł"), "ĹŽŁ");
}

}  // namespace typography_test
}  // namespace kalmeo
