/*
 * Builds quiz questions from random values. Each code template fills a JavaScript or Python
 * snippet and computes the right output and three plausible wrong ones. assemble keeps a draft
 * only when four distinct choices result. retry turns a template into a question maker that draws
 * again until a draft succeeds. capitalQuestion draws four distinct rows of a country table and
 * asks for a capital or a country, with the first drawn row as the answer. generators gathers the
 * thirteen retried templates and the four capital forms into one table, built on its first call.
 */
#include "content/generators.hpp"

#include <algorithm>
#include <array>
#include <numeric>

#include "base/json_text.hpp"
#include "base/random.hpp"

namespace kalmeo {

namespace {

const char* const jsText = "Qu'affiche ce code JavaScript\u00A0?";
const char* const pyText = "Qu'affiche ce code Python\u00A0?";
const char* const pyNumbersText = "Quels nombres affiche ce code Python\u00A0?";
// A wrong choice claiming that the snippet raises an error.
const char* const anError = "Une erreur";

std::string str(long long n) { return std::to_string(n); }

// {3, 7} gives "3, 7"; an empty vector gives an empty string.
std::string joined(const std::vector<int>& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out += ", ";
        out += str(values[i]);
    }
    return out;
}

// When to is below from the loop never runs and the result is empty, as in joinedRange(3, 2).
std::string joinedRange(int from, int to) {  // from ... to, both included
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return joined(v);
}

// Repeated multiplication: a b of 0, or a negative b, leaves the loop unrun and returns 1.
long long powerOf(long long a, int b) {
    long long r = 1;
    for (int i = 0; i < b; ++i) r *= a;
    return r;
}

// The right answer first, then each wrong candidate unless it repeats one
// already there; the template only counts when four distinct choices remain.
snippetDraft assemble(const char* text, std::string code, std::string right, std::vector<std::string> wrong,
                      std::string explain) {
    snippetDraft d;
    d.question.Theme = "code";
    d.question.Text = text;
    d.question.Code = std::move(code);
    d.question.Explain = std::move(explain);
    d.question.Choices.push_back(std::move(right));
    // Each candidate is compared with every choice so far, the right answer included, so a
    // candidate equal to the answer is dropped as well.
    for (auto& w : wrong)
        if (std::find(d.question.Choices.begin(), d.question.Choices.end(), w) == d.question.Choices.end())
            d.question.Choices.push_back(std::move(w));
    // Example: plusAssign(2, 2) gives the answer "4" and the wrong candidates "22", "2" and "2";
    // the second "2" is dropped, three choices remain and ok is false.
    d.ok = d.question.Choices.size() == 4;
    return d;
}

// The of form builds "Quelle est la capitale du Mali ?" and the explanation; name fills the
// choices when the country is asked.
const country africanRows[] = {
    {"du Mali", "Le Mali", "Bamako"},
    {"du Sénégal", "Le Sénégal", "Dakar"},
    {"du Niger", "Le Niger", "Niamey"},
    {"du Burkina Faso", "Le Burkina Faso", "Ouagadougou"},
    {"de la Côte d'Ivoire", "La Côte d'Ivoire", "Yamoussoukro"},
    {"de la Guinée", "La Guinée", "Conakry"},
    {"de la Mauritanie", "La Mauritanie", "Nouakchott"},
    {"de l'Algérie", "L'Algérie", "Alger"},
    {"du Maroc", "Le Maroc", "Rabat"},
    {"de la Tunisie", "La Tunisie", "Tunis"},
    {"de l'Égypte", "L'Égypte", "Le Caire"},
    {"du Ghana", "Le Ghana", "Accra"},
    {"du Nigeria", "Le Nigeria", "Abuja"},
    {"du Togo", "Le Togo", "Lomé"},
    {"du Cameroun", "Le Cameroun", "Yaoundé"},
    {"du Tchad", "Le Tchad", "N'Djaména"},
    {"du Gabon", "Le Gabon", "Libreville"},
    {"de la république du Congo", "La république du Congo", "Brazzaville"},
    {"de la RD Congo", "La RD Congo", "Kinshasa"},
    {"du Kenya", "Le Kenya", "Nairobi"},
    {"de l'Éthiopie", "L'Éthiopie", "Addis-Abeba"},
    {"de la Tanzanie", "La Tanzanie", "Dodoma"},
    {"du Rwanda", "Le Rwanda", "Kigali"},
    {"de l'Ouganda", "L'Ouganda", "Kampala"},
    {"de l'Angola", "L'Angola", "Luanda"},
    {"de la Gambie", "La Gambie", "Banjul"},
    {"de la Guinée-Bissau", "La Guinée-Bissau", "Bissau"},
    {"de la Sierra Leone", "La Sierra Leone", "Freetown"},
    {"du Liberia", "Le Liberia", "Monrovia"},
    {"du Cap-Vert", "Le Cap-Vert", "Praia"},
    {"de Madagascar", "Madagascar", "Antananarivo"},
    {"du Mozambique", "Le Mozambique", "Maputo"},
    {"de la Zambie", "La Zambie", "Lusaka"},
    {"du Zimbabwe", "Le Zimbabwe", "Harare"},
    {"de la Namibie", "La Namibie", "Windhoek"},
    {"du Botswana", "Le Botswana", "Gaborone"},
    {"du Soudan", "Le Soudan", "Khartoum"},
    {"de la Libye", "La Libye", "Tripoli"},
    {"de la Somalie", "La Somalie", "Mogadiscio"},
    {"de la Centrafrique", "La Centrafrique", "Bangui"},
    {"de l'Érythrée", "L'Érythrée", "Asmara"},
};

const country worldRows[] = {
    {"de la France", "La France", "Paris"},
    {"de l'Allemagne", "L'Allemagne", "Berlin"},
    {"de l'Italie", "L'Italie", "Rome"},
    {"de l'Espagne", "L'Espagne", "Madrid"},
    {"du Portugal", "Le Portugal", "Lisbonne"},
    {"de la Belgique", "La Belgique", "Bruxelles"},
    {"de la Suisse", "La Suisse", "Berne"},
    {"du Royaume-Uni", "Le Royaume-Uni", "Londres"},
    {"de l'Irlande", "L'Irlande", "Dublin"},
    {"de la Norvège", "La Norvège", "Oslo"},
    {"de la Suède", "La Suède", "Stockholm"},
    {"de la Finlande", "La Finlande", "Helsinki"},
    {"du Danemark", "Le Danemark", "Copenhague"},
    {"de la Pologne", "La Pologne", "Varsovie"},
    {"de la Grèce", "La Grèce", "Athènes"},
    {"de la Turquie", "La Turquie", "Ankara"},
    {"de la Russie", "La Russie", "Moscou"},
    {"de la Chine", "La Chine", "Pékin"},
    {"du Japon", "Le Japon", "Tokyo"},
    {"de la Corée du Sud", "La Corée du Sud", "Séoul"},
    {"de l'Inde", "L'Inde", "New Delhi"},
    {"du Pakistan", "Le Pakistan", "Islamabad"},
    {"de la Thaïlande", "La Thaïlande", "Bangkok"},
    {"du Viêt Nam", "Le Viêt Nam", "Hanoï"},
    {"de l'Australie", "L'Australie", "Canberra"},
    {"de la Nouvelle-Zélande", "La Nouvelle-Zélande", "Wellington"},
    {"du Canada", "Le Canada", "Ottawa"},
    {"des États-Unis", "Les États-Unis", "Washington"},
    {"du Mexique", "Le Mexique", "Mexico"},
    {"du Brésil", "Le Brésil", "Brasília"},
    {"de l'Argentine", "L'Argentine", "Buenos Aires"},
    {"du Chili", "Le Chili", "Santiago"},
    {"du Pérou", "Le Pérou", "Lima"},
    {"de la Colombie", "La Colombie", "Bogota"},
    {"de Cuba", "Cuba", "La Havane"},
    {"de l'Arabie saoudite", "L'Arabie saoudite", "Riyad"},
    {"de l'Iran", "L'Iran", "Téhéran"},
    {"du Liban", "Le Liban", "Beyrouth"},
    {"du Qatar", "Le Qatar", "Doha"},
    {"des Pays-Bas", "Les Pays-Bas", "Amsterdam"},
};

}  // namespace

