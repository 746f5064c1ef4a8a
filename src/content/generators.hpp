#pragma once
// Questions made on the fly so that "code", "afrique" and "culture" never run dry:
// thirteen code snippets filled with random values and four forms of capital
// questions. Generated questions are never hard and leave no history.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/questions.hpp"

namespace kalmeo {

struct generator {
    std::string theme;
    std::function<Question()> make;
};

// The 17 rows: code templates 1 to 13, then African and world capitals (capital
// asked, country asked). Built once, read-only afterwards, safe from any thread.
const std::vector<generator>& generators();

// A code template's attempt: it succeeded when its choices came out four distinct.
struct snippetDraft {
    Question question;
    bool ok = false;
};
using codeTemplate = std::function<snippetDraft()>;

// Calls the template until it succeeds.
std::function<Question()> retry(codeTemplate t);

// Templates 1 to 13 drawing their own random values, in table order.
const std::vector<codeTemplate>& codeTemplates();

// The templates with their values given, so each case can be checked exactly.
namespace snippets {
snippetDraft plusAssign(int a, int b);                              // 1
snippetDraft stringPlus(int a, int b);                              // 2
snippetDraft stringMinus(int a, int b);                             // 3
snippetDraft arrayLength(const std::vector<int>& digits);           // 4
snippetDraft greater(int a, int b);                                 // 5
snippetDraft indexAt(int t0, int t1, int t2, int i);                // 6
snippetDraft floorDivision(int a, int b);                           // 7
snippetDraft remainder(int a, int b);                               // 8
snippetDraft repeat(const std::string& w, int k);                   // 9
snippetDraft length(const std::string& w);                          // 10
snippetDraft power(int a, int b);                                   // 11
snippetDraft lastItem(const std::vector<int>& values);              // 12
snippetDraft rangeLoop(int s, int e, bool shortForm);               // 13 (shortForm only counts when s is 0)
}  // namespace snippets

// A row of the capital lists.
struct country {
    std::string_view of;       // after "de", article contracted: "du Mali", "de l'Égypte"
    std::string_view name;     // with its article, capitalised: "Le Mali"
    std::string_view capital;
};

std::span<const country> africanCapitals();  // 41 rows
std::span<const country> worldCapitals();    // 40 rows

// Asks the capital of a random country of the list, or with countryAsked the
// country of a capital; four different countries among the choices.
std::function<Question()> capitalQuestion(std::span<const country> list, bool countryAsked, std::string theme);

// A uniformly chosen element of a non-empty list.
const std::string& pickOne(const std::vector<std::string>& list);

// The words whose length template 10 asks.
const std::vector<std::string>& lengthWords();

}  // namespace kalmeo
