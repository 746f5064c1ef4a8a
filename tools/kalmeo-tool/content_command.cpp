// Prints what the built-in content tables hold, or the list of pictures they
// name for the illustrators.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "base/assets.hpp"
#include "base/json_text.hpp"
#include "commands.hpp"
#include "content/cards.hpp"
#include "content/content_tables.hpp"
#include "content/questions.hpp"

namespace kalmeo::tool {

namespace {

// Builds one JSON object from the content tables. Card counts are kept per category, question
// counts per quiz theme, and item counts per country pack and per job. Totals are added for
// pictures, questions and hard keys.
ojson statistics() {
    ojson out = ojson::object();

    ojson cardCounts = ojson::object();
    for (const auto& row : categories) {
        // The "perso" category gets no entry, so the output holds no key for it at all.
        if (row.ID == "perso") continue;
        // Each category makes its own pass over every card, counting those whose Category equals
        // the row's ID.
        cardCounts[std::string(row.ID)] =
            std::count_if(cards().begin(), cards().end(), [&](const Card& c) { return c.Category == row.ID; });
    }
    out["cards"] = cardCounts;
    out["pictures"] = pictures().size();

    ojson themes = ojson::object();
    // These count questions with exactly six or exactly five choices. A question with any other
    // number of choices adds to neither.
    int six = 0, five = 0;
    for (const auto& q : bank()) {
        six += q.Choices.size() == 6;
        five += q.Choices.size() == 5;
    }
    for (const auto& row : quizThemes) {
        // These two themes get no entry of their own in "themes". Their questions, if they are in
        // the bank, still count in the bank total and the choice counts.
        if (row.ID == "pays" || row.ID == "metier") continue;
        int questions = 0, hard = 0, withPicture = 0;
        for (const auto& q : bank()) {
            if (q.Theme != row.ID) continue;
            ++questions;
            hard += q.hard();
            // A question counts as illustrated when pictureFor finds a picture for its text.
            withPicture += pictureFor(q.Text) != nullptr;
        }
        themes[std::string(row.ID)] = {{"questions", questions}, {"hard", hard}, {"pictures", withPicture}};
    }
    out["bank"] = {{"total", bank().size()}, {"themes", themes}, {"six_choices", six}, {"five_choices", five}};
    out["hard_keys"] = hardKeys().size();

    ojson packs = ojson::object();
    for (const auto& [code, pack] : countryPacks())
        packs[code] = {
            {"questions", pack.Questions.size()}, {"pictures", pack.Pictures.size()}, {"cards", pack.Cards.size()}};
    out["packs"] = packs;

    ojson jobCounts = ojson::object();
    // Entries are keyed by job ID, so a second job with the same ID replaces the first one's
    // count.
    for (const auto& j : jobs()) jobCounts[j.ID] = j.Questions.size();
    out["jobs"] = jobCounts;
    return out;
}

// One line per picture name and caption: how many texts show it and whether
// its file is already in the assets.
void listPictures() {
    // Uses are grouped by name and caption together. One picture name with two captions gives two
    // lines but only one file to look for.
    std::map<std::pair<std::string, std::string>, int> uses;
    for (const auto& [text, p] : pictures()) ++uses[{p.name, p.caption}];
    std::set<std::string> names;
    for (const auto& [key, n] : uses) names.insert(key.first);
    int missing = 0;
    for (const auto& [key, n] : uses) {
        bool present = embedded("assets/illustrations/" + key.first + ".jpg").has_value();
        std::printf("%s\t%s\t%d texte%s\t%s\n", key.first.c_str(), key.second.c_str(), n, n > 1 ? "s" : "",
                    present ? "présente" : "manquante");
    }
    // Missing files are counted once per distinct name, not once per printed line.
    for (const auto& name : names) missing += !embedded("assets/illustrations/" + name + ".jpg").has_value();
    std::fprintf(stderr, "%zu images, %d manquantes\n", names.size(), missing);
}

}  // namespace

int contentCommand(std::vector<std::string>& args) {
    // No other output is made until the content tables report ready. On failure the message goes
    // to stderr and the command returns 1.
    if (auto ready = contentReady(); !ready) {
        std::fprintf(stderr, "%s\n", ready.message().c_str());
        return 1;
    }
    // "--images" is found anywhere in args and any other argument is ignored.
    if (std::find(args.begin(), args.end(), "--images") != args.end()) {
        listPictures();
        return 0;
    }
    std::printf("%s\n", jsonText(statistics()).c_str());
    return 0;
}

}  // namespace kalmeo::tool