namespace snippets {

// The wrong candidates are the concatenated digits and each operand alone: plusAssign(12, 5) asks
// for 17 against "125", "12" and "5".
snippetDraft plusAssign(int a, int b) {
    return assemble(jsText, "let x = " + str(a) + "\nx += " + str(b) + "\nconsole.log(x)", str(a + b),
                    {str(a) + str(b), str(a), str(b)},
                    "x += " + str(b) + " ajoute " + str(b) + " à x\u00A0: " + str(a) + " + " + str(b) + " = " +
                        str(a + b) + ".");
}

// JavaScript turns '3' + 4 into "34". With the digits 1 to 9 the lambda draws, the sum never
// equals the two-digit concatenation, so the four choices stay distinct.
snippetDraft stringPlus(int a, int b) {
    return assemble(jsText, "console.log('" + str(a) + "' + " + str(b) + ")", str(a) + str(b),
                    {str(a + b), "NaN", anError}, "Avec +, une chaîne l'emporte\u00A0: le nombre est collé au texte.");
}

// '20' - 7 converts the string and prints 13. A b of 0 would make a - b equal a + b; the lambda
// avoids this by drawing b from 1 to a - 1.
snippetDraft stringMinus(int a, int b) {
    return assemble(jsText, "console.log('" + str(a) + "' - " + str(b) + ")", str(a - b),
                    {str(a) + str(b), "NaN", str(a + b)},
                    "Le - ne sert qu'aux nombres\u00A0: '" + str(a) + "' devient " + str(a) + ".");
}

// The answer is the element count; n - 1, n + 1 and "undefined" can never equal it.
snippetDraft arrayLength(const std::vector<int>& digits) {
    int n = static_cast<int>(digits.size());
    return assemble(jsText, "console.log([" + joined(digits) + "].length)", str(n),
                    {str(n - 1), str(n + 1), "undefined"}, "length compte les éléments du tableau.");
}

// > is strict, so equal operands such as greater(7, 7) print false.
snippetDraft greater(int a, int b) {
    bool yes = a > b;
    return assemble(jsText, "console.log(" + str(a) + " > " + str(b) + ")", yes ? "true" : "false",
                    {yes ? "false" : "true", "undefined", "NaN"},
                    str(a) + " > " + str(b) + " est " + (yes ? "vrai" : "faux") + ".");
}

// i must be 0, 1 or 2, because it indexes both t and ordinals. The wrong numbers are the other two
// elements, reached by stepping i forward modulo 3. For t = [4, 15, 23] and i = 2 the answer is
// 23, against 4 and 15; equal elements would collide.
snippetDraft indexAt(int t0, int t1, int t2, int i) {
    static const char* const ordinals[] = {"premier", "deuxième", "troisième"};
    const int t[3] = {t0, t1, t2};
    return assemble(jsText,
                    "const t = [" + str(t0) + ", " + str(t1) + ", " + str(t2) + "]\nconsole.log(t[" + str(i) + "])",
                    str(t[i]), {str(t[(i + 1) % 3]), str(t[(i + 2) % 3]), "undefined"},
                    "Les indices commencent à 0\u00A0: t[" + str(i) + "] est le " + ordinals[i] + " élément.");
}

// Both operands are drawn positive, so C++ / and % agree with Python's // and %. 15 // 4 gives q 3
// and m 3: the remainder candidate repeats the answer, one choice is dropped and the draft fails.
snippetDraft floorDivision(int a, int b) {
    int q = a / b, m = a % b;
    snippetDraft d = assemble(pyText, "print(" + str(a) + " // " + str(b) + ")", str(q),
                              {shortestNumber(static_cast<double>(a) / b), str(q + 1), str(m)},
                              "// est la division entière\u00A0: elle garde la partie entière.");
    // An exact division would make the decimal candidate an integer: no question there.
    if (m == 0) d.ok = false;
    return d;
}

// 26 % 7 gives the answer 5 against 3, 2 and 6. 17 % 5 gives 2 against 3, 3 and 3, which collapse
// into one choice, so the draft fails.
snippetDraft remainder(int a, int b) {
    int q = a / b, m = a % b;
    return assemble(pyText, "print(" + str(a) + " % " + str(b) + ")", str(m), {str(q), str(b - m), str(m + 1)},
                    "% donne le reste\u00A0: " + str(a) + " = " + str(b) + " × " + str(q) + " + " + str(m) + ".");
}

// For "ha" and 3 the answer is "hahaha", against "ha3", an error and "ha ha ha". With k of 1 the
// spaced form equals the answer and the draft fails.
snippetDraft repeat(const std::string& w, int k) {
    std::string times, spaced;
    for (int i = 0; i < k; ++i) {
        times += w;
        if (i) spaced += ' ';
        spaced += w;
    }
    return assemble(pyText, "print(\"" + w + "\" * " + str(k) + ")", times, {w + str(k), anError, spaced},
                    "Multiplier une chaîne la répète.");
}

// n + 1, n - 1 and n + 2 differ from n and from each other, so the choices are always four.
snippetDraft length(const std::string& w) {
    int n = static_cast<int>(w.size());  // plain ASCII words: bytes are letters
    return assemble(pyText, "print(len(\"" + w + "\"))", str(n), {str(n + 1), str(n - 1), str(n + 2)},
                    "len compte les caractères de la chaîne.");
}

// 2 ** 2 fails because a * b and a + b are also 4; 3 ** 2 gives 9 against 6, 5 and 27.
snippetDraft power(int a, int b) {
    return assemble(pyText, "print(" + str(a) + " ** " + str(b) + ")", str(powerOf(a, b)),
                    {str(a * b), str(a + b), str(powerOf(a, b + 1))},
                    "** est la puissance\u00A0: " + str(a) + " multiplié " + str(b) + " fois par lui-même.");
}

// Reads the first and second-to-last values as well as the last, so values needs at least two
// elements, and only distinct values give four choices. [4, 8, 1] asks for 1 against 4, an error
// and 8.
snippetDraft lastItem(const std::vector<int>& values) {
    return assemble(pyText, "x = [" + joined(values) + "]\nprint(x[-1])", str(values.back()),
                    {str(values.front()), anError, str(values[values.size() - 2])},
                    "L'indice -1 désigne le dernier élément.");
}

// For s 2 and e 5 the answer is "2, 3, 4", against "3, 4, 5", "2, 3, 4, 5" and "3, 4"; with s 0
// and shortForm the code reads range(5).
snippetDraft rangeLoop(int s, int e, bool shortForm) {
    std::string range = s == 0 && shortForm ? "range(" + str(e) + ")" : "range(" + str(s) + ", " + str(e) + ")";
    return assemble(pyNumbersText, "for i in " + range + ":\n    print(i)", joinedRange(s, e - 1),
                    {joinedRange(s + 1, e), joinedRange(s, e), joinedRange(s + 1, e - 1)},
                    range + " compte de " + str(s) + " à " + str(e - 1) + "\u00A0: la borne de fin est exclue.");
}

}  // namespace snippets

