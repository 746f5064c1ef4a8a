/*
 * Reads the content JSON files embedded under dataFolder, checks them strictly and assembles the
 * question bank, country packs, jobs, cards and pictures. parseContentFiles turns the file map
 * into contentSources; any helper may throw parseFailure, and the first one becomes an error
 * value. assembleContent then moves, retags and cross-checks those sources into contentTables.
 * builtinContent runs the whole chain once and keeps its result, success or error, for the life of
 * the program.
 */
#include "content/content_tables.hpp"

#include <algorithm>
#include <set>

#include "base/assets.hpp"
#include "base/text.hpp"
#include "content/cards.hpp"
#include "content/countries.hpp"
#include "content/ids.hpp"

namespace kalmeo {

namespace {

// This prefix is stripped from embedded paths, so the file map's keys read like "cartes.json" or
// "packs/ML.json".
constexpr std::string_view dataFolder = "src/content/data/";

struct jobRow {
    std::string_view id, label, shortLabel;
    // tech and both labels are copied into each job by fillJobs.
    bool tech;
    bool withQuestions;  // has a file "metiers/<id>.json"
};

// The order of this table sets the order of t.jobs. The static_assert checks only the count
// against jobIds, so the ids must be kept in step by hand.
constexpr jobRow jobRows_[] = {
    {"compta", "Comptabilité, finance, banque", "Comptabilité", false, true},
    {"soins", "Santé, soins", "Santé", false, true},
    {"enseignement", "Enseignement, formation", "Enseignement", false, true},
    {"commerce", "Commerce, vente, marketing", "Commerce", false, true},
    {"droit", "Droit, administration", "Droit", false, true},
    {"bureau", "Secrétariat, ressources humaines", "Bureau et RH", false, true},
    {"etudes", "Études (élève, étudiant)", "Études", false, true},
    {"informatique", "Informatique, développement", "Informatique", true, false},
    {"autre", "Autre métier", "Mon métier", false, false},
};
static_assert(std::size(jobRows_) == jobIds.size());

// The bank's theme files with the sections each one holds, in bank order.
struct themeFile {
    std::string_view theme;
    // more allows a "suite" section, mali a "vers_mali" list and digital a "vers_numerique" list.
    // Each section named by a flag must be present.
    bool more, mali, digital;
};
// The order of these rows is the order in which their sections enter the bank.
constexpr themeFile themeFiles[] = {
    {"culture", true, false, false},     {"sante", false, false, false}, {"afrique", false, true, false},
    {"informatique", false, false, true}, {"code", false, false, false},
};

// Parse failures unwind to parseContentFiles, which turns them into an error value.
struct parseFailure {
    std::string message;
};

// Builds messages like "cartes.json n° 3 : clé « texte » manquante".
[[noreturn]] void fail(const std::string& where, const std::string& what) { throw parseFailure{where + " : " + what}; }

std::string inQuotes(std::string_view s) { return "« " + std::string(s) + " »"; }

// find is used so a missing key is an error and never inserted into a const object.
const ojson& member(const ojson& o, std::string_view key, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) fail(where, "clé " + inQuotes(key) + " manquante");
    return *it;
}

// Any key outside the allowed list fails, so a misspelt key stops the load instead of being
// silently ignored.
void onlyKeys(const ojson& o, std::initializer_list<std::string_view> allowed, const std::string& where) {
    for (const auto& [k, v] : o.items())
        if (std::find(allowed.begin(), allowed.end(), k) == allowed.end()) fail(where, "clé inconnue " + inQuotes(k));
}

// mayBeEmpty is set only where an empty text is meaningful, such as an explanation or a source.
std::string text(const ojson& v, std::string_view key, const std::string& where, bool mayBeEmpty = false) {
    if (!v.is_string()) fail(where, inQuotes(key) + " doit être un texte");
    std::string s = v.get<std::string>();
    if (!mayBeEmpty && s.empty()) fail(where, inQuotes(key) + " est vide");
    return s;
}

std::string textMember(const ojson& o, std::string_view key, const std::string& where, bool mayBeEmpty = false) {
    return text(member(o, key, where), key, where, mayBeEmpty);
}

const ojson& arrayMember(const ojson& o, std::string_view key, const std::string& where) {
    const ojson& v = member(o, key, where);
    if (!v.is_array()) fail(where, inQuotes(key) + " doit être une liste");
    return v;
}

// Positions are shown from 1. Example: where "questions/sante.json", section "base" and i 0 give
// "questions/sante.json, « base » n° 1".
std::string item(const std::string& where, std::string_view section, std::size_t i) {
    std::string s = where;
    if (!section.empty()) s += ", " + inQuotes(section);
    return s + " n° " + std::to_string(i + 1);
}

void expectObject(const ojson& v, const std::string& where) {
    if (!v.is_object()) fail(where, "un objet est attendu");
}

bool validPictureName(std::string_view s) {
    // Only lower-case ASCII letters, digits and hyphens are accepted, and the name must not be
    // empty.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

picture pictureOf(const ojson& o, const std::string& where, bool required) {
    bool hasName = o.contains("image"), hasCaption = o.contains("legende");
    // An optional picture must have both keys or neither. An empty picture (empty name) means no
    // picture later on.
    if (!required && !hasName && !hasCaption) return {};
    if (!hasName || !hasCaption)
        fail(where, hasName ? "clé « legende » manquante" : "clé « image » manquante");
    picture p{textMember(o, "image", where), textMember(o, "legende", where)};
    if (!validPictureName(p.name)) fail(where, "nom d'image invalide " + inQuotes(p.name));
    return p;
}

questionRow parseQuestion(const ojson& o, std::string_view theme, const std::string& where) {
    expectObject(o, where);
    onlyKeys(o, {"texte", "choix", "explication", "code", "image", "legende"}, where);
    questionRow r;
    Question& q = r.question;
    q.Theme = theme;
    q.Text = textMember(o, "texte", where);
    const ojson& choices = arrayMember(o, "choix", where);
    for (const auto& c : choices) q.Choices.push_back(text(c, "choix", where));
    // A question needs at least two answers. "code" is optional, but when present it may not be
    // empty.
    if (q.Choices.size() < 2) fail(where, "il faut au moins 2 réponses dans « choix »");
    q.Explain = textMember(o, "explication", where, true);
    if (o.contains("code")) q.Code = textMember(o, "code", where);
    r.pic = pictureOf(o, where, false);
    return r;
}

std::vector<questionRow> parseQuestions(const ojson& list, std::string_view theme, const std::string& where,
                                        std::string_view section) {
    // The location names the section, if any, that should have held the list.
    if (!list.is_array()) fail(section.empty() ? where : where + ", " + inQuotes(section), "une liste est attendue");
    std::vector<questionRow> out;
    for (std::size_t i = 0; i < list.size(); ++i) out.push_back(parseQuestion(list[i], theme, item(where, section, i)));
    return out;
}

std::vector<std::string> parseTexts(const ojson& o, std::string_view key, const std::string& where) {
    const ojson& list = arrayMember(o, key, where);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.size(); ++i) out.push_back(text(list[i], key, item(where, key, i)));
    return out;
}

// "decouverte" cards come only from decouvertes.json and "perso" only from the user, so neither
// may appear in a card file.
bool plainCategory(std::string_view id) { return id != "decouverte" && id != "perso" && categoryByID(id); }

std::vector<Card> parseCards(const ojson& list, const std::string& where, std::string_view section) {
    if (!list.is_array()) fail(section.empty() ? where : where + ", " + inQuotes(section), "une liste est attendue");
    std::vector<Card> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string at = item(where, section, i);
        expectObject(list[i], at);
        onlyKeys(list[i], {"categorie", "texte", "source"}, at);
        Card c{textMember(list[i], "categorie", at), textMember(list[i], "texte", at), ""};
        if (!plainCategory(c.Category)) fail(at, "catégorie inconnue " + inQuotes(c.Category));
        // The source key is optional and may be empty; without it the source stays "".
        if (list[i].contains("source")) c.Source = textMember(list[i], "source", at, true);
        out.push_back(std::move(c));
    }
    return out;
}

