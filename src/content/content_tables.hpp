#pragma once
// Building the built-in content tables from the data files under
// "src/content/data/": parsing each file, then putting the lists together in
// their fixed order with the start-up checks.
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/result.hpp"
#include "content/card.hpp"
#include "content/questions.hpp"

namespace kalmeo {

// A question as written in a data file; pic.name is empty when it has no picture.
struct questionRow {
    Question question;
    picture pic;
};

struct discoveryRow {
    std::string text;
    std::string source;
    picture pic;
};

struct pictureRow {
    std::string text;
    picture pic;
};

struct packRows {
    std::string code;
    std::vector<questionRow> questions;
    std::vector<Card> cards;
};

struct jobRows {
    std::string id;
    std::vector<questionRow> questions;
};

// The parsed data files, before assembly.
struct contentSources {
    std::vector<questionRow> base;              // "base" of each theme file, in theme order
    std::vector<questionRow> more;              // culture "suite"
    std::vector<questionRow> hard;              // "difficiles" of each theme file
    std::vector<std::string> toMali;            // texts of "afrique" questions that belong to the "ML" pack
    std::vector<std::string> toDigital;         // texts of "informatique" questions that become "numerique"
    std::vector<questionRow> digitalAdditions;  // numerique "ajouts"
    std::vector<Card> cards;                    // cartes.json
    std::vector<discoveryRow> discoveries;      // decouvertes.json
    std::vector<pictureRow> extraPictures;      // images.json
    std::vector<packRows> packs;                // packs/XX.json, by code
    std::vector<jobRows> jobs;                  // metiers/<id>.json
};

struct contentTables {
    std::vector<Card> cards;
    std::vector<Question> bank;
    std::unordered_set<std::string> hardKeys;
    std::map<std::string, countryPack, std::less<>> countryPacks;
    std::vector<job> jobs;
    pictureTable pictures;
};

// Parses the data files given by their path under the data folder
// ("cartes.json", "questions/culture.json", "packs/SN.json"...). Any missing
// file, bad JSON, missing or unknown key or wrong type is an error naming the place.
result<contentSources> parseContentFiles(const std::map<std::string, std::string_view, std::less<>>& files);

// Puts the lists together in the fixed order: bank, hard set, the moves to the
// "ML" pack and to "numerique", then the pictures; refuses duplicate keys or
// card texts and move lists that name texts not found.
result<contentTables> assembleContent(contentSources sources);

// Parses and assembles the embedded data files (every call does the whole work).
result<contentTables> loadEmbeddedContent();
// The embedded data files, parsed and assembled once.
const result<contentTables>& builtinContent();
// Start-up asks this once: an error means the built-in content is inconsistent
// and the program must not start.
result<void> contentReady();

}  // namespace kalmeo
