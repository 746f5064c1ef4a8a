#pragma once
// Card categories, the built-in card table and the choice of the card of each break.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json_text.hpp"
#include "base/time.hpp"
#include "content/card.hpp"

namespace kalmeo {

struct Country;

struct category {
    std::string_view ID;
    std::string_view Label;    // the panel's name
    std::string_view Heading;  // drawn above the card during a break
};

inline constexpr std::array<category, 8> categories{{
    {"citations", "Citations", "Citation"},
    {"proverbes", "Proverbes", "Proverbe"},
    {"developpement", "Développement personnel", "Développement personnel"},
    {"finance", "Finance personnelle", "Finance"},
    {"entrepreneuriat", "Entrepreneuriat & pitch", "Entrepreneuriat"},
    {"mouvement", "Bouger & respirer", "À faire maintenant"},
    {"decouverte", "Le savais-tu ? (avec images)", "Le savais-tu ?"},
    {"perso", "Mes messages", "Pour toi"},
}};

const category* categoryByID(std::string_view id);
// The heading above a card: its category's, "Fête nationale" for the national
// day, empty for an unknown category.
std::string_view cardHeading(std::string_view category);

// The built-in cards: the program's rows, then the discovery cards. Euro
// amounts are left as "{{100}}" placeholders.
const std::vector<Card>& cards();

// What the user chose for the cards: the categories switched on and their own
// messages (the "perso" category).
struct cardChoice {
    std::map<std::string, bool> Categories;
    std::vector<std::string> Custom;
};

// The cards a draw chooses from for this choice and home country, in order; the
// whole built-in table when nothing is enabled.
std::vector<Card> cardCandidates(const cardChoice& c, const Country* home);

// The national-day card of the country at time t, and whether t (local date) is its national day.
std::pair<Card, bool> nationalDayCard(const Country* k, instant t);

// Chooses the card of each break, avoiding the texts shown lately.
struct cardPicker {
    std::vector<std::string> recent;  // oldest first
    std::string feteDay;              // local date of the last national-day card
    std::function<instant()> clock;   // the time of pick; empty reads now()

    // The card of a break: the national-day card of the home country on the first
    // break of that day, otherwise a drawn card with its euro amounts in the home
    // country's money. No home country: no national day, amounts in euros.
    Card pick(const cardChoice& c, const Country* home);
    Card draw(const cardChoice& c, const Country* home);
    bool seen(std::string_view text) const;
};

// A row of the panel's category list (also used for quiz themes).
struct categoryInfo {
    std::string ID;
    std::string Label;
    int Cards = 0;
    std::string Example;
    bool operator==(const categoryInfo&) const = default;
};

std::vector<categoryInfo> categoryInfos(const cardChoice& c);
void to_json(ojson& j, const categoryInfo& v);

}  // namespace kalmeo