// Holds only a reference to the caller's map, so it must not outlive that map.
class fileSet {
public:
    explicit fileSet(const std::map<std::string, std::string_view, std::less<>>& files) : files_(files) {}

    ojson json(const std::string& path) const {
        auto it = files_.find(path);
        if (it == files_.end()) fail(path, "fichier manquant");
        // Parsing without exceptions turns malformed JSON into a discarded value, which is then
        // reported with the path.
        ojson v = ojson::parse(it->second, nullptr, false);
        if (v.is_discarded()) fail(path, "JSON invalide");
        return v;
    }

    // The names of the files directly under a folder, without the ".json" ending.
    std::vector<std::string> namesUnder(std::string_view folder) const {
        std::vector<std::string> out;
        // The map is sorted by path, so the names come in path order. Any file in the folder
        // without ".json" stops the load.
        for (const auto& [path, bytes] : files_) {
            std::string_view p = path;
            if (!p.starts_with(folder)) continue;
            p.remove_prefix(folder.size());
            if (!p.ends_with(".json")) fail(path, "fichier inattendu");
            out.emplace_back(p.substr(0, p.size() - 5));
        }
        return out;
    }

private:
    const std::map<std::string, std::string_view, std::less<>>& files_;
};

ojson objectFile(const fileSet& files, const std::string& path) {
    ojson v = files.json(path);
    expectObject(v, path);
    return v;
}

