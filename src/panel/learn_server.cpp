/*
 * Serves the learning quiz over HTTP: it draws a question, keeps it pending under a random id, and
 * later scores the answer sent back with that id. question and answer share the pending map and
 * the recent answer places, both guarded by mu_, while the question choice and the recorded
 * progress go through the data directory. The draw must come first, since an answer only counts
 * while its id is still pending. registerRoutes binds these methods to JSON routes and also serves
 * the embedded illustration files that learnPictureFor points to.
 */
#include "panel/learn_server.hpp"

#include "base/assets.hpp"
#include "base/json_object.hpp"
#include "base/random.hpp"
#include "base/text.hpp"
#include "content/cards.hpp"
#include "content/questions.hpp"
#include "quiz/learning.hpp"
#include "panel/settings_state.hpp"
#include "render/pictures.hpp"
#include "scheduling/config.hpp"

namespace kalmeo {

void to_json(ojson& j, const learnPicture& v) {
    j = ojson::object();
    j["url"] = v.Url;
    j["legende"] = v.Caption;
    j["credit"] = v.Credit;
}

void to_json(ojson& j, const learnQuestion& v) {
    j = ojson::object();
    j["id"] = v.ID;
    j["theme"] = v.Theme;
    j["texte"] = v.Text;
    if (!v.Code.empty()) j["code"] = v.Code;
    j["choix"] = v.Choices;
    j["difficile"] = v.Hard;
}

void to_json(ojson& j, const learnResult& v) {
    j = ojson::object();
    j["juste"] = v.Right;
    j["bonne"] = v.Good;
    j["explication"] = v.Explain;
    if (v.Image) j["image"] = *v.Image;
    if (!v.Fete.empty()) j["fete"] = v.Fete;
    j["progression"] = v.Progress;
}

void to_json(ojson& j, const learnCard& v) {
    j = ojson::object();
    j["texte"] = v.Text;
    j["source"] = v.Source;
    if (v.Image) j["image"] = *v.Image;
}

std::optional<learnPicture> learnPictureFor(std::string_view text) {
    const picture* pic = shownPictureFor(text);
    if (!pic) return std::nullopt;
    // The url is relative, and the illustrations route below serves the same name from the
    // embedded assets.
    return learnPicture{"illustrations/" + pic->name + ".jpg", pic->caption, creditLine(pic->name)};
}

std::vector<learnCard> discoveryCards() {
    std::vector<learnCard> out;
    for (const auto& card : cards())
        if (card.Category == "decouverte") out.push_back({card.Text, card.Source, learnPictureFor(card.Text)});
    return out;
}

learnServer::learnServer(std::filesystem::path dataDir, std::function<instant()> clock)
    : dataDir_(std::move(dataDir)), clock_(std::move(clock)) {}

result<std::optional<learnQuestion>> learnServer::question(std::string_view theme) {
    auto read = readConfigLocked(dataDir_);
    if (!read) return error{read.message()};
    const Config& cfg = *read;
    themeSet themes;
    bool known = false;
    // When the theme matches a known one, only that theme is enabled. Any other value, including
    // the empty string sent when the query has no theme, falls back to the themes in the config,
    // or to none when the config sets no themes.
    for (const auto& row : quizThemes) known = known || row.ID == theme;
    if (known) {
        themes.emplace(std::string(theme), true);
    } else if (cfg.QuizThemes) {
        for (const auto& [id, on] : *cfg.QuizThemes) themes.emplace(id, on);
    }
    const audience who = audienceOf(cfg, currentTime());
    auto picked = pickLearningQuestion(themes, who, dataDir_);
    if (!picked) return error{picked.message()};
    const std::optional<Question>& q = *picked;
    // No question fits the themes and audience: the route turns this into a 404.
    if (!q) return std::optional<learnQuestion>();

    learnQuestion out;
    {
        std::lock_guard lock(mu_);
        std::size_t n = places_.size();
        // If the last two answers sat at the same place, shuffle is told to avoid that place. With
        // places_ ending {…, 2, 2}, avoid is 2. With {…, 1, 2}, or with fewer than two entries, it
        // is -1.
        int avoid = n >= 2 && places_[n - 1] == places_[n - 2] ? places_[n - 1] : -1;
        shownQuestion shown = shuffle(avoid, *q);
        places_.push_back(shown.answer);
        // Trims from the front so that only the keptPlaces most recent places remain.
        if (places_.size() > keptPlaces) places_.erase(places_.begin(), places_.end() - keptPlaces);
        // Once the map holds more than maxPendingQuestions, it is replaced by an empty one. Every
        // question drawn before then expires and its answer gets a 410.
        if (!pending_ || pending_->size() > maxPendingQuestions) pending_.emplace();
        std::string id;
        do {
            // Retried until the id is not already pending, so two pending questions never share an
            // id.
            id = hexId(8);
        } while (pending_->count(id));
        out = {id, themeShortLabel(shown.Theme, who), shown.Text, shown.Code, shown.choices, shown.hard()};
        (*pending_)[id] = {std::move(shown), currentTime()};
    }
    return std::optional(std::move(out));
}

result<std::optional<learnResult>> learnServer::answer(std::string_view id, std::int64_t choice) {
    std::optional<pendingQuestion> found;
    {
        std::lock_guard lock(mu_);
        if (pending_) {
            auto it = pending_->find(std::string(id));
            if (it != pending_->end()) {
                // Taken out under the lock, so each id is scored at most once even when two
                // answers for it arrive together.
                found = std::move(it->second);
                pending_->erase(it);
            }
        }
    }
    // An out-of-range choice also consumes the question. The caller cannot tell it from an unknown
    // id: both give nothing.
    if (!found || choice < 0 || choice >= static_cast<std::int64_t>(found->q.choices.size()))
        return std::optional<learnResult>();
    const shownQuestion& q = found->q;
    bool right = choice == q.answer;
    auto outcome = recordLearningAnswer(q, right, currentTime(), dataDir_);
    if (!outcome) {
        // Nothing was counted: the same answer may be sent again.
        std::lock_guard lock(mu_);
        if (pending_) pending_->emplace(std::string(id), std::move(*found));
        return error{outcome.message()};
    }
    return std::optional(learnResult{right, q.answer, q.Explain, learnPictureFor(q.Text), outcome->earned.text(),
                                     outcome->progress});
}

std::optional<int> learnServer::rightPlace(std::string_view id) const {
    std::lock_guard lock(mu_);
    if (!pending_) return std::nullopt;
    auto it = pending_->find(std::string(id));
    if (it == pending_->end()) return std::nullopt;
    return it->second.q.answer;
}

std::size_t learnServer::pendingCount() const {
    std::lock_guard lock(mu_);
    return pending_ ? pending_->size() : 0;
}

std::vector<int> learnServer::recentPlaces() const {
    std::lock_guard lock(mu_);
    return places_;
}

void learnServer::setRecentPlaces(std::vector<int> places) {
    std::lock_guard lock(mu_);
    places_ = std::move(places);
}

namespace {

httpResponse uncachedJson(const ojson& value) {
    httpResponse res = jsonResponse(value);
    res.headers.emplace_back("Cache-Control", "no-store");
    return res;
}

// The answer request: "id" (string) and "choix" (integer), keys matched without
// regard to case, unknown keys ignored.
bool decodeAnswer(std::string_view body, std::string& id, std::int64_t& choice) {
    auto doc = decodeObject(body);
    if (!doc) return false;
    for (auto it = doc->begin(); it != doc->end(); ++it) {
        const ojson& v = it.value();
        if (equalsIgnoreCaseAscii(it.key(), "id")) {
            if (v.is_string()) id = v.get<std::string>();
            else if (!v.is_null()) return false;
        } else if (equalsIgnoreCaseAscii(it.key(), "choix")) {
            if (v.is_number_unsigned()) {
                auto u = v.get<std::uint64_t>();
                // A value above INT64_MAX is clamped rather than wrapped, so it fails the range
                // check in answer instead of becoming negative.
                choice = u > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(u);
            } else if (v.is_number_integer()) {
                // A null value is accepted and leaves the caller's value as it was: an empty id,
                // or choice 0.
                choice = v.get<std::int64_t>();
            } else if (!v.is_null()) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

void learnServer::registerRoutes(router& r, const std::string& prefix) {
    // Body limit 0: any body is refused before it is read.
    r.add("GET", prefix + "/api/apprendre/question", 0, [this](const httpRequest& req, const routeParams&) {
        // Drawing a question writes the history and keeps it pending: a HEAD, which
        // must change nothing, is refused instead of answered from a real draw.
        if (req.method == "HEAD") {
            httpResponse res = textResponse(405, "405 method not allowed");
            res.headers.emplace_back("Allow", "GET");
            return res;
        }
        auto q = question(queryValue(req.query(), "theme").value_or(""));
        if (!q) return textResponse(500, q.message());
        if (!*q) return textResponse(404, noQuestionText);
        return uncachedJson(**q);
    });

    r.add("POST", prefix + "/api/apprendre/reponse", answerBodyLimit,
          [this](const httpRequest& req, const routeParams&) {
              std::string id;
              std::int64_t choice = 0;
              // A body over answerBodyLimit is never read, so it cannot be decoded and is refused
              // like malformed JSON.
              if (req.bodyTooLarge || !decodeAnswer(req.body, id, choice)) return textResponse(400, badRequestText);
              auto result = answer(id, choice);
              if (!result) return textResponse(500, result.message());
              // Unknown, already answered, expired or out-of-range: the question is reported as
              // gone.
              if (!*result) return textResponse(410, expiredQuestionText);
              return uncachedJson(**result);
          });

    r.add("GET", prefix + "/api/apprendre/decouvertes", 0,
          [](const httpRequest&, const routeParams&) { return uncachedJson(discoveryCards()); });

    r.add("GET", prefix + "/illustrations/{name...}", 0, [](const httpRequest&, const routeParams& params) {
        const std::string& name = params.at("name");
        // Requires a bare file name ending in .jpg with no slash or backslash, so the lookup stays
        // directly inside the illustrations directory. Any other name, or a file that is not
        // embedded, gives a 404.
        if (name.find_first_of("/\\") == std::string::npos && name.ends_with(".jpg"))
            if (auto bytes = embedded("assets/illustrations/" + name))
                return httpResponse{200,
                                    {{"Content-Type", "image/jpeg"}, {"Cache-Control", "max-age=86400"}},
                                    std::string(*bytes)};
        return textResponse(404, notFoundText);
    });
}

}  // namespace kalmeo
