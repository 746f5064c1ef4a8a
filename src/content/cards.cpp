/*
 * Chooses the card shown at each break. pick first offers the home country's national-day card
 * once per local date, then draws from cardCandidates, avoiding texts in recent. Candidates come
 * from the loaded built-in table, the home country's pack and the user's own messages. The
 * picker's recent, feteDay and clock fields carry state from one break to the next.
 */
#include "content/cards.hpp"

#include <algorithm>
#include <cstdio>

#include "base/random.hpp"
#include "content/content_tables.hpp"
#include "content/countries.hpp"

namespace kalmeo {

namespace {

// This local date string is the key in feteDay that limits the national-day card to one per day.
std::string localDate(instant t) {
    civilTime c = localTime(t);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", c.year, c.month, c.day);
    return buf;
}

bool enabled(const cardChoice& c, std::string_view id) {
    // A category missing from the map counts as switched off.
    auto it = c.Categories.find(std::string(id));
    return it != c.Categories.end() && it->second;
}

Card drawFrom(cardPicker& p, const cardChoice& c, const Country* home) {
    std::vector<Card> candidates = cardCandidates(c, home);
    if (candidates.empty()) return {};  // only when the built-in content failed to load
    // These pointers point into candidates, which outlives them. drawn is copied before candidates
    // is destroyed.
    std::vector<const Card*> fresh;
    for (const auto& card : candidates)
        if (!p.seen(card.Text)) fresh.push_back(&card);
    Card drawn = fresh.empty() ? candidates[randomIndex(candidates.size())] : *fresh[randomIndex(fresh.size())];

    // Remember about two thirds of the candidates, so a card comes back only
    // after most of the others have been shown.
    p.recent.push_back(drawn.Text);
    // Example: 10 candidates keep 6 texts, 2 keep 1, and 1 candidate still keeps 1 because of the
    // max.
    std::size_t keep = std::max<std::size_t>(1, 2 * candidates.size() / 3);
    if (p.recent.size() > keep)
        p.recent.erase(p.recent.begin(), p.recent.begin() + static_cast<std::ptrdiff_t>(p.recent.size() - keep));
    return drawn;
}

}  // namespace

const category* categoryByID(std::string_view id) {
    for (const auto& c : categories)
        if (c.ID == id) return &c;
    return nullptr;
}

std::string_view cardHeading(std::string_view category) {
    if (category == "fete") return "Fête nationale";
    const auto* row = categoryByID(category);
    return row ? row->Heading : std::string_view();
}

const std::vector<Card>& cards() {
    // A static empty table stands in when loading failed, so callers always get a valid reference.
    static const std::vector<Card> none;
    const auto& c = builtinContent();
    return c ? c->cards : none;
}

// Builds the list in this order: built-in cards of enabled categories, then the home pack's, then
// the user's messages as "perso" cards with no source.
std::vector<Card> cardCandidates(const cardChoice& c, const Country* home) {
    std::vector<Card> out;
    for (const auto& card : cards())
        if (enabled(c, card.Category)) out.push_back(card);
    if (home) {
        auto pack = countryPacks().find(home->Code);
        if (pack != countryPacks().end())
            for (const auto& card : pack->second.Cards)
                if (enabled(c, card.Category)) out.push_back(card);
    }
    if (enabled(c, "perso"))
        for (const auto& message : c.Custom) out.push_back({"perso", message, ""});
    // The fallback uses only the built-in table; pack cards and custom messages are left out.
    if (out.empty()) out = cards();
    return out;
}

std::pair<Card, bool> nationalDayCard(const Country* k, instant t) {
    // An empty text means the country has no national day.
    if (!k || k->Day.Text.empty()) return {Card{}, false};
    civilTime local = localTime(t);
    if (local.month != k->Day.Month || local.day != k->Day.Day) return {Card{}, false};
    return {Card{"fete", k->Day.Text, "Bonne fête !"}, true};
}

Card cardPicker::pick(const cardChoice& c, const Country* home) {
    instant t = clock ? clock() : now();
    if (auto [fete, isDay] = nationalDayCard(home, t); isDay) {
        std::string today = localDate(t);
        // Only the first pick on that local date returns the national day; later picks that day
        // draw normally. The national-day card is not added to recent.
        if (feteDay != today) {
            feteDay = today;
            return fete;
        }
    }
    Card card = drawFrom(*this, c, home);
    card.Text = localizeMoney(card.Text, home);
    return card;
}

// Unlike pick, draw skips the national day and leaves the euro placeholders unconverted.
Card cardPicker::draw(const cardChoice& c, const Country* home) { return drawFrom(*this, c, home); }

bool cardPicker::seen(std::string_view text) const {
    return std::find(recent.begin(), recent.end(), text) != recent.end();
}

std::vector<categoryInfo> categoryInfos(const cardChoice& c) {
    std::vector<categoryInfo> out;
    for (const auto& row : categories) {
        categoryInfo info{std::string(row.ID), std::string(row.Label), 0, ""};
        // For "perso" the count is the user's messages, with no example; other rows count only the
        // built-in cards.
        if (row.ID == "perso") {
            info.Cards = static_cast<int>(c.Custom.size());
        } else {
            for (const auto& card : cards())
                if (card.Category == row.ID && info.Cards++ == 0) info.Example = card.Text;
        }
        out.push_back(std::move(info));
    }
    return out;
}

void to_json(ojson& j, const categoryInfo& v) {
    j = ojson::object();
    j["id"] = v.ID;
    j["label"] = v.Label;
    j["cards"] = v.Cards;
    j["example"] = v.Example;
}

}  // namespace kalmeo