void parseThemes(const fileSet& files, contentSources& s) {
    std::vector<ojson> docs;
    // Every theme file's keys are checked before any section is parsed, so an unknown key is
    // reported before a malformed question.
    for (const auto& f : themeFiles) {
        std::string path = "questions/" + std::string(f.theme) + ".json";
        ojson doc = objectFile(files, path);
        std::vector<std::string_view> keys{"base", "difficiles"};
        // Because member fails on a missing key, each flagged section is required, not just
        // allowed.
        if (f.more) keys.push_back("suite");
        if (f.mali) keys.push_back("vers_mali");
        if (f.digital) keys.push_back("vers_numerique");
        for (const auto& [k, v] : doc.items())
            if (std::find(keys.begin(), keys.end(), k) == keys.end()) fail(path, "clé inconnue " + inQuotes(k));
        docs.push_back(std::move(doc));
    }
    // Every "base" section first, then "suite", then every "difficiles" section.
    for (std::size_t i = 0; i < std::size(themeFiles); ++i) {
        std::string path = "questions/" + std::string(themeFiles[i].theme) + ".json";
        auto rows = parseQuestions(member(docs[i], "base", path), themeFiles[i].theme, path, "base");
        s.base.insert(s.base.end(), rows.begin(), rows.end());
        // The move lists are kept as plain texts and are resolved against the bank only during
        // assembly.
        if (themeFiles[i].mali) s.toMali = parseTexts(docs[i], "vers_mali", path);
        if (themeFiles[i].digital) s.toDigital = parseTexts(docs[i], "vers_numerique", path);
    }
    for (std::size_t i = 0; i < std::size(themeFiles); ++i)
        if (themeFiles[i].more) {
            std::string path = "questions/" + std::string(themeFiles[i].theme) + ".json";
            s.more = parseQuestions(member(docs[i], "suite", path), themeFiles[i].theme, path, "suite");
        }
    for (std::size_t i = 0; i < std::size(themeFiles); ++i) {
        std::string path = "questions/" + std::string(themeFiles[i].theme) + ".json";
        auto rows = parseQuestions(member(docs[i], "difficiles", path), themeFiles[i].theme, path, "difficiles");
        s.hard.insert(s.hard.end(), rows.begin(), rows.end());
    }
    const std::string digitalPath = "questions/numerique.json";
    ojson digital = objectFile(files, digitalPath);
    // numerique.json may hold only its "ajouts", which are appended to the bank after the digital
    // retagging.
    onlyKeys(digital, {"ajouts"}, digitalPath);
    s.digitalAdditions = parseQuestions(member(digital, "ajouts", digitalPath), "numerique", digitalPath, "ajouts");
}