const std::vector<std::string>& lengthWords() {
    // A function-local static: it is built on the first call, and template 10's lambda reads it
    // through pickOne.
    static const std::vector<std::string> words = {
        "Bamako",  "Python",   "clavier",  "Tombouctou", "souris",   "Djenne",     "code",     "Sahel",  "ordinateur",
        "Niger",   "Mopti",    "Kayes",    "Sikasso",    "Dakar",    "Afrique",    "logiciel", "fichier", "serveur",
        "internet", "algorithme", "variable", "fonction", "boucle", "tableau", "pause", "kora"};
    return words;
}

const std::string& pickOne(const std::vector<std::string>& list) { return list[randomIndex(list.size())]; }

const std::vector<codeTemplate>& codeTemplates() {
    using namespace snippets;
    static const std::vector<codeTemplate> list = {
        [] { return plusAssign(between(2, 20), between(2, 20)); },
        [] { return stringPlus(between(1, 9), between(1, 9)); },
        [] {
            // b stays between 1 and a - 1, so the difference is positive and a - b never equals a
            // + b.
            int a = between(5, 30);
            return stringMinus(a, between(1, a - 1));
        },
        [] {
            // Two to six digits from 1 to 9; repeated digits do not matter, since only the count
            // is asked.
            std::vector<int> digits(static_cast<std::size_t>(between(2, 6)));
            for (auto& d : digits) d = between(1, 9);
            return arrayLength(digits);
        },
        [] { return greater(between(1, 50), between(1, 50)); },
        [] {
            // Three disjoint ranges keep the elements distinct, as indexAt's wrong choices need;
            // the shuffle lets the smallest one sit at any index.
            std::vector<int> t = {between(1, 9), between(10, 19), between(20, 29)};
            shuffleInPlace(t);
            return indexAt(t[0], t[1], t[2], between(0, 2));
        },
        [] { return floorDivision(between(7, 60), between(2, 9)); },
        [] { return remainder(between(7, 60), between(2, 9)); },
        [] {
            static const std::vector<std::string> words = {"ha", "ok", "yo", "na", "bla", "tic"};
            const std::string& w = pickOne(words);
            // The repeat count starts at 2, so the spaced candidate never equals the answer.
            return repeat(w, between(2, 4));
        },
        [] { return length(pickOne(lengthWords())); },
        [] { return power(between(2, 5), between(2, 4)); },
        [] {
            // The first three to five values of a shuffled 1 to 9 are distinct and number at least
            // three, which lastItem needs for four choices.
            std::vector<int> perm(9);
            std::iota(perm.begin(), perm.end(), 1);
            shuffleInPlace(perm);
            perm.resize(static_cast<std::size_t>(between(3, 5)));
            return lastItem(perm);
        },
        [] {
            int s = between(0, 4);
            // e - s runs from 2 to 5, so even the shortest wrong range, s + 1 to e - 1, holds one
            // number and differs from the others.
            int e = s + between(2, 5);
            // The short form is chosen about half the time, and only when s is 0.
            bool shortForm = s == 0 && uniform01() < 0.5;
            return rangeLoop(s, e, shortForm);
        },
    };
    return list;
}

