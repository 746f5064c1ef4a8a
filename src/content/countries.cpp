/*
 * Holds the fixed table of countries with their money, position, whole-hour UTC offsets and
 * national day, built once on first use, and looks it up by code, by accent-folded name and by the
 * local UTC offset. The user's country comes from a detector that can be replaced; its upper-cased
 * answer is cached under a mutex and refreshed after five seconds. Card texts carry euro amounts
 * as {{digits}} markers. localizeMoney converts them with the country's factor, rounds them with
 * roundNice and writes them with groupDigits.
 */
#include "content/countries.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "base/text.hpp"

namespace kalmeo {

// Indexed by month - 1, so callers pass months 1 to 12.
const char* const monthNames[12] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                    "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};

nationalDay independence(std::string_view the, int month, int day, int year) {
    // The first of the month is written "1er", as French dates are; other days are plain numbers.
    std::string dayText = day == 1 ? "1er" : std::to_string(day);
    // For ind("le Mali", 9, 22, 1960) this gives "Aujourd'hui, le Mali fête son indépendance,
    // proclamée le 22 septembre 1960."
    std::string text = "Aujourd'hui, " + std::string(the) + " fête son indépendance, proclamée le " + dayText + " " +
                       monthNames[month - 1] + " " + std::to_string(year) + ".";
    return {month, day, std::move(text)};
}

namespace {

// Non-breaking space in UTF-8, put between digit groups and before the currency name so an amount
// never splits across lines.
const char* const nbsp = "\u00A0";

// Factor is units per euro, so a euro amount is multiplied by 500 for the FCFA and left as it is
// for the euro.
currency fcfa() { return {"FCFA", 500}; }
currency euro() { return {"€", 1}; }
// A national day whose sentence is written out in full rather than built by independence.
nationalDay own(int month, int day, const char* text) { return {month, day, text}; }

// An empty {} day means the country has none. countries() keeps this order, and countryByCode
// returns the first entry whose code matches.
std::vector<Country> buildCountries() {
    auto ind = [](const char* the, int m, int d, int y) { return independence(the, m, d, y); };
    // Code, name, with article, region, money, latitude, longitude, UTC offsets, national day.
    return {
        {"ML", "Mali", "le Mali", "Afrique de l'Ouest", fcfa(), 12.64, -8, {0}, ind("le Mali", 9, 22, 1960)},
        {"SN", "Sénégal", "le Sénégal", "Afrique de l'Ouest", fcfa(), 14.69, -17.45, {0},
         own(4, 4, "Aujourd'hui, le Sénégal fête son indépendance, célébrée chaque 4 avril depuis 1960.")},
        {"CI", "Côte d'Ivoire", "la Côte d'Ivoire", "Afrique de l'Ouest", fcfa(), 5.35, -4.02, {0},
         ind("la Côte d'Ivoire", 8, 7, 1960)},
        {"BF", "Burkina Faso", "le Burkina Faso", "Afrique de l'Ouest", fcfa(), 12.37, -1.52, {0},
         own(12, 11, "Aujourd'hui, le Burkina Faso célèbre sa fête nationale, en souvenir de la proclamation de la "
                     "République, le 11 décembre 1958.")},
        {"GN", "Guinée", "la Guinée", "Afrique de l'Ouest", {"francs guinéens", 10000}, 9.64, -13.58, {0},
         ind("la Guinée", 10, 2, 1958)},
        {"NE", "Niger", "le Niger", "Afrique de l'Ouest", fcfa(), 13.51, 2.11, {1}, ind("le Niger", 8, 3, 1960)},
        {"CM", "Cameroun", "le Cameroun", "Afrique centrale", fcfa(), 3.87, 11.52, {1},
         own(5, 20, "Aujourd'hui, le Cameroun célèbre sa fête nationale, en souvenir du référendum du 20 mai 1972 "
                    "qui fit du pays un État unitaire.")},
        {"CD", "RD Congo", "la RD Congo", "Afrique centrale", {"$", 1}, -4.32, 15.31, {1},
         ind("la RD Congo", 6, 30, 1960)},
        {"MA", "Maroc", "le Maroc", "Afrique du Nord", {"dirhams", 10}, 34.02, -6.84, {1, 0},
         own(11, 18, "Aujourd'hui, le Maroc célèbre la fête de l'Indépendance, retrouvée en 1956.")},
        {"FR", "France", "la France", "Europe", euro(), 48.86, 2.35, {1, 2},
         own(7, 14, "Aujourd'hui, la France célèbre sa fête nationale, en souvenir de la prise de la Bastille, "
                    "en 1789, et de la fête de la Fédération, en 1790.")},
        {"BE", "Belgique", "la Belgique", "Europe", euro(), 50.85, 4.35, {1, 2},
         own(7, 21, "Aujourd'hui, la Belgique célèbre sa fête nationale, en souvenir du serment de Léopold Ier, "
                    "premier roi des Belges, le 21 juillet 1831.")},
        {"CA", "Canada", "le Canada", "Amérique du Nord", {"$", 1.5}, 45.42, -75.7, {-5, -4},
         own(7, 1, "Aujourd'hui, c'est la fête du Canada, en souvenir de la Confédération du 1er juillet 1867.")},
        {"BJ", "Bénin", "le Bénin", "Afrique de l'Ouest", fcfa(), 6.5, 2.6, {1}, ind("le Bénin", 8, 1, 1960)},
        {"TG", "Togo", "le Togo", "Afrique de l'Ouest", fcfa(), 6.13, 1.22, {0}, ind("le Togo", 4, 27, 1960)},
        {"MR", "Mauritanie", "la Mauritanie", "Afrique de l'Ouest", {"ouguiyas", 40}, 18.08, -15.98, {0},
         ind("la Mauritanie", 11, 28, 1960)},
        {"GH", "Ghana", "le Ghana", "Afrique de l'Ouest", {"cedis", 15}, 5.6, -0.19, {0}, ind("le Ghana", 3, 6, 1957)},
        {"NG", "Nigeria", "le Nigeria", "Afrique de l'Ouest", {"nairas", 1500}, 9.06, 7.49, {1},
         ind("le Nigeria", 10, 1, 1960)},
        {"TD", "Tchad", "le Tchad", "Afrique centrale", fcfa(), 12.11, 15.04, {1}, ind("le Tchad", 8, 11, 1960)},
        {"GA", "Gabon", "le Gabon", "Afrique centrale", fcfa(), 0.39, 9.45, {1}, ind("le Gabon", 8, 17, 1960)},
        {"CG", "Congo", "le Congo", "Afrique centrale", fcfa(), -4.27, 15.28, {1}, ind("le Congo", 8, 15, 1960)},
        {"CF", "Centrafrique", "la Centrafrique", "Afrique centrale", fcfa(), 4.39, 18.56, {1},
         ind("la Centrafrique", 8, 13, 1960)},
        {"RW", "Rwanda", "le Rwanda", "Afrique de l'Est", {"francs rwandais", 1500}, -1.94, 30.06, {2},
         ind("le Rwanda", 7, 1, 1962)},
        {"BI", "Burundi", "le Burundi", "Afrique de l'Est", {"francs burundais", 3000}, -3.43, 29.92, {2},
         ind("le Burundi", 7, 1, 1962)},
        {"DJ", "Djibouti", "Djibouti", "Afrique de l'Est", {"francs djiboutiens", 200}, 11.59, 43.15, {3},
         ind("Djibouti", 6, 27, 1977)},
        {"KM", "Comores", "les Comores", "Océan Indien", {"francs comoriens", 500}, -11.7, 43.26, {3},
         own(7, 6, "Aujourd'hui, les Comores fêtent leur indépendance, proclamée le 6 juillet 1975.")},
        {"MG", "Madagascar", "Madagascar", "Océan Indien", {"ariarys", 5000}, -18.88, 47.51, {3},
         ind("Madagascar", 6, 26, 1960)},
        {"DZ", "Algérie", "l'Algérie", "Afrique du Nord", {"dinars", 150}, 36.75, 3.06, {1},
         ind("l'Algérie", 7, 5, 1962)},
        {"TN", "Tunisie", "la Tunisie", "Afrique du Nord", {"dinars", 3}, 36.81, 10.18, {1},
         ind("la Tunisie", 3, 20, 1956)},
        {"CH", "Suisse", "la Suisse", "Europe", {"francs suisses", 1}, 46.95, 7.45, {1, 2},
         own(8, 1, "Aujourd'hui, c'est la fête nationale suisse, en souvenir du pacte de 1291.")},
        {"LU", "Luxembourg", "le Luxembourg", "Europe", euro(), 49.61, 6.13, {1, 2},
         own(6, 23, "Aujourd'hui, le Luxembourg célèbre sa fête nationale.")},
        {"HT", "Haïti", "Haïti", "Caraïbes", {"gourdes", 150}, 18.54, -72.34, {-5, -4},
         own(1, 1, "Aujourd'hui, Haïti fête son indépendance, proclamée le 1er janvier 1804\u00A0: la première "
                   "république noire du monde.")},
        {"US", "États-Unis", "les États-Unis", "Amérique du Nord", {"$", 1}, 38.9, -77.04, {-5, -4},
         own(7, 4, "Aujourd'hui, les États-Unis fêtent leur indépendance, déclarée le 4 juillet 1776.")},
        {"GB", "Royaume-Uni", "le Royaume-Uni", "Europe", {"£", 1}, 51.51, -0.13, {0, 1}, {}},
        {"DE", "Allemagne", "l'Allemagne", "Europe", euro(), 52.52, 13.4, {1, 2}, {}},
        {"ES", "Espagne", "l'Espagne", "Europe", euro(), 40.42, -3.7, {1, 2}, {}},
        {"IT", "Italie", "l'Italie", "Europe", euro(), 41.9, 12.5, {1, 2}, {}},
        {"PT", "Portugal", "le Portugal", "Europe", euro(), 38.72, -9.14, {0, 1}, {}},
        {"NL", "Pays-Bas", "les Pays-Bas", "Europe", euro(), 52.37, 4.9, {1, 2}, {}},
    };
}

// Shared by every caller of detectedCountry through the mutex: the replacement detector (empty
// means the platform one), whether a code is cached, when it was detected and the upper-cased
// code.
struct detectionCache {
    std::mutex mutex;
    std::function<std::string()> detector;
    bool done = false;
    instant at;
    std::string code;
};

detectionCache& cache() {
    // A function-local static is built on first use, so it exists before any caller locks its
    // mutex.
    static detectionCache c;
    return c;
}

}  // namespace

const std::vector<Country>& countries() {
    // Built once on the first call. The pointers from countryByCode and countriesByName point into
    // this vector and stay valid for the rest of the program.
    static const std::vector<Country> table = buildCountries();
    return table;
}

bool Country::livesIn(instant t) const {
    int offset = utcOffset(t);
    // Offsets are in hours, while utcOffset(t) is compared in seconds: an offset of 7200 matches a
    // country that lists 2.
    return std::any_of(Offsets.begin(), Offsets.end(), [&](int h) { return h * 3600 == offset; });
}

const Country* countryByCode(std::string_view code) {
    // Lookup ignores ASCII case, so "sn" finds the Sénégal entry; an unknown code gives nullptr.
    std::string upper = toUpperAscii(std::string(code));
    for (const auto& k : countries())
        if (k.Code == upper) return &k;
    return nullptr;
}

std::string accentFolder(std::string_view s) {
    // Only these six accented letters are folded, matched as their multi-byte UTF-8 sequences;
    // every other byte is copied unchanged.
    static const std::pair<std::string_view, char> folds[] = {
        {"É", 'E'}, {"é", 'e'}, {"è", 'e'}, {"ô", 'o'}, {"ï", 'i'}, {"î", 'i'}};
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        bool folded = false;
        for (const auto& [from, to] : folds)
            if (s.substr(i).starts_with(from)) {
                out += to;
                i += from.size();
                folded = true;
                break;
            }
        if (!folded) out += s[i++];
    }
    return out;
}

