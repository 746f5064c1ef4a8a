/*
 * Tests the generator table of 17 entries: 13 code templates followed by four capital question
 * makers. Each code template is drawn many times. The snippet is parsed with its own regex, and
 * its output is recomputed without the templates, then compared with Choices[0], which is always
 * the right answer. Drafts with fixed values pin exact choices and explanations, and show the ok
 * flag that retry uses to reject drafts whose distractors collide. The capital tables are checked
 * for fixed entries and unique names, which the capital question test relies on to map each choice
 * back to one row.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "content/generators.hpp"

namespace kalmeo {
namespace generators_test {

// This is the number of draws per random template, enough to reach most values of each range.
constexpr int draws = 400;

// Collects every run of digits in order, ignoring signs and separators, so "4, 4, 1" gives {4, 4,
// 1}.
std::vector<int> numbersIn(const std::string& list) {
    std::vector<int> out;
    std::regex number(R"(\d+)");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), number); it != std::sregex_iterator(); ++it)
        out.push_back(std::stoi(it->str()));
    return out;
}

// Builds the expected output of a range loop: joinNumbers(2, 3) gives "2, 3", and from > to gives
// "".
std::string joinNumbers(int from, int to) {
    std::string out;
    for (int i = from; i <= to; ++i) out += (i == from ? "" : ", ") + std::to_string(i);
    return out;
}

// Computes an integer power by repeated multiplication, which avoids floating output such as
// "9.0". pow(3, 2) is 9, and b ≤ 0 gives 1.
long long pow(long long a, long long b) {
    long long r = 1;
    while (b-- > 0) r *= a;
    return r;
}

// Reads a snippet and works out, independently of the templates, what it prints.
struct snippetCase {
    // The exact question text that the template must produce.
    const char* text;
    // Must match the whole snippet, so any extra line fails the match.
    std::regex pattern;
    // Recomputes the printed output from the captured values.
    std::function<std::string(const std::smatch&)> prints;
};

// The order must follow generators() indices 0 to 12, because each case is paired by position with
// the generator at the same index.
std::vector<snippetCase> snippetCases() {
    // Parses capture i as a long long, so products and powers do not overflow an int.
    auto n = [](const std::smatch& m, int i) { return std::stoll(m[i].str()); };
    // A no-break space precedes the question mark, following French typography.
    const char* js = "Qu'affiche ce code JavaScript\u00A0?";
    const char* py = "Qu'affiche ce code Python\u00A0?";
    return {
        {js, std::regex(R"(let x = (\d+)\nx \+= (\d+)\nconsole\.log\(x\))"),
         [=](const std::smatch& m) { return std::to_string(n(m, 1) + n(m, 2)); }},
        // A string plus a number glues the digits.
        {js, std::regex(R"(console\.log\('(\d+)' \+ (\d+)\))"),
         [](const std::smatch& m) { return m[1].str() + m[2].str(); }},
        // Minus converts the string to a number.
        {js, std::regex(R"(console\.log\('(\d+)' - (\d+)\))"),
         [=](const std::smatch& m) { return std::to_string(n(m, 1) - n(m, 2)); }},
        {js, std::regex(R"(console\.log\(\[([\d, ]+)\]\.length\))"),
         [](const std::smatch& m) { return std::to_string(numbersIn(m[1].str()).size()); }},
        {js, std::regex(R"(console\.log\((\d+) > (\d+)\))"),
         [=](const std::smatch& m) { return std::string(n(m, 1) > n(m, 2) ? "true" : "false"); }},
        {js, std::regex(R"(const t = \[(\d+), (\d+), (\d+)\]\nconsole\.log\(t\[(\d)\]\))"),
         [=](const std::smatch& m) { return m[1 + n(m, 4)].str(); }},
        {py, std::regex(R"(print\((\d+) // (\d+)\))"),
         [=](const std::smatch& m) { return std::to_string(n(m, 1) / n(m, 2)); }},
        {py, std::regex(R"(print\((\d+) % (\d+)\))"),
         [=](const std::smatch& m) { return std::to_string(n(m, 1) % n(m, 2)); }},
        {py, std::regex(R"re(print\("([a-z]+)" \* (\d+)\))re"),
         [=](const std::smatch& m) {
             // Python's string * n repeats the string, so "ha" and 3 give "hahaha".
             std::string s;
             // n(m, 2) is reparsed on each pass, which is harmless for the small counts drawn.
             for (long long i = 0; i < n(m, 2); ++i) s += m[1].str();
             return s;
         }},
        {py, std::regex(R"re(print\(len\("([A-Za-z]+)"\)\))re"),
         [](const std::smatch& m) { return std::to_string(m[1].str().size()); }},
        {py, std::regex(R"(print\((\d+) \*\* (\d+)\))"),
         [=](const std::smatch& m) { return std::to_string(pow(n(m, 1), n(m, 2))); }},
        {py, std::regex(R"(x = \[([\d, ]+)\]\nprint\(x\[-1\]\))"),
         [](const std::smatch& m) { return std::to_string(numbersIn(m[1].str()).back()); }},
        {"Quels nombres affiche ce code Python\u00A0?",
         std::regex(R"(for i in range\((\d+)(?:, (\d+))?\):\n    print\(i\))"),
         [=](const std::smatch& m) {
             // When only one argument is captured, range(e) starts at 0. For example, range(2, 4)
             // gives s = 2 and e = 4, and joinNumbers(2, 3) yields "2, 3" because the end is
             // excluded.
             long long s = m[2].matched ? n(m, 1) : 0, e = m[2].matched ? n(m, 2) : n(m, 1);
             return joinNumbers(static_cast<int>(s), static_cast<int>(e - 1));
         }},
    };
}

TEST(Generators, TableRowsAndThemes) {
    const auto& g = generators();
    // Indices 0 to 12 are the code templates, 13 and 14 are African capitals, and 15 and 16 are
    // world capitals.
    ASSERT_EQ(g.size(), 17u);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(g[i].theme, "code") << i;
    EXPECT_EQ(g[13].theme, "afrique");
    EXPECT_EQ(g[14].theme, "afrique");
    EXPECT_EQ(g[15].theme, "culture");
    EXPECT_EQ(g[16].theme, "culture");
}

// Every draw must parse, put the recomputed output first, and offer exactly four distinct choices.
TEST(Generators, EachCodeTemplatePrintsItsRightAnswer) {
    auto cases = snippetCases();
    ASSERT_EQ(cases.size(), 13u);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Template numbers in the trace start at 1, one more than the index.
        SCOPED_TRACE("template " + std::to_string(i + 1));
        for (int k = 0; k < draws; ++k) {
            Question q = generators()[i].make();
            std::smatch m;
            ASSERT_TRUE(std::regex_match(q.Code, m, cases[i].pattern)) << q.Code;
            // The first choice is the right one.
            EXPECT_EQ(q.Choices.at(0), cases[i].prints(m)) << q.Code;
            EXPECT_EQ(q.Text, cases[i].text);
            EXPECT_EQ(q.Theme, "code");
            EXPECT_FALSE(q.Explain.empty());
            ASSERT_EQ(q.Choices.size(), 4u) << q.Code;
            // Four distinct strings rule out a distractor that equals the answer or another
            // distractor.
            EXPECT_EQ(std::set<std::string>(q.Choices.begin(), q.Choices.end()).size(), 4u) << q.Code;
            // Generated questions are never expected to count as hard.
            EXPECT_FALSE(q.hard());
        }
    }
}

TEST(Generators, ValueRangesOfTheTemplates) {
    for (int k = 0; k < draws; ++k) {
        // Template 3 never goes below zero.
        std::smatch m;
        // Index 2 is template 3 (string minus number). a lies in 5..30 and b in 1..a−1, so the
        // result is at least 1.
        std::string code = generators()[2].make().Code;
        ASSERT_TRUE(std::regex_search(code, m, std::regex(R"('(\d+)' - (\d+))")));
        int a = std::stoi(m[1]), b = std::stoi(m[2]);
        EXPECT_GE(a, 5);
        EXPECT_LE(a, 30);
        EXPECT_GE(b, 1);
        EXPECT_LT(b, a);

        // Template 6 holds one value of each band and always offers "undefined".
        Question q = generators()[5].make();
        // Only the first line holds the array. The index on the next line would otherwise be
        // counted as a fourth number.
        std::vector<int> t = numbersIn(q.Code.substr(0, q.Code.find('\n')));
        ASSERT_EQ(t.size(), 3u);
        std::vector<int> sorted = t;
        std::sort(sorted.begin(), sorted.end());
        // After sorting, there must be one value in each of the bands 1–9, 10–19 and 20–29.
        EXPECT_TRUE(sorted[0] >= 1 && sorted[0] <= 9 && sorted[1] >= 10 && sorted[1] <= 19 && sorted[2] >= 20 &&
                    sorted[2] <= 29)
            << q.Code;
        EXPECT_EQ(q.Choices.back(), "undefined");

        // Template 12 shows distinct values from 1 to 9.
        std::string list = generators()[11].make().Code;
        // The list has between three and five values, with no duplicates, so the length question
        // never hinges on repeats.
        std::vector<int> v = numbersIn(list.substr(0, list.find('\n')));
        EXPECT_GE(v.size(), 3u);
        EXPECT_LE(v.size(), 5u);
        EXPECT_EQ(std::set<int>(v.begin(), v.end()).size(), v.size());
    }
}

// Fixed inputs pin exact output. When distractors collide, duplicates are dropped, fewer than four
// choices remain, and ok is false. For example, plusAssign(6, 6) keeps only "12", "66" and "6".
TEST(Generators, TemplatesWithGivenValues) {
    using namespace snippets;
    struct row {
        // The draft built from fixed values.
        snippetDraft d;
        // The expected ok flag, true only when four distinct choices remain.
        bool ok;
        // The expected choices in order, right answer first.
        std::vector<std::string> choices;
        std::string explain;
    };
    const row rows[] = {
        {plusAssign(7, 5), true, {"12", "75", "7", "5"}, "x += 5 ajoute 5 à x\u00A0: 7 + 5 = 12."},
        {plusAssign(6, 6), false, {"12", "66", "6"}, "x += 6 ajoute 6 à x\u00A0: 6 + 6 = 12."},
        {stringPlus(3, 4), true, {"34", "7", "NaN", "Une erreur"},
         "Avec +, une chaîne l'emporte\u00A0: le nombre est collé au texte."},
        {stringMinus(12, 5), true, {"7", "125", "NaN", "17"}, "Le - ne sert qu'aux nombres\u00A0: '12' devient 12."},
        {arrayLength({4, 4, 1}), true, {"3", "2", "4", "undefined"}, "length compte les éléments du tableau."},
        {greater(9, 9), true, {"false", "true", "undefined", "NaN"}, "9 > 9 est faux."},
        {greater(10, 3), true, {"true", "false", "undefined", "NaN"}, "10 > 3 est vrai."},
        {indexAt(25, 3, 14, 2), true, {"14", "25", "3", "undefined"},
         "Les indices commencent à 0\u00A0: t[2] est le troisième élément."},
        {floorDivision(7, 2), true, {"3", "3.5", "4", "1"}, "// est la division entière\u00A0: elle garde la partie entière."},
        {floorDivision(10, 3), true, {"3", "3.3333333333333335", "4", "1"},
         "// est la division entière\u00A0: elle garde la partie entière."},
        {floorDivision(12, 4), false, {"3", "4", "0"}, "// est la division entière\u00A0: elle garde la partie entière."},
        {remainder(29, 6), true, {"5", "4", "1", "6"}, "% donne le reste\u00A0: 29 = 6 × 4 + 5."},
        // The quotient, b - m and m + 1 all give 3.
        {remainder(17, 5), false, {"2", "3"}, "% donne le reste\u00A0: 17 = 5 × 3 + 2."},
        {remainder(9, 3), false, {"0", "3", "1"}, "% donne le reste\u00A0: 9 = 3 × 3 + 0."},
        {repeat("ha", 3), true, {"hahaha", "ha3", "Une erreur", "ha ha ha"}, "Multiplier une chaîne la répète."},
        {length("Tombouctou"), true, {"10", "11", "9", "12"}, "len compte les caractères de la chaîne."},
        {power(3, 2), true, {"9", "6", "5", "27"}, "** est la puissance\u00A0: 3 multiplié 2 fois par lui-même."},
        {power(2, 2), false, {"4", "8"}, "** est la puissance\u00A0: 2 multiplié 2 fois par lui-même."},
        {lastItem({8, 2, 5}), true, {"5", "8", "Une erreur", "2"}, "L'indice -1 désigne le dernier élément."},
        {rangeLoop(0, 3, true), true, {"0, 1, 2", "1, 2, 3", "0, 1, 2, 3", "1, 2"},
         "range(3) compte de 0 à 2\u00A0: la borne de fin est exclue."},
        {rangeLoop(0, 3, false), true, {"0, 1, 2", "1, 2, 3", "0, 1, 2, 3", "1, 2"},
         "range(0, 3) compte de 0 à 2\u00A0: la borne de fin est exclue."},
        {rangeLoop(2, 4, true), true, {"2, 3", "3, 4", "2, 3, 4", "3"},
         "range(2, 4) compte de 2 à 3\u00A0: la borne de fin est exclue."},
    };
    // Tracing the snippet code identifies which row failed.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.d.question.Code);
        EXPECT_EQ(r.d.ok, r.ok);
        EXPECT_EQ(r.d.question.Choices, r.choices);
        EXPECT_EQ(r.d.question.Explain, r.explain);
    }
    // A true third argument selects the short range(n) form, which only applies when the start is
    // 0.
    EXPECT_EQ(rangeLoop(0, 3, true).question.Code, "for i in range(3):\n    print(i)");
    EXPECT_EQ(repeat("ha", 3).question.Code, "print(\"ha\" * 3)");
    EXPECT_EQ(remainder(9, 3).question.Code, "print(9 % 3)");
}

// remainder(9, 3) has ok false, so retry rejects the first three drafts and returns the fourth,
// from remainder(17, 6).
TEST(Generators, RetryDrawsAgainUntilTheTemplateSucceeds) {
    int calls = 0;
    auto make = retry([&calls] {
        ++calls;
        return calls < 4 ? snippets::remainder(9, 3) : snippets::remainder(17, 6);
    });
    Question q = make();
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(q.Code, "print(17 % 6)");
    // For 17 % 6 the choices are the remainder 5, the quotient 2, then 1 and 6.
    EXPECT_EQ(q.Choices, (std::vector<std::string>{"5", "2", "1", "6"}));
}

// Template 13 (index 12) must produce both the range(0, n) and range(n) forms. The loop stops as
// soon as both are seen, or after 2000 draws.
TEST(Generators, RangeTemplateUsesBothFormsFromZero) {
    std::set<std::string> forms;
    for (int k = 0; k < 2000 && forms.size() < 2; ++k) {
        std::string code = generators()[12].make().Code;
        if (code.starts_with("for i in range(0, ")) forms.insert("long");
        // The short form is range followed by a single number, with no comma.
        if (std::regex_search(code, std::regex(R"(range\(\d+\))"))) forms.insert("short");
    }
    EXPECT_EQ(forms.size(), 2u);
}

// Even indices 13 and 15 ask for a capital, and 14 and 16 ask for a country. Each of the four
// choices must resolve to a different row, and the text and explanation are rebuilt from the row
// of the first choice.
TEST(Generators, CapitalQuestionsAskFourDifferentCountries) {
    ASSERT_EQ(africanCapitals().size(), 41u);
    ASSERT_EQ(worldCapitals().size(), 40u);
    struct row {
        int index;
        std::span<const country> list;
        bool countryAsked;
        const char* theme;
    };
    for (const row& r : {row{13, africanCapitals(), false, "afrique"}, row{14, africanCapitals(), true, "afrique"},
                         row{15, worldCapitals(), false, "culture"}, row{16, worldCapitals(), true, "culture"}}) {
        std::set<std::string> asked;
        for (int k = 0; k < draws; ++k) {
            Question q = generators()[r.index].make();
            EXPECT_EQ(q.Theme, r.theme);
            // Capital questions carry no snippet.
            EXPECT_TRUE(q.Code.empty());
            ASSERT_EQ(q.Choices.size(), 4u);
            // Row addresses count distinct countries, even if two choices had equal text.
            std::set<const country*> rows;
            for (const auto& choice : q.Choices)
                for (const auto& c : r.list)
                    if ((r.countryAsked ? c.name : c.capital) == choice) rows.insert(&c);
            EXPECT_EQ(rows.size(), 4u) << q.Text;
            const country* right = nullptr;
            for (const auto& c : r.list)
                if ((r.countryAsked ? c.name : c.capital) == q.Choices[0]) right = &c;
            ASSERT_NE(right, nullptr);
            std::string expected = r.countryAsked
                                       ? std::string(right->capital) + " est la capitale de quel pays\u00A0?"
                                       : "Quelle est la capitale " + std::string(right->of) + "\u00A0?";
            EXPECT_EQ(q.Text, expected);
            EXPECT_EQ(q.Explain, std::string(right->capital) + " est la capitale " + std::string(right->of) + ".");
            asked.insert(q.Choices[0]);
        }
        // More than 20 distinct answers in 400 draws shows that the country is picked at random
        // and not fixed.
        EXPECT_GT(asked.size(), 20u);  // the asked country varies
    }
}

// Spot checks at fixed indices, including the first and last rows, pin each list's order and the
// French article forms.
TEST(Generators, CapitalListsKeepTheirForms) {
    struct row {
        std::span<const country> list;
        std::size_t i;
        const char* of;
        const char* name;
        const char* capital;
    };
    for (const row& r : {row{africanCapitals(), 0, "du Mali", "Le Mali", "Bamako"},
                         row{africanCapitals(), 10, "de l'Égypte", "L'Égypte", "Le Caire"},
                         row{africanCapitals(), 30, "de Madagascar", "Madagascar", "Antananarivo"},
                         row{africanCapitals(), 40, "de l'Érythrée", "L'Érythrée", "Asmara"},
                         row{worldCapitals(), 0, "de la France", "La France", "Paris"},
                         row{worldCapitals(), 27, "des États-Unis", "Les États-Unis", "Washington"},
                         row{worldCapitals(), 29, "du Brésil", "Le Brésil", "Brasília"},
                         row{worldCapitals(), 39, "des Pays-Bas", "Les Pays-Bas", "Amsterdam"}}) {
        EXPECT_EQ(r.list[r.i].of, r.of);
        EXPECT_EQ(r.list[r.i].name, r.name);
        EXPECT_EQ(r.list[r.i].capital, r.capital);
    }
    // Unique capitals and names let every choice map back to exactly one row.
    for (auto list : {africanCapitals(), worldCapitals()}) {
        std::set<std::string_view> capitals, names;
        for (const auto& c : list) {
            capitals.insert(c.capital);
            names.insert(c.name);
        }
        EXPECT_EQ(capitals.size(), list.size());
        EXPECT_EQ(names.size(), list.size());
    }
}

// Words are letters only, so the len template's [A-Za-z]+ pattern matches, and the character count
// equals the byte count.
TEST(Generators, LengthWordsArePlainLetters) {
    ASSERT_EQ(lengthWords().size(), 26u);
    for (const auto& w : lengthWords()) EXPECT_TRUE(std::regex_match(w, std::regex("[A-Za-z]+"))) << w;
    EXPECT_EQ(lengthWords().front(), "Bamako");
    EXPECT_EQ(lengthWords().back(), "kora");
}

}  // namespace generators_test
}  // namespace kalmeo
