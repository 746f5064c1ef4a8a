/*
 * Checks the text helpers. UTF-8 round-trips through UTF-16, surrogate pairs included. Invalid or
 * overlong bytes become replacement characters. Trimming knows Unicode blanks, and upperFirst
 * raises only an ASCII first letter. Paths built from UTF-8 keep their accented names.
 */
#include <gtest/gtest.h>

#include "base/text.hpp"

namespace kalmeo {
namespace base_text_test {

TEST(Text, Utf16RoundTripIncludingSurrogates) {
    std::string s = "Côte d'Ivoire — 🌍 ok";
    std::u16string w = toUtf16(s);
    // Index 1 is ô because C takes one code unit, while the emoji further on takes two.
    EXPECT_EQ(w[1], u'ô');
    EXPECT_EQ(fromUtf16(w), s);
}

TEST(Text, InvalidBytesBecomeReplacementCharacters) {
    EXPECT_EQ(fromUtf16(toUtf16("a\xff" "b")), "a\uFFFD" "b");
    // An overlong encoding of "/" must not decode to "/".
    EXPECT_EQ(fromUtf16(toUtf16("\xC0\xAF")).find('/'), std::string::npos);
}

TEST(Text, TrimSpaceRemovesUnicodeBlanks) {
    struct row { const char* in; const char* out; };
    // The no-break space U+00A0 counts as a blank, and the space inside "a b" is kept.
    for (auto r : {row{"  bonjour  ", "bonjour"}, row{"\u00A0\tsalut\n", "salut"}, row{"   ", ""},
                   row{"a b", "a b"}, row{"é ", "é"}}) {
        EXPECT_EQ(trimSpace(r.in), r.out) << r.in;
    }
}

TEST(Text, UpperFirstRaisesAnAsciiFirstLetterOnly) {
    struct row { const char* in; const char* out; };
    // A digit or a non-ASCII first letter such as é is left as it is.
    for (auto r : {row{"prochaine pause dans 5 min", "Prochaine pause dans 5 min"}, row{"", ""},
                   row{"Pause en cours", "Pause en cours"}, row{"3 min", "3 min"}, row{"été", "été"}}) {
        EXPECT_EQ(upperFirst(r.in), r.out) << r.in;
    }
}

TEST(Text, PathsKeepAccentedNames) {
    auto p = pathFromUtf8("Données/Amélie");
    EXPECT_EQ(pathToUtf8(p), "Données/Amélie");
    EXPECT_EQ(pathToUtf8(p.filename()), "Amélie");
}

}  // namespace base_text_test
}  // namespace kalmeo