void parseCardFiles(const fileSet& files, contentSources& s) {
    s.cards = parseCards(files.json("cartes.json"), "cartes.json", "");

    const std::string discoveryPath = "decouvertes.json";
    ojson discoveries = files.json(discoveryPath);
    if (!discoveries.is_array()) fail(discoveryPath, "une liste est attendue");
    for (std::size_t i = 0; i < discoveries.size(); ++i) {
        std::string at = item(discoveryPath, "", i);
        const ojson& o = discoveries[i];
        expectObject(o, at);
        onlyKeys(o, {"texte", "source", "image", "legende"}, at);
        // Every discovery needs a non-empty source and a picture.
        s.discoveries.push_back({textMember(o, "texte", at), textMember(o, "source", at), pictureOf(o, at, true)});
    }

    const std::string imagesPath = "images.json";
    ojson images = files.json(imagesPath);
    if (!images.is_array()) fail(imagesPath, "une liste est attendue");
    for (std::size_t i = 0; i < images.size(); ++i) {
        std::string at = item(imagesPath, "", i);
        const ojson& o = images[i];
        expectObject(o, at);
        onlyKeys(o, {"texte", "image", "legende"}, at);
        // images.json only attaches pictures to texts; it adds no card or question of its own.
        s.extraPictures.push_back({textMember(o, "texte", at), pictureOf(o, at, true)});
    }
}

void parsePacks(const fileSet& files, contentSources& s) {
    for (const std::string& code : files.namesUnder("packs/")) {
        std::string path = "packs/" + code + ".json";
        // The code must already be upper case: "ml.json" fails even if the lookup would accept it.
        // Pack questions get the theme "pays".
        if (code != toUpperAscii(code) || !countryByCode(code)) fail(path, "pays inconnu " + inQuotes(code));
        ojson doc = objectFile(files, path);
        onlyKeys(doc, {"questions", "cartes"}, path);
        packRows p{code, parseQuestions(member(doc, "questions", path), "pays", path, "questions"),
                   parseCards(member(doc, "cartes", path), path, "cartes")};
        s.packs.push_back(std::move(p));
    }
}

void parseJobs(const fileSet& files, contentSources& s) {
    for (const std::string& id : files.namesUnder("metiers/")) {
        // This first pass rejects files for unknown jobs or for jobs marked as having no
        // questions.
        auto row = std::find_if(std::begin(jobRows_), std::end(jobRows_), [&](const jobRow& r) { return r.id == id; });
        if (row == std::end(jobRows_) || !row->withQuestions)
            fail("metiers/" + id + ".json", "métier inconnu ou sans questions " + inQuotes(id));
    }
    // The second pass reads a file for every job with questions; files.json fails when one is
    // missing. s.jobs follows the table order.
    for (const jobRow& r : jobRows_) {
        if (!r.withQuestions) continue;
        std::string path = "metiers/" + std::string(r.id) + ".json";
        s.jobs.push_back({std::string(r.id), parseQuestions(files.json(path), "metier", path, "")});
    }
}

std::string joined(const std::vector<std::string>& texts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) out += (i ? std::string(separator) : std::string()) + texts[i];
    return out;
}

}  // namespace

result<contentSources> parseContentFiles(const std::map<std::string, std::string_view, std::less<>>& files) {
    fileSet set(files);
    contentSources s;
    try {
        // A file the program would not read is content silently lost.
        for (const auto& [path, bytes] : files) {
            std::string_view p = path;
            // Only files directly inside the folder count. Example: "packs/ML.json" has no second
            // slash after position 5, but "packs/a/b.json" does and is rejected.
            bool inFolder = (p.starts_with("packs/") || p.starts_with("metiers/")) &&
                            p.find('/', p.find('/') + 1) == std::string_view::npos;
            bool known = p == "cartes.json" || p == "decouvertes.json" || p == "images.json" ||
                         p == "questions/numerique.json";
            for (const auto& f : themeFiles) known = known || p == "questions/" + std::string(f.theme) + ".json";
            if (!inFolder && !known) fail(path, "fichier inattendu");
        }
        // The steps run in this order, and the first failure ends the parse with its message.
        parseThemes(set, s);
        parseCardFiles(set, s);
        parsePacks(set, s);
        parseJobs(set, s);
    } catch (const parseFailure& f) {
        return error{f.message};
    }
    return s;
}