std::vector<const Country*> countriesByName() {
    std::vector<const Country*> out;
    for (const auto& k : countries()) out.push_back(&k);
    // Plain byte order would put "États-Unis" after every ASCII name, because É starts with a byte
    // above all ASCII letters. Folded, it sorts as "Etats-Unis" among the E names. Folding runs
    // again on each comparison.
    std::sort(out.begin(), out.end(),
              [](const Country* a, const Country* b) { return accentFolder(a->Name) < accentFolder(b->Name); });
    return out;
}

void setCountryDetector(std::function<std::string()> detector) {
    auto& c = cache();
    std::lock_guard lock(c.mutex);
    c.detector = std::move(detector);
    // Clearing done makes the next detectedCountry call ask the new detector at once rather than
    // return the old code.
    c.done = false;
}

std::string detectedCountry(instant t) {
    auto& c = cache();
    std::lock_guard lock(c.mutex);
    // Detection runs when nothing is cached, when 5 seconds or more have passed, or when t is
    // earlier than the last detection. After a detection at 10 s, a call at 14 s returns the
    // cached code and a call at 15 s detects again.
    if (!c.done || t - c.at >= 5s || t < c.at) {
        // Upper-casing here lets detectors answer in either case. An empty answer is cached like
        // any other.
        c.code = toUpperAscii(c.detector ? c.detector() : detectCountryCode());
        c.at = t;
        c.done = true;
    }
    return c.code;
}

