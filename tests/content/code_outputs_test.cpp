// A question that asks what a snippet prints has that program's real output as
// its right choice, byte for byte ("Une erreur" when the program stops on an
// error), and no wrong choice that is the output too.
//
// The outputs below come from real runs on Debian 12, each snippet alone in a
// file: JavaScript with `node s.js` (Node.js 20), Python with `python3 s.py`
// (3.11), shell with `sh s.sh` (dash), SQL with `sqlite3 :memory: < s.sql`
// (3.40), C with gcc 12 (`gcc -std=c11 -Wall`) after wrapping the lines in
// `#include <stdio.h>` and `int main(void) { ... return 0; }`. Standard output
// is kept whole, less its one final line feed; a run that wrote to standard
// error or ended with a non-zero status is an error. A new or changed snippet
// needs its row, found the same way.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "content/content_tables.hpp"
#include "content/generators.hpp"
#include "content/questions.hpp"

namespace kalmeo {
namespace code_outputs_test {

constexpr std::string_view ranWithError = "\x01erreur";

const std::map<std::string, std::string_view>& realOutputs() {
    static const std::map<std::string, std::string_view> table = {
        // The bank's snippets.
        {"const nom = \"Awa\"\nconsole.log(`Bonjour ${nom} !`)", "Bonjour Awa !"},
        {"const ville = \"Dakar\"\nconsole.log(ville.toUpperCase())", "DAKAR"},
        {"const t = [3, 1, 2]\nt.push(5)\nconsole.log(t.join(\"-\"))", "3-1-2-5"},
        {"let n = 0\nwhile (n < 5) {\n  n += 2\n}\nconsole.log(n)", "6"},
        {"console.log(10 === \"10\")", "false"},
        {"console.log(Math.max(4, 9, 2))", "9"},
        {"const p = { nom: \"Moussa\", age: 30 }\nconsole.log(p.age)", "30"},
        {"console.log(\"banane\".indexOf(\"n\"))", "2"},
        {"const t = []\nfor (let i = 0; i < 3; i++) {\n  t.push(i * 2)\n}\nconsole.log(t.join(\", \"))", "0, 2, 4"},
        {"noms = [\"Awa\", \"Binta\", \"Coumba\"]\nprint(noms[1])", "Binta"},
        {"x = 7\nif x > 5:\n    print(\"grand\")\nelse:\n    print(\"petit\")", "grand"},
        {"print(7 / 2)", "3.5"},
        {"total = 0\nfor n in [1, 2, 3, 4]:\n    total += n\nprint(total)", "10"},
        {"mots = \"le chat dort\".split()\nprint(len(mots))", "3"},
        {"age = {\"Awa\": 25, \"Ali\": 31}\nprint(age[\"Ali\"])", "31"},
        {"print(\"Kalmeo\"[1:4])", "alm"},
        {"print(int(\"12\") + 3)", "15"},
        {"for (int i = 1; i <= 3; i++) {\n  printf(\"[%d]\", i * i);\n}", "[1][4][9]"},
        {"console.log(typeof null)", "object"},
        {"console.log(0.1 + 0.2 === 0.3)", "false"},
        {"console.log([5, 25, 100].sort().join(\" \"))", "100 25 5"},
        {"const f = []\nfor (var i = 0; i < 3; i++) {\n  f.push(() => i)\n}\nconsole.log(f.map((g) => g()).join(\", \"))",
         "3, 3, 3"},
        {"const f = []\nfor (let i = 0; i < 3; i++) {\n  f.push(() => i)\n}\nconsole.log(f.map((g) => g()).join(\", \"))",
         "0, 1, 2"},
        {"console.log(x)\nvar x = 5", "undefined"},
        {"console.log(y)\nlet y = 5", ranWithError},  // ReferenceError
        {"const a = { n: 1 }\nconst b = a\nb.n = 2\nconsole.log(a.n)", "2"},
        {"console.log(NaN === NaN)", "false"},
        {"function compteur() {\n  let n = 0\n  return () => ++n\n}\nconst c = compteur()\nc(); c(); console.log(c())",
         "3"},
        {"console.log(parseInt(\"08h30\"))", "8"},
        {"console.log(1 < 2 < 3, 3 > 2 > 1)", "true false"},
        {"console.log(0 || \"vide\", 0 ?? \"vide\")", "vide 0"},
        {"console.log(2 + 3 + \"4\", \"4\" + 2 + 3)", "54 423"},
        {"console.log(Math.round(2.5), Math.round(-2.5))", "3 -2"},
        {"def ajoute(x, t=[]):\n    t.append(x)\n    return t\najoute(1)\nprint(ajoute(2))", "[1, 2]"},
        {"a = [[0] * 2] * 2\na[0][0] = 1\nprint(a)", "[[1, 0], [1, 0]]"},
        {"print(0.1 + 0.2)", "0.30000000000000004"},
        {"print(round(2.5), round(3.5))", "2 4"},
        {"x = -7\nprint(x // 2)", "-4"},
        {"x = 10\ndef f():\n    x = 5\nf()\nprint(x)", "10"},
        {"t = (1, 2, 3)\nt[0] = 9\nprint(t)", ranWithError},  // TypeError
        {"print(bool(\"False\"))", "True"},
        {"a = [3, 1, 2]\nb = a.sort()\nprint(b)", "None"},
        {"f = [lambda: i for i in range(3)]\nprint(f[0]())", "2"},
        {"print(\"10\" > \"9\")", "False"},
        {"x = [1, 2, 3]\nfor v in x:\n    v *= 2\nprint(x)", "[1, 2, 3]"},
        {"x=5\necho '$x' \"$x\"", "$x 5"},
        {"CREATE TABLE t (v INTEGER);\nINSERT INTO t VALUES (10), (NULL), (20);\nSELECT COUNT(v) FROM t;", "2"},
        {"int a = 7, b = 2;\nfloat r = a / b;\nprintf(\"%.1f\", r);", "3.0"},
        {"char s[] = \"Mali\";\nprintf(\"%zu\", sizeof s);", "5"},
        // Generated snippets, with the values of the cases below.
        {"let x = 7\nx += 5\nconsole.log(x)", "12"},
        {"console.log('3' + 4)", "34"},
        {"console.log('9' - 4)", "5"},
        {"console.log([4, 7, 1].length)", "3"},
        {"console.log(12 > 30)", "false"},
        {"const t = [25, 3, 14]\nconsole.log(t[1])", "3"},
        {"print(17 // 5)", "3"},
        {"print(17 % 6)", "5"},
        {"print(\"ha\" * 3)", "hahaha"},
        {"print(len(\"Tombouctou\"))", "10"},
        {"print(3 ** 4)", "81"},
        {"x = [8, 2, 5]\nprint(x[-1])", "5"},
        {"for i in range(2, 5):\n    print(i)", "2\n3\n4"},
        {"for i in range(3):\n    print(i)", "0\n1\n2"},
    };
    return table;
}

bool asksWhatItPrints(const Question& q) { return q.Text.starts_with("Qu'affiche"); }

// "Quels nombres affiche ce code" asks for the numbers printed one per line,
// which the choices list on one line.
bool asksForTheNumbers(const Question& q) { return q.Text.starts_with("Quels nombres affiche"); }

std::string expectedChoice(const Question& q, std::string_view output) {
    if (output == ranWithError) return "Une erreur";
    std::string out(output);
    if (asksForTheNumbers(q))
        for (std::size_t at = out.find('\n'); at != std::string::npos; at = out.find('\n', at))
            out.replace(at, 1, ", ");
    return out;
}

void expectRealOutput(const Question& q) {
    SCOPED_TRACE(q.Code);
    const auto row = realOutputs().find(q.Code);
    ASSERT_NE(row, realOutputs().end()) << "pas de sortie relevée pour ce code : lance-le et ajoute-la";
    const std::string right = expectedChoice(q, row->second);
    ASSERT_FALSE(q.Choices.empty());
    EXPECT_EQ(q.Choices[0], right);
    for (std::size_t i = 1; i < q.Choices.size(); ++i) EXPECT_NE(q.Choices[i], right) << "choix " << i;
    // Program output never holds the no-break spaces of French typography.
    for (const auto& c : q.Choices) EXPECT_EQ(c.find("\u00A0"), std::string::npos) << c;
}

TEST(CodeOutputs, EachBankSnippetsRightChoiceIsWhatItPrints) {
    auto ready = contentReady();
    ASSERT_TRUE(ready) << ready.message();
    std::set<std::string> checked;
    for (const auto& q : bank()) {
        if (q.Code.empty() || !asksWhatItPrints(q)) continue;
        expectRealOutput(q);
        checked.insert(q.Code);
    }
    // Dropping the typography pass or a snippet from the check would go unseen otherwise.
    EXPECT_EQ(checked.size(), 49u);
}

TEST(CodeOutputs, GeneratedSnippetsRightChoiceIsWhatItPrints) {
    using namespace snippets;
    for (const auto& d : std::vector<snippetDraft>{
             plusAssign(7, 5), stringPlus(3, 4), stringMinus(9, 4), arrayLength({4, 7, 1}), greater(12, 30),
             indexAt(25, 3, 14, 1), floorDivision(17, 5), remainder(17, 6), repeat("ha", 3), length("Tombouctou"),
             power(3, 4), lastItem({8, 2, 5}), rangeLoop(2, 5, false), rangeLoop(0, 3, true)}) {
        ASSERT_TRUE(d.ok) << d.question.Code;
        ASSERT_TRUE(asksWhatItPrints(d.question) || asksForTheNumbers(d.question)) << d.question.Text;
        expectRealOutput(d.question);
    }
}

TEST(CodeOutputs, AnErrorAndSeveralLinesReadAsTheChoicesWriteThem) {
    Question error;
    error.Text = "Qu'affiche ce code Python\u00A0?";
    EXPECT_EQ(expectedChoice(error, ranWithError), "Une erreur");
    EXPECT_EQ(expectedChoice(error, "0\n1"), "0\n1");  // a printed line feed stays one
    Question numbers;
    numbers.Text = "Quels nombres affiche ce code Python\u00A0?";
    EXPECT_EQ(expectedChoice(numbers, "2\n3\n4"), "2, 3, 4");
}

}  // namespace code_outputs_test
}  // namespace kalmeo