namespace {

// Copies only the questions and drops their pictures, which fillPictures handles on its own.
std::vector<Question> questionsOf(const std::vector<questionRow>& rows) {
    std::vector<Question> out;
    for (const auto& r : rows) out.push_back(r.question);
    return out;
}

// The bank in its fixed order: base list, the list of more, the hard list.
void fillBank(const contentSources& s, contentTables& t) {
    t.bank = questionsOf(s.base);
    for (const auto& r : s.more) t.bank.push_back(r.question);
    for (const auto& r : s.hard) {
        // The keys of the hard questions are recorded so they can be told apart later without
        // their position in the bank.
        t.hardKeys.insert(r.question.key());
        t.bank.push_back(r.question);
    }
}

void fillPacks(contentSources& s, contentTables& t) {
    for (auto& p : s.packs) {
        // operator[] creates the pack entry. The cards are moved out of s, which is why s is not
        // const here.
        countryPack& pack = t.countryPacks[p.code];
        pack.Questions = questionsOf(p.questions);
        pack.Cards = std::move(p.cards);
    }
}

// Mali's questions leave the bank and follow the pack's own.
result<void> moveMaliQuestions(const contentSources& s, contentTables& t) {
    std::vector<std::string> missing;
    // operator[] creates the "ML" pack even without a pack file. This runs after fillPacks, so the
    // moved questions come after the pack's own.
    countryPack& mali = t.countryPacks["ML"];
    for (const auto& textToMove : s.toMali) {
        auto it = std::find_if(t.bank.begin(), t.bank.end(),
                               [&](const Question& q) { return q.Theme == "afrique" && q.Text == textToMove; });
        if (it == t.bank.end()) {
            missing.push_back(textToMove);
            continue;
        }
        Question q = std::move(*it);
        t.bank.erase(it);
        q.Theme = "pays";
        mali.Questions.push_back(std::move(q));
    }
    // All missing texts are gathered before failing, so a single error lists every one of them.
    if (!missing.empty()) return error{"questions du Mali introuvables : " + joined(missing, " | ")};
    return {};
}

// Some computing questions belong to the digital theme, which has additions of its own.
result<void> moveDigitalQuestions(const contentSources& s, contentTables& t) {
    std::vector<std::string> missing;
    for (const auto& textToMove : s.toDigital) {
        auto it = std::find_if(t.bank.begin(), t.bank.end(),
                               [&](const Question& q) { return q.Theme == "informatique" && q.Text == textToMove; });
        if (it == t.bank.end())
            missing.push_back(textToMove);
        else
            it->Theme = "numerique";
    }
    if (!missing.empty()) return error{"questions du numérique introuvables : " + joined(missing, " | ")};
    // The additions are appended only after every retagged text has been found.
    for (const auto& r : s.digitalAdditions) t.bank.push_back(r.question);
    return {};
}

void fillJobs(const contentSources& s, contentTables& t) {
    for (const jobRow& r : jobRows_) {
        // Every job in the table gets an entry, with no questions when it has no file.
        job j{std::string(r.id), std::string(r.label), std::string(r.shortLabel), r.tech, {}};
        for (const auto& rows : s.jobs)
            if (rows.id == r.id) j.Questions = questionsOf(rows.questions);
        t.jobs.push_back(std::move(j));
    }
}

// A key names one question in the history, the hard set and the learning
// API, so two questions anywhere may never share one.
result<void> checkQuestionKeys(const contentTables& t) {
    std::set<std::string> keys;
    // A single set is shared by the bank, the packs and the jobs, so a key repeated across any of
    // them is caught. The first duplicate is reported.
    auto unique = [&](const Question& q) { return keys.insert(q.key()).second; };
    for (const auto& q : t.bank)
        if (!unique(q)) return error{"question en double : " + q.Text};
    for (const auto& [code, pack] : t.countryPacks)
        for (const auto& q : pack.Questions)
            if (!unique(q)) return error{"question en double : " + q.Text};
    for (const auto& j : t.jobs)
        for (const auto& q : j.Questions)
            if (!unique(q)) return error{"question en double : " + q.Text};
    return {};
}

// Cards: the program's rows, then the discoveries.
result<void> fillCards(contentSources& s, contentTables& t) {
    t.cards = std::move(s.cards);
    // Discoveries become "decouverte" cards after the program's rows.
    for (const auto& d : s.discoveries) t.cards.push_back({"decouverte", d.text, d.source});
    // A card is known by its text in the picker's recent list.
    std::set<std::string, std::less<>> cardTexts;
    for (const auto& c : t.cards)
        if (!cardTexts.insert(c.Text).second) return error{"carte en double : " + c.Text};
    for (const auto& [code, pack] : t.countryPacks)
        for (const auto& c : pack.Cards)
            if (!cardTexts.insert(c.Text).second) return error{"carte en double : " + c.Text};
    return {};
}

// Pictures: bank questions (those moved to a pack included), discoveries,
// the extra entries, then the packs' own.
void fillPictures(const contentSources& s, contentTables& t) {
    auto enter = [&](const std::string& text, const picture& p) {
        // insert_or_assign lets a later source replace an earlier picture for the same text, so a
        // pack's picture takes precedence.
        if (!p.name.empty()) t.pictures.insert_or_assign(text, p);
    };
    // Mali's moved questions are still in s.base, so their pictures are entered here under the
    // same text.
    for (const auto* rows : {&s.base, &s.more, &s.hard, &s.digitalAdditions})
        for (const auto& r : *rows) enter(r.question.Text, r.pic);
    for (const auto& d : s.discoveries) enter(d.text, d.pic);
    for (const auto& e : s.extraPictures) enter(e.text, e.pic);
    for (const auto& p : s.packs)
        for (const auto& r : p.questions)
            if (!r.pic.name.empty()) {
                t.countryPacks[p.code].Pictures.insert_or_assign(r.question.Text, r.pic);
                enter(r.question.Text, r.pic);
            }
}

}  // namespace