std::int64_t roundNice(double x) {
    // A user's message may hold any number of digits: amounts stop at a trillion
    // millions rather than wrapping around.
    constexpr std::int64_t largest = 1'000'000'000'000'000'000;
    // Written as a negated comparison so that NaN also gives the cap, besides any value at or
    // above 10^18.
    if (!(x < static_cast<double>(largest))) return largest;
    // Below 1000 the value is only rounded to the nearest whole number: 999.6 gives 1000 and 42.4
    // gives 42.
    if (x < 1000) return static_cast<std::int64_t>(std::round(x));
    int k = static_cast<int>(std::floor(std::log(x) * 0.4342944819032518));
    // p is 10^(k-2). Rounding x / p and multiplying back drops every digit below p: with p = 1000,
    // 123456 becomes 123 * 1000 = 123000.
    double p = std::pow(10.0, k - 2);
    return static_cast<std::int64_t>(std::round(x / p) * p);
}

std::string groupDigits(std::int64_t n) {
    // The magnitude is negated in unsigned arithmetic, so the most negative int64 converts without
    // overflow.
    std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    std::string digits = std::to_string(magnitude);
    std::string out = n < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        std::size_t after = digits.size() - i;
        // after counts the digits from this one to the end. A separator goes before each digit
        // that starts a group of three, but never at the front. For 1234567 it goes before the 2
        // and the 5, giving 1 234 567 with non-breaking spaces.
        if (i > 0 && after % 3 == 0) out += nbsp;
        out += digits[i];
    }
    return out;
}

std::string localizeMoney(std::string_view s, const Country* k) {
    // Without a country, amounts stay in euros.
    currency money = k ? k->Money : euro();
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        if (s.substr(i, 2) == "{{") {
            std::size_t j = i + 2;
            while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
            // A marker is only {{, at least one digit, then }}. "{{}}", "{{1.5}}" and an unclosed
            // "{{12" are copied as ordinary text.
            if (j > i + 2 && s.substr(j, 2) == "}}") {
                double n = std::strtod(std::string(s.substr(i + 2, j - i - 2)).c_str(), nullptr);
                // With the FCFA, "{{1000}}" becomes 1000 * 500 = 500000, written "500 000 FCFA";
                // in euros, "{{20}}" becomes "20 €".
                out += groupDigits(roundNice(n * money.Factor)) + nbsp + money.Name;
                i = j + 2;
                continue;
            }
        }
        // Bytes outside markers are copied one by one, so UTF-8 text passes through unchanged.
        out += s[i++];
    }
    return out;
}

}  // namespace kalmeo
