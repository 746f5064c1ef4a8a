#pragma once
// The id lists that the configuration knows before the content tables exist:
// card categories, quiz themes and jobs, each in table order.
#include <array>
#include <string_view>

namespace kalmeo {

inline constexpr std::array<std::string_view, 8> categoryIds{
    "citations", "proverbes", "developpement", "finance", "entrepreneuriat", "mouvement", "decouverte", "perso"};

inline constexpr std::array<std::string_view, 8> quizThemeIds{
    "culture", "sante", "afrique", "pays", "metier", "numerique", "informatique", "code"};

inline constexpr std::array<std::string_view, 9> jobIds{
    "compta", "soins", "enseignement", "commerce", "droit", "bureau", "etudes", "informatique", "autre"};

}  // namespace kalmeo