// The order matters. The moves need the bank and the ML pack. The key check needs the final themes
// and the jobs. fillCards must come after fillPacks. s is taken by value because fillPacks and
// fillCards move out of it.
result<contentTables> assembleContent(contentSources s) {
    contentTables t;
    fillBank(s, t);
    fillPacks(s, t);
    if (auto moved = moveMaliQuestions(s, t); !moved) return error{moved.message()};
    if (auto moved = moveDigitalQuestions(s, t); !moved) return error{moved.message()};
    fillJobs(s, t);
    if (auto checked = checkQuestionKeys(t); !checked) return error{checked.message()};
    if (auto filled = fillCards(s, t); !filled) return error{filled.message()};
    fillPictures(s, t);
    return t;
}

result<contentTables> loadEmbeddedContent() {
    std::map<std::string, std::string_view, std::less<>> files;
    for (std::string_view path : embeddedUnder(dataFolder))
        files.emplace(std::string(path.substr(dataFolder.size())), *embedded(path));
    auto sources = parseContentFiles(files);
    if (!sources) return error{"contenu intégré invalide : " + sources.message()};
    return assembleContent(std::move(*sources));
}

const result<contentTables>& builtinContent() {
    // A function-local static is initialised once, even with several threads. A failed load is
    // kept as it is and never retried.
    static const result<contentTables> tables = loadEmbeddedContent();
    return tables;
}

// Reports whether the built-in content loaded, with the load's error message when it did not.
result<void> contentReady() {
    const auto& c = builtinContent();
    if (!c) return error{c.message()};
    return {};
}

}  // namespace kalmeo
