/*
 * A fixed table of badges, each an ID, a display name, a hint and a predicate over the learner's
 * Progress record, exposed as a read-only span. Predicates test total right answers, right answers
 * within one theme, right answers to hard questions, the best streak, challenges won or the level
 * derived from XP. Every threshold is a plain "at least" test, so each predicate is true for any
 * record at or above its count.
 */
#include "quiz/badges.hpp"

namespace kalmeo {

namespace {

// Right answers recorded for one theme key; a theme the record has never seen counts as 0, so its
// badges stay unearned without a lookup error.
std::int64_t rightIn(const Progress& p, const char* theme) {
    auto it = p.ByTheme.find(theme);
    return it == p.ByTheme.end() ? 0 : it->second;
}

// Entries run from the smallest threshold to the largest within each group, and this order is the
// one callers walk. The theme strings passed to rightIn must match the record's theme keys
// exactly; "info-25", for instance, counts the "informatique" key.
const badge table[] = {
    {"premiere", "Premier pas", "Une première bonne réponse", [](const Progress& p) { return p.Correct >= 1; }},
    {"dix", "Bien parti", "10 bonnes réponses", [](const Progress& p) { return p.Correct >= 10; }},
    {"cinquante", "Curieux", "50 bonnes réponses", [](const Progress& p) { return p.Correct >= 50; }},
    {"cent", "Centurion", "100 bonnes réponses", [](const Progress& p) { return p.Correct >= 100; }},
    {"cinq-cents", "Savant", "500 bonnes réponses", [](const Progress& p) { return p.Correct >= 500; }},
    {"code-10", "Codeur en herbe", "10 bonnes réponses en code",
     [](const Progress& p) { return rightIn(p, "code") >= 10; }},
    {"code-50", "As du code", "50 bonnes réponses en code", [](const Progress& p) { return rightIn(p, "code") >= 50; }},
    {"afrique-10", "Voyageur africain", "10 bonnes réponses sur l'Afrique",
     [](const Progress& p) { return rightIn(p, "afrique") >= 10; }},
    {"afrique-30", "Expert de l'Afrique", "30 bonnes réponses sur l'Afrique",
     [](const Progress& p) { return rightIn(p, "afrique") >= 30; }},
    {"pays-10", "Enfant du pays", "10 bonnes réponses sur ton pays",
     [](const Progress& p) { return rightIn(p, "pays") >= 10; }},
    {"pays-30", "Ambassadeur", "30 bonnes réponses sur ton pays",
     [](const Progress& p) { return rightIn(p, "pays") >= 30; }},
    {"culture-25", "Encyclopédie", "25 bonnes réponses en culture générale",
     [](const Progress& p) { return rightIn(p, "culture") >= 25; }},
    {"info-25", "Geek", "25 bonnes réponses en informatique",
     [](const Progress& p) { return rightIn(p, "informatique") >= 25; }},
    {"sante-15", "Bien dans ses baskets", "15 bonnes réponses en santé",
     [](const Progress& p) { return rightIn(p, "sante") >= 15; }},
    {"difficile-10", "Tête bien faite", "10 bonnes réponses à des questions difficiles",
     [](const Progress& p) { return p.HardCorrect >= 10; }},
    {"difficile-50", "Cerveau d'acier", "50 bonnes réponses à des questions difficiles",
     [](const Progress& p) { return p.HardCorrect >= 50; }},
    {"serie-3", "Régulier", "3 jours de suite avec une bonne réponse",
     [](const Progress& p) { return p.BestStreak >= 3; }},
    {"serie-7", "Une semaine pleine", "7 jours de suite", [](const Progress& p) { return p.BestStreak >= 7; }},
    {"serie-30", "Inarrêtable", "30 jours de suite", [](const Progress& p) { return p.BestStreak >= 30; }},
    {"defi-1", "Défi relevé", "Gagner un défi « passer la pause »",
     [](const Progress& p) { return p.ChallengesWon >= 1; }},
    {"defi-10", "Imbattable", "Gagner 10 défis", [](const Progress& p) { return p.ChallengesWon >= 10; }},
    {"niveau-5", "Niveau 5", "Atteindre le niveau 5", [](const Progress& p) { return levelFor(p.XP) >= 5; }},
    {"niveau-10", "Niveau 10", "Atteindre le niveau 10", [](const Progress& p) { return levelFor(p.XP) >= 10; }},
};

}  // namespace

// The span views this static array, so it stays valid for the whole program and always holds the
// same 23 entries.
std::span<const badge> badges() { return table; }

}  // namespace kalmeo