std::function<Question()> retry(codeTemplate t) {
    // Each call of the returned function draws fresh values through t until a draft is ok, then
    // moves its question out; a failed draw such as 2 ** 2 is simply followed by another.
    return [t = std::move(t)] {
        for (;;) {
            snippetDraft d = t();
            if (d.ok) return std::move(d.question);
        }
    };
}

std::span<const country> africanCapitals() { return africanRows; }
std::span<const country> worldCapitals() { return worldRows; }

std::function<Question()> capitalQuestion(std::span<const country> list, bool countryAsked, std::string theme) {
    return [list, countryAsked, theme = std::move(theme)] {
        // The first four rows of a random permutation: a partial Fisher-Yates draw.
        std::vector<std::size_t> order(list.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        // i + randomIndex(size - i) picks among the rows not yet taken: with 41 rows, step 0
        // chooses among all 41 and step 3 among the last 38. The i < size test stops a list
        // shorter than four from overrunning; such a list gives fewer choices.
        for (std::size_t i = 0; i < 4 && i < order.size(); ++i)
            std::swap(order[i], order[i + randomIndex(order.size() - i)]);
        // The first drawn row is the answer, and because the choices are pushed in draw order it
        // lands first, where Question keeps the right answer.
        const country& c0 = list[order[0]];
        Question q;
        q.Theme = theme;
        if (countryAsked)
            q.Text = std::string(c0.capital) + " est la capitale de quel pays\u00A0?";
        else
            q.Text = "Quelle est la capitale " + std::string(c0.of) + "\u00A0?";
        for (std::size_t i = 0; i < 4 && i < order.size(); ++i)
            q.Choices.emplace_back(countryAsked ? list[order[i]].name : list[order[i]].capital);
        q.Explain = std::string(c0.capital) + " est la capitale " + std::string(c0.of) + ".";
        return q;
    };
}

const std::vector<generator>& generators() {
    // Each row carries the theme its questions get: "code" for the retried templates, then
    // "afrique" and "culture", each asked capital-first and then country-first.
    static const std::vector<generator> table = [] {
        std::vector<generator> rows;
        for (const auto& t : codeTemplates()) rows.push_back({"code", retry(t)});
        rows.push_back({"afrique", capitalQuestion(africanCapitals(), false, "afrique")});
        rows.push_back({"afrique", capitalQuestion(africanCapitals(), true, "afrique")});
        rows.push_back({"culture", capitalQuestion(worldCapitals(), false, "culture")});
        rows.push_back({"culture", capitalQuestion(worldCapitals(), true, "culture")});
        return rows;
    }();
    return table;
}

}  // namespace kalmeo
