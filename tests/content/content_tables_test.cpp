/*
 * Tests the content pipeline in its two stages: parseContentFiles turns a map of file paths to
 * JSON texts into contentSources, and assembleContent turns those sources into the finished tables
 * (bank, country packs, hard keys, cards, pictures and jobs). Either stage reports failure as a
 * falsy result, and the tests compare its message() word for word. Each stage gets a small valid
 * input, and each error case spoils it in exactly one way, so the message can only come from that
 * change. The BuiltinContent tests then pin the counts of the shipped content through the
 * accessors, after the fixture has asserted contentReady().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "content/cards.hpp"
#include "content/content_fixtures.hpp"
#include "content/content_tables.hpp"
#include "content/ids.hpp"

namespace kalmeo {
namespace content_tables_test {

// Every row gets the same two choices and explanation. A picture is attached only when pic is
// non-empty, with caption "Légende " + pic, so rows built without one keep a default picture with
// an empty name.
questionRow row(std::string theme, std::string text, std::string code = "", std::string pic = "") {
    questionRow r;
    r.question = {std::move(theme), std::move(text), {"oui", "non"}, "Parce que.", std::move(code)};
    if (!pic.empty()) r.pic = {pic, "Légende " + pic};
    return r;
}

// Keeps only the texts, in list order, so whole lists can be compared in one assertion.
std::vector<std::string> textsOf(const std::vector<Question>& qs) {
    std::vector<std::string> out;
    for (const auto& q : qs) out.push_back(q.Text);
    return out;
}

// A small content set that exercises every step of the assembly.
contentSources smallSources() {
    // toMali names a hard row (M2) before a base row (M1), the reverse of their source order, so
    // the test can tell that moved questions follow the move list. I1 is the only computing
    // question and is named by toDigital. Only the SN pack has a picture, and only the compta job
    // has questions.
    contentSources s;
    s.base = {row("culture", "A", "", "a"), row("afrique", "M1", "", "m1"), row("informatique", "I1")};
    s.more = {row("culture", "B")};
    s.hard = {row("afrique", "M2"), row("code", "H", "print(1)")};
    s.toMali = {"M2", "M1"};
    s.toDigital = {"I1"};
    s.digitalAdditions = {row("numerique", "N", "", "n")};
    s.cards = {{"proverbes", "Un proverbe.", "Proverbe français"}};
    s.discoveries = {{"Un fait.", "Nature", {"girafe", "Une girafe"}}};
    s.extraPictures = {{"Quelle est la capitale du Mali ?", {"bamako", "Bamako"}}};
    s.packs = {{"ML", {row("pays", "O1")}, {{"proverbes", "Un proverbe bambara.", "Proverbe bambara"}}},
               {"SN", {row("pays", "S1", "", "s1"), row("pays", "S2")}, {}}};
    s.jobs = {{"compta", {row("metier", "J1")}}};
    return s;
}

TEST(ContentAssembly, PutsTheListsTogetherInTheirFixedOrder) {
    auto t = assembleContent(smallSources());
    ASSERT_TRUE(t) << t.message();

    // The bank is base, more, hard, then digital additions: M1 and M2 leave for the Mali pack,
    // while I1 stays where it was with its theme changed.
    EXPECT_EQ(textsOf(t->bank), (std::vector<std::string>{"A", "I1", "B", "H", "N"}));
    EXPECT_EQ(t->bank[1].Theme, "numerique");  // moved in place
    EXPECT_EQ(t->bank[4].Theme, "numerique");

    // The pack's own questions first, then the moved ones in the list's order.
    const auto& mali = t->countryPacks.at("ML");
    EXPECT_EQ(textsOf(mali.Questions), (std::vector<std::string>{"O1", "M2", "M1"}));
    // Moved questions take the pack's theme, though they were written as "afrique" rows.
    for (const auto& q : mali.Questions) EXPECT_EQ(q.Theme, "pays") << q.Text;
    EXPECT_EQ(mali.Cards.size(), 1u);

    // The keys come from the rows as written in the hard list, so M2 still counts as hard after
    // moving to the Mali pack.
    EXPECT_EQ(t->hardKeys, (std::unordered_set<std::string>{row("afrique", "M2").question.key(),
                                                            row("code", "H", "print(1)").question.key()}));

    ASSERT_EQ(t->cards.size(), 2u);
    // The source card comes first, then each discovery becomes a card of category "decouverte"
    // with the discovery's text and source.
    EXPECT_EQ(t->cards[1], (Card{"decouverte", "Un fait.", "Nature"}));

    // Pictures of bank questions (moved ones too), discoveries, extra entries, pack questions.
    std::set<std::string> texts;
    for (const auto& [text, p] : t->pictures) texts.insert(text);
    // Rows without a picture (I1, B, H, M2, O1, S2) have no entry. The map is keyed by question or
    // card text, and S1 is listed here even though it belongs to the SN pack.
    EXPECT_EQ(texts, (std::set<std::string>{"A", "M1", "N", "Un fait.", "Quelle est la capitale du Mali ?", "S1"}));
    EXPECT_EQ(t->pictures.at("M1"), (picture{"m1", "Légende m1"}));
    // The Mali pack's own question O1 has no picture, and the picture of the moved question M1
    // stays in the global map under "M1".
    EXPECT_TRUE(mali.Pictures.empty());
    EXPECT_EQ(t->countryPacks.at("SN").Pictures.size(), 1u);
    EXPECT_EQ(t->countryPacks.at("SN").Pictures.at("S1").name, "s1");

    // There is one job per entry of jobIds, in that order, even though sources exist only for
    // compta. A job without sources gets an empty question list.
    ASSERT_EQ(t->jobs.size(), jobIds.size());
    EXPECT_EQ(t->jobs[0].ID, "compta");
    EXPECT_EQ(textsOf(t->jobs[0].Questions), (std::vector<std::string>{"J1"}));
    EXPECT_TRUE(t->jobs[1].Questions.empty());
}

// The message lists every name that was not found, in list order and joined by " | ". A name also
// fails when it exists under another theme: A is culture, B is culture and M1 is afrique.
TEST(ContentAssembly, AMoveListNamingAbsentTextsStopsWithThemAll) {
    struct testCase {
        const char* name;
        std::vector<std::string> toMali, toDigital;
        std::string message;
    };
    const testCase cases[] = {
        {"absent from the bank", {"M1", "Nulle part", "Ailleurs"}, {}, "questions du Mali introuvables : Nulle part | Ailleurs"},
        {"not an Africa question", {"A"}, {}, "questions du Mali introuvables : A"},
        {"named twice", {"M1", "M1"}, {}, "questions du Mali introuvables : M1"},
        {"digital, absent", {}, {"I1", "Rien"}, "questions du numérique introuvables : Rien"},
        {"digital, not a computing question", {}, {"B", "M1"}, "questions du numérique introuvables : B | M1"},
    };
    // Every case starts from a fresh copy, so the cases cannot affect each other.
    for (const auto& c : cases) {
        contentSources s = smallSources();
        s.toMali = c.toMali;
        s.toDigital = c.toDigital;
        auto t = assembleContent(s);
        ASSERT_FALSE(t) << c.name;
        EXPECT_EQ(t.message(), c.message) << c.name;
    }
}

// Two questions are the same when their text and code snippet match; the theme does not tell them
// apart, as the pays row "B" clashes with the culture row "B". Card texts must be unique across
// the card list, the discoveries and the pack cards, whatever their source.
TEST(ContentAssembly, KeysAndCardTextsMustBeUnique) {
    {
        contentSources s = smallSources();
        s.hard.push_back(row("code", "H", "print(2)"));  // same text, other snippet: another question
        // Same text with a different snippet is another question, so assembly succeeds.
        EXPECT_TRUE(assembleContent(s));
    }
    struct testCase {
        const char* name;
        // Each spoil lambda captures nothing, so it converts to this plain function pointer.
        void (*spoil)(contentSources&);
        std::string message;
    };
    const testCase cases[] = {
        {"same text and snippet", [](contentSources& s) { s.hard.push_back(row("code", "H", "print(1)")); },
         "question en double : H"},
        {"bank and pack", [](contentSources& s) { s.packs[1].questions.push_back(row("pays", "B")); },
         "question en double : B"},
        {"two packs", [](contentSources& s) { s.packs[0].questions.push_back(row("pays", "S2")); },
         "question en double : S2"},
        {"pack and job", [](contentSources& s) { s.jobs[0].questions.push_back(row("metier", "O1")); },
         "question en double : O1"},
        {"card and discovery",
         [](contentSources& s) { s.discoveries.push_back({"Un proverbe.", "Nature", {"x", "X"}}); },
         "carte en double : Un proverbe."},
        {"card and pack card",
         [](contentSources& s) { s.packs[1].cards.push_back({"proverbes", "Un fait.", ""}); },
         "carte en double : Un fait."},
    };
    for (const auto& c : cases) {
        contentSources s = smallSources();
        // spoil adds exactly one clashing entry. The message names the text that appears twice.
        c.spoil(s);
        auto t = assembleContent(s);
        ASSERT_FALSE(t) << c.name;
        EXPECT_EQ(t.message(), c.message) << c.name;
    }
}

TEST(ContentAssembly, ALaterPictureReplacesAnEarlierOne) {
    contentSources s = smallSources();
    // Extra picture entries are applied after the bank rows' pictures, so the entry for "A"
    // replaces the base row's picture "a".
    s.extraPictures.push_back({"A", {"autre", "Une autre"}});
    auto t = assembleContent(s);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->pictures.at("A"), (picture{"autre", "Une autre"}));
}

// The smallest set of files the parser accepts, with one question in it.
std::map<std::string, std::string, std::less<>> minimalFiles() {
    // Each question file has its own set of required keys: only culture has "suite", only afrique
    // has "vers_mali", only informatique has "vers_numerique", and numerique holds only "ajouts".
    // Job files exist for the seven ids that have questions, and pack files are given per country,
    // here only SN.
    std::map<std::string, std::string, std::less<>> f;
    f["questions/culture.json"] = R"({"base": [{"texte": "Q ?", "choix": ["a", "b"], "explication": "E.",
        "image": "loire", "legende": "La Loire"}], "suite": [], "difficiles": []})";
    f["questions/sante.json"] = R"({"base": [], "difficiles": []})";
    f["questions/afrique.json"] = R"({"base": [], "difficiles": [], "vers_mali": []})";
    f["questions/informatique.json"] = R"({"base": [], "difficiles": [], "vers_numerique": []})";
    // The json delimiter is needed because the text contains print(1) followed by a quote, and
    // that `)"` would end a plain raw string.
    f["questions/code.json"] = R"json({"base": [], "difficiles": [{"texte": "C ?", "choix": ["1", "2", "3"],
        "explication": "", "code": "print(1)"}]})json";
    f["questions/numerique.json"] = R"({"ajouts": []})";
    f["cartes.json"] = R"([{"categorie": "proverbes", "texte": "P.", "source": "Proverbe"}])";
    f["decouvertes.json"] = R"([{"texte": "D.", "source": "Nature", "image": "girafe", "legende": "Une girafe"}])";
    f["images.json"] = R"([])";
    for (auto id : {"compta", "soins", "enseignement", "commerce", "droit", "bureau", "etudes"})
        f["metiers/" + std::string(id) + ".json"] = "[]";
    f["packs/SN.json"] = R"({"questions": [], "cartes": [{"categorie": "proverbes", "texte": "W."}]})";
    return f;
}

// The views point into the strings of files, so files must outlive the call.
result<contentSources> parse(const std::map<std::string, std::string, std::less<>>& files) {
    std::map<std::string, std::string_view, std::less<>> views;
    for (const auto& [path, text] : files) views.emplace(path, text);
    return parseContentFiles(views);
}

TEST(ContentParsing, ReadsEveryFileIntoItsList) {
    auto s = parse(minimalFiles());
    ASSERT_TRUE(s) << s.message();
    ASSERT_EQ(s->base.size(), 1u);
    // The theme comes from the file name and is not a key inside the entry. Code is empty outside
    // code.json.
    EXPECT_EQ(s->base[0].question, (Question{"culture", "Q ?", {"a", "b"}, "E.", ""}));
    EXPECT_EQ(s->base[0].pic, (picture{"loire", "La Loire"}));
    ASSERT_EQ(s->hard.size(), 1u);
    EXPECT_EQ(s->hard[0].question.Theme, "code");
    EXPECT_EQ(s->hard[0].question.Code, "print(1)");
    // A question without "image" leaves the picture name empty.
    EXPECT_TRUE(s->hard[0].pic.name.empty());
    EXPECT_EQ(s->cards, (std::vector<Card>{{"proverbes", "P.", "Proverbe"}}));
    ASSERT_EQ(s->discoveries.size(), 1u);
    EXPECT_EQ(s->discoveries[0].pic.caption, "Une girafe");
    ASSERT_EQ(s->packs.size(), 1u);
    EXPECT_EQ(s->packs[0].code, "SN");
    // A pack card without "source" gets an empty source.
    EXPECT_EQ(s->packs[0].cards, (std::vector<Card>{{"proverbes", "W.", ""}}));
    // One job per metiers file in minimalFiles.
    EXPECT_EQ(s->jobs.size(), 7u);
}

TEST(ContentParsing, AMalformedFileIsAnErrorNamingThePlace) {
    // q holds the text and explanation keys shared by several cases, and each case adds its own
    // "choix".
    const std::string q = R"("texte": "Q ?", "explication": "E.")";
    struct testCase {
        std::string path, content, message;
    };
    const testCase cases[] = {
        {"questions/culture.json", "{\"base\": [", "questions/culture.json : JSON invalide"},
        {"questions/culture.json", "[]", "questions/culture.json : un objet est attendu"},
        {"questions/culture.json", R"({"base": [], "difficiles": []})",
         "questions/culture.json : clé « suite » manquante"},
        {"questions/sante.json", R"({"base": [], "difficile": []})", "questions/sante.json : clé inconnue « difficile »"},
        {"questions/sante.json", R"({"base": {}, "difficiles": []})",
         "questions/sante.json, « base » : une liste est attendue"},
        {"questions/sante.json", R"({"base": [{"texte": "Q ?", "choix": ["a", "b"]}], "difficiles": []})",
         "questions/sante.json, « base » n° 1 : clé « explication » manquante"},
        {"questions/sante.json", R"({"base": [{)" + q + R"(, "choix": "a"}], "difficiles": []})",
         "questions/sante.json, « base » n° 1 : « choix » doit être une liste"},
        {"questions/sante.json", R"({"base": [], "difficiles": [{)" + q + R"(, "choix": ["a"]}]})",
         "questions/sante.json, « difficiles » n° 1 : il faut au moins 2 réponses dans « choix »"},
        {"questions/sante.json", R"({"base": [{)" + q + R"(, "choix": ["a", 2]}], "difficiles": []})",
         "questions/sante.json, « base » n° 1 : « choix » doit être un texte"},
        {"questions/sante.json", R"({"base": [{)" + q + R"(, "choix": ["a", "b"], "theme": "x"}], "difficiles": []})",
         "questions/sante.json, « base » n° 1 : clé inconnue « theme »"},
        {"questions/sante.json", R"({"base": [{)" + q + R"(, "choix": ["a", "b"], "image": "x"}], "difficiles": []})",
         "questions/sante.json, « base » n° 1 : clé « legende » manquante"},
        {"questions/sante.json",
         R"({"base": [{)" + q + R"(, "choix": ["a", "b"], "image": "Tour Eiffel", "legende": "T"}], "difficiles": []})",
         "questions/sante.json, « base » n° 1 : nom d'image invalide « Tour Eiffel »"},
        {"questions/sante.json", R"({"base": [{"texte": "", "choix": ["a", "b"], "explication": "E."}], "difficiles": []})",
         "questions/sante.json, « base » n° 1 : « texte » est vide"},
        {"questions/afrique.json", R"({"base": [], "difficiles": [], "vers_mali": ["ok", 3]})",
         "questions/afrique.json, « vers_mali » n° 2 : « vers_mali » doit être un texte"},
        {"cartes.json", R"([{"categorie": "decouverte", "texte": "T."}])",
         "cartes.json n° 1 : catégorie inconnue « decouverte »"},
        {"cartes.json", R"([{"categorie": "proverbes"}])", "cartes.json n° 1 : clé « texte » manquante"},
        {"decouvertes.json", R"([{"texte": "D.", "source": "S"}])", "decouvertes.json n° 1 : clé « image » manquante"},
        {"images.json", R"([{"texte": "T ?", "image": "x", "legende": 1}])",
         "images.json n° 1 : « legende » doit être un texte"},
        {"packs/XX.json", R"({"questions": [], "cartes": []})", "packs/XX.json : pays inconnu « XX »"},
        {"packs/SN.json", R"({"questions": []})", "packs/SN.json : clé « cartes » manquante"},
        {"metiers/pilote.json", "[]", "metiers/pilote.json : métier inconnu ou sans questions « pilote »"},
        {"metiers/autre.json", "[]", "metiers/autre.json : métier inconnu ou sans questions « autre »"},
        {"questions/histoire.json", R"({"base": []})", "questions/histoire.json : fichier inattendu"},
        {"packs/SN/suite.json", "{}", "packs/SN/suite.json : fichier inattendu"},
    };
    // Each case overwrites one file of a valid set. Messages start with the path, then the list
    // name and the item number, counted from 1.
    for (const auto& c : cases) {
        auto files = minimalFiles();
        files[c.path] = c.content;
        auto s = parse(files);
        ASSERT_FALSE(s) << c.path << " " << c.content;
        EXPECT_EQ(s.message(), c.message);
    }
    // Removing any required file fails with that path and « fichier manquant ».
    for (std::string missing : {"questions/numerique.json", "images.json", "metiers/droit.json"}) {
        auto files = minimalFiles();
        files.erase(missing);
        auto s = parse(files);
        ASSERT_FALSE(s) << missing;
        EXPECT_EQ(s.message(), missing + " : fichier manquant");
    }
}

// The built-in content itself, as the program ships it.
class BuiltinContent : public testing::builtinContentTest {};

// Checks, for each theme, the number of bank questions, how many of them are hard, and how many
// have a picture.
TEST_F(BuiltinContent, BankCountsPerTheme) {
    struct themeCounts {
        std::string theme;
        int questions, hard, pictures;
    };
    const themeCounts expected[] = {
        {"culture", 110, 31, 74},  {"informatique", 81, 33, 19}, {"code", 62, 39, 0},
        {"afrique", 44, 15, 35},   {"numerique", 39, 7, 13},     {"sante", 37, 15, 20},
    };
    for (const auto& e : expected) {
        themeCounts got{e.theme, 0, 0, 0};
        for (const auto& q : bank())
            if (q.Theme == e.theme) {
                ++got.questions;
                // hard() is a bool, so it adds 0 or 1.
                got.hard += q.hard();
                // pictureFor gives null for a text without a picture.
                got.pictures += pictureFor(q.Text) != nullptr;
            }
        EXPECT_EQ(std::tie(got.questions, got.hard, got.pictures), std::tie(e.questions, e.hard, e.pictures))
            << e.theme;
    }
    // 110 + 81 + 62 + 44 + 39 + 37 = 373: every bank question belongs to one of the six themes
    // above.
    EXPECT_EQ(bank().size(), 373u);
    // 209 + 164 = 373, so every bank question has five or six choices.
    EXPECT_EQ(std::count_if(bank().begin(), bank().end(), [](const Question& q) { return q.Choices.size() == 6; }), 209);
    EXPECT_EQ(std::count_if(bank().begin(), bank().end(), [](const Question& q) { return q.Choices.size() == 5; }), 164);
}

TEST_F(BuiltinContent, HardSetIsTheBanksAndMalisHardQuestions) {
    // 152 = 140 hard bank questions + 12 in the Mali pack; these are the hard questions moved
    // there, and no other pack or job has any.
    EXPECT_EQ(hardKeys().size(), 152u);
    auto hardIn = [](const std::vector<Question>& qs) {
        return std::count_if(qs.begin(), qs.end(), [](const Question& q) { return q.hard(); });
    };
    EXPECT_EQ(hardIn(bank()), 140);
    for (const auto& [code, pack] : countryPacks()) EXPECT_EQ(hardIn(pack.Questions), code == "ML" ? 12 : 0) << code;
    for (const auto& j : jobs()) EXPECT_EQ(hardIn(j.Questions), 0) << j.ID;
}

TEST_F(BuiltinContent, CountryPacks) {
    struct packCounts {
        std::size_t questions, pictures, cards;
        // The defaulted comparison lets the two maps be compared whole.
        bool operator==(const packCounts&) const = default;
    };
    const std::map<std::string, packCounts> expected = {
        {"BE", {15, 3, 0}}, {"BF", {15, 3, 0}}, {"CA", {15, 3, 0}}, {"CD", {16, 4, 0}},
        {"CI", {17, 3, 0}}, {"CM", {16, 2, 0}}, {"FR", {15, 3, 0}}, {"GN", {15, 2, 0}},
        {"MA", {15, 3, 1}}, {"ML", {29, 0, 1}}, {"NE", {15, 3, 0}}, {"SN", {19, 4, 1}},
    };
    std::map<std::string, packCounts> got;
    for (const auto& [code, pack] : countryPacks()) {
        got[code] = {pack.Questions.size(), pack.Pictures.size(), pack.Cards.size()};
        for (const auto& q : pack.Questions) {
            EXPECT_EQ(q.Theme, "pays") << q.Text;
            EXPECT_EQ(q.Choices.size(), 6u) << q.Text;
        }
        for (const auto& c : pack.Cards) EXPECT_EQ(c.Category, "proverbes") << c.Text;
        // Pack pictures are also in the global map, and pictureFor returns the address of that
        // global entry.
        for (const auto& [text, p] : pack.Pictures) EXPECT_EQ(pictureFor(text), &pictures().at(text));
    }
    EXPECT_EQ(got, expected);
}

// informatique and autre have no questions, which is why minimalFiles has no file for them; Tech
// is set for informatique only.
TEST_F(BuiltinContent, Jobs) {
    const std::map<std::string, std::size_t> expected = {
        {"compta", 20}, {"soins", 18}, {"enseignement", 17}, {"commerce", 17}, {"droit", 15},
        {"bureau", 16}, {"etudes", 15}, {"informatique", 0}, {"autre", 0},
    };
    ASSERT_EQ(jobs().size(), jobIds.size());
    for (std::size_t i = 0; i < jobIds.size(); ++i) {
        const job& j = jobs()[i];
        EXPECT_EQ(j.ID, jobIds[i]);
        EXPECT_EQ(j.Questions.size(), expected.at(j.ID)) << j.ID;
        EXPECT_EQ(j.Tech, j.ID == "informatique") << j.ID;
        for (const auto& q : j.Questions) EXPECT_EQ(q.Theme, "metier") << q.Text;
    }
}

TEST_F(BuiltinContent, CardsAndDiscoveries) {
    // 15 + 10 + 9 + 11 + 8 + 7 = 60 card rows, then 27 discoveries, for 87 in all.
    ASSERT_EQ(cards().size(), 87u);
    // The program's rows grouped by category in table order, then the discoveries.
    const std::vector<std::pair<std::string, std::size_t>> groups = {
        {"citations", 15}, {"proverbes", 10}, {"developpement", 9}, {"finance", 11},
        {"entrepreneuriat", 8}, {"mouvement", 7}, {"decouverte", 27},
    };
    std::vector<std::pair<std::string, std::size_t>> got;
    for (const auto& c : cards()) {
        // This counts runs rather than categories, so a category split into two runs would add a
        // group and fail the comparison.
        if (got.empty() || got.back().first != c.Category) got.push_back({c.Category, 0});
        ++got.back().second;
        EXPECT_FALSE(c.Text.empty());
    }
    EXPECT_EQ(got, groups);
    int placeholders = 0;
    // Only finance cards carry {{...}} money placeholders, four of them.
    for (const auto& c : cards()) placeholders += c.Category == "finance" && c.Text.find("{{") != std::string::npos;
    EXPECT_EQ(placeholders, 4);
    // Index 60 is the first discovery, since the card rows add up to 60. Each discovery has a
    // picture with a name and a caption, and a source.
    for (std::size_t i = 60; i < cards().size(); ++i) {
        const picture* p = pictureFor(cards()[i].Text);
        ASSERT_NE(p, nullptr) << cards()[i].Text;
        EXPECT_FALSE(p->name.empty());
        EXPECT_FALSE(p->caption.empty());
        EXPECT_FALSE(cards()[i].Source.empty());
    }
}

TEST_F(BuiltinContent, EveryQuestionIsWellFormed) {
    std::vector<const Question*> all;
    for (const auto& q : bank()) all.push_back(&q);
    for (const auto& [code, pack] : countryPacks())
        for (const auto& q : pack.Questions) all.push_back(&q);
    for (const auto& j : jobs())
        for (const auto& q : j.Questions) all.push_back(&q);
    // 373 bank questions, plus 202 in the country packs (the sum of the pack counts above), plus
    // 118 in the jobs (20 + 18 + 17 + 17 + 15 + 16 + 15).
    EXPECT_EQ(all.size(), 373u + 202u + 118u);

    std::set<std::string> keys;
    for (const Question* q : all) {
        // Keys must be unique across the bank, the packs and the jobs together, not only within
        // each list.
        EXPECT_TRUE(keys.insert(q->key()).second) << "en double : " << q->Text;
        EXPECT_TRUE(q->Choices.size() == 5 || q->Choices.size() == 6) << q->Text;
        EXPECT_EQ(std::set<std::string>(q->Choices.begin(), q->Choices.end()).size(), q->Choices.size())
            << "réponses en double : " << q->Text;
        EXPECT_FALSE(q->Explain.empty()) << q->Text;
        // A code snippet is present exactly for the code theme.
        EXPECT_EQ(q->Code.empty(), q->Theme != "code") << q->Text;
    }
    EXPECT_EQ(pictures().size(), 299u);
}

}  // namespace content_tables_test
}  // namespace kalmeo
