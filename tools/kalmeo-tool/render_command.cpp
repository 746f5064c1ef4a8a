// Draws one frame of a break screen into a PNG file. A real break state is made
// and driven by a simulated clock (key presses, answers, animation steps), so the
// picture is what the program would show at that moment.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

#include "base/files.hpp"
#include "base/text.hpp"
#include "commands.hpp"
#include "content/cards.hpp"
#include "overlay/break_screen.hpp"
#include "overlay/break_state.hpp"
#include "overlay/character.hpp"
#include "content/questions.hpp"
#include "quiz/picker.hpp"
#include "quiz/progress.hpp"
#include "render/fonts.hpp"
#include "render/picture_codec.hpp"
#include "render/png.hpp"
#include "render/raster_painter.hpp"
#include "scheduling/config.hpp"

namespace kalmeo::tool {

namespace {

// This text is printed for --aide and after any parse error.
constexpr const char* usage =
    "usage : kalmeo-tool render [--taille 1920x1080] [--echelle 1] [--temps S] [--duree S]\n"
    "         [--decor ciel|paysage] [--image FICHIER] [--jour|--nuit] [--sans-personnage]\n"
    "         [--carte CATEGORIE] [--texte T] [--source S]\n"
    "         [--quiz pause|passer] [--theme THEME] [--question MOTS] [--reponses jjf] [--depuis S]\n"
    "         [--xp N] [--serie N]\n"
    "         [--echap S] [--sans-passer] [--sans-report] [--graine N] [--sortie pause.png]\n"
    "  --temps : secondes depuis le début de la pause (au-delà de --duree : les 1,5 s d'adieu)\n"
    "  --reponses : j juste, f faux ; --depuis : secondes depuis la dernière réponse\n"
    "  --question : toujours la première question dont le texte ou le code contient MOTS\n";

// Removes only the first occurrence. A repeated flag leaves a copy in args, which parse then
// reports as an unknown option.
bool takeFlag(std::vector<std::string>& args, const std::string& name) {
    auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end()) return false;
    args.erase(it);
    return true;
}

std::optional<double> number(const std::string& text) {
    double v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must parse as one finite double: "1e3" is accepted, while "12px" and "inf"
    // are refused.
    if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

struct options {
    int width = 1920, height = 1080;
    double scale = 1;
    // When left unset, runToFrame chooses the frame time itself.
    std::optional<double> at;  // seconds into the break
    double length = 300;
    bool landscape = false;
    std::string picture;  // a user's picture as the photo backdrop
    // When left unset, the break keeps its own day or night.
    std::optional<bool> day;
    bool character = true;
    std::string category, text, source;
    // These flags let an empty --texte or --source still be used as given.
    bool textGiven = false, sourceGiven = false;
    std::string quizMode, theme, answers, question;
    // Seconds between the last planned answer and the frame.
    double since = 1;
    std::int64_t xp = 0, streak = 0;
    // Seconds before the frame at which Escape starts being held.
    std::optional<double> escape;
    bool allowSkip = true, canSnooze = true;
    std::int64_t seed = 0;
    std::string out = "pause.png";
};

// Reads the options; an error message when one is wrong.
std::string parse(std::vector<std::string>& args, options& o) {
    // Takes the option only if present and bounds it inclusively. The value is cast to the
    // target's type, so --xp 2.7 stores 2.
    auto num = [&](const char* name, auto& target, double lo, double hi) -> std::string {
        if (auto v = takeOption(args, name)) {
            auto n = number(*v);
            if (!n || *n < lo || *n > hi) return std::string("valeur invalide pour ") + name + " : " + *v;
            target = static_cast<std::remove_reference_t<decltype(target)>>(*n);
        }
        return {};
    };
    if (auto s = takeOption(args, "--taille")) {
        auto x = s->find('x');
        auto w = x == std::string::npos ? std::nullopt : number(s->substr(0, x));
        auto h = x == std::string::npos ? std::nullopt : number(s->substr(x + 1));
        // The text is split at its first 'x' and each side must lie from 16 to 8192. A fraction is
        // cut off by the cast, so "1920.5x1080" gives 1920.
        if (!w || !h || *w < 16 || *h < 16 || *w > 8192 || *h > 8192) return "taille invalide : " + *s;
        o.width = static_cast<int>(*w);
        o.height = static_cast<int>(*h);
    }
    double at = -1;
    // All seven options are taken out of args while the list is built, before any error is looked
    // at. Only the first error in list order is returned. --temps goes into a local with −1
    // meaning not given.
    for (auto err : {num("--echelle", o.scale, 0.5, 4), num("--temps", at, 0, 86400),
                     num("--duree", o.length, 0, 86400), num("--depuis", o.since, 0, 3600), num("--xp", o.xp, 0, 1e9),
                     num("--serie", o.streak, 0, 1e5), num("--graine", o.seed, 0, 1e9)})
        if (!err.empty()) return err;
    if (at >= 0) o.at = at;
    double esc = -1;
    if (auto err = num("--echap", esc, 0, 3600); !err.empty()) return err;
    if (esc >= 0) o.escape = esc;
    const std::string decor = takeOption(args, "--decor").value_or("ciel");
    if (decor != "ciel" && decor != "paysage") return "décor inconnu : " + decor;
    o.landscape = decor == "paysage";
    // --image turns on the landscape even when --decor is "ciel".
    if (auto f = takeOption(args, "--image")) o.picture = *f, o.landscape = true;
    if (takeFlag(args, "--jour")) o.day = true;
    // Checked after --jour, so --nuit wins when both flags are given.
    if (takeFlag(args, "--nuit")) o.day = false;
    o.character = !takeFlag(args, "--sans-personnage");
    o.category = takeOption(args, "--carte").value_or("");
    if (auto t = takeOption(args, "--texte")) o.text = *t, o.textGiven = true;
    if (auto s = takeOption(args, "--source")) o.source = *s, o.sourceGiven = true;
    o.quizMode = takeOption(args, "--quiz").value_or("");
    if (!o.quizMode.empty() && o.quizMode != "pause" && o.quizMode != "passer")
        return "mode de quiz inconnu : " + o.quizMode;
    o.theme = takeOption(args, "--theme").value_or("");
    o.question = takeOption(args, "--question").value_or("");
    if (!o.question.empty() && o.quizMode.empty()) return "--question demande --quiz";
    o.answers = takeOption(args, "--reponses").value_or("");
    if (o.answers.find_first_not_of("jf") != std::string::npos) return "réponses : j (juste) ou f (faux) seulement";
    if (!o.answers.empty() && o.quizMode.empty()) return "--reponses demande --quiz";
    o.allowSkip = !takeFlag(args, "--sans-passer");
    o.canSnooze = !takeFlag(args, "--sans-report");
    o.out = takeOption(args, "--sortie").value_or(o.out);
    // Anything left in args is unknown, and only the first such argument is reported.
    if (!args.empty()) return "option inconnue : " + args.front();
    return {};
}

Card chooseCard(const options& o, instant t, const audience& who) {
    // A given --texte makes the card directly, with category "perso" unless --carte is set and a
    // source that may be empty.
    if (o.textGiven) return {o.category.empty() ? "perso" : o.category, o.text, o.source};
    Config c = defaultConfig();
    // The default configuration is limited to the one category named by --carte. The picker's
    // clock is fixed at t.
    if (!o.category.empty()) c.Categories = std::map<std::string, bool>{{o.category, true}};
    cardPicker picker;
    picker.clock = [t] { return t; };
    Card card = picker.pick(cardChoiceOf(c), who.home);
    // --source replaces only the source of the picked card.
    if (o.sourceGiven) card.Source = o.source;
    return card;
}

// A user's picture as the photo backdrop, as a stored picture is used: the day
// picture only, the night made from it. An error message when it does not decode.
std::string usePicture(const std::string& file, breakState& b) {
    auto bytes = readFile(pathFromUtf8(file));
    auto pic = decodePicture(bytes.bytes);
    // The decode is tried even after a failed read. Either failure gives the same message.
    if (bytes.status != readStatus::ok || !pic) return "image illisible : " + file;
    // Replacing b.bg makes saveFrame report a user's picture, because --image also set the
    // landscape.
    b.bg = std::make_shared<const backdropSource>(
        backdropSource{"essai", nullptr, std::make_shared<const rgbaImage>(std::move(*pic))});
    return {};
}

themeSet themesFor(const std::string& theme) {
    themeSet themes;
    for (const auto& t : quizThemes)
        if (theme.empty() || t.ID == theme) themes[std::string(t.ID)] = true;
    return themes;
}

// The first question in play whose text or code holds the words.
std::optional<Question> questionContaining(const std::string& words, const audience& who) {
    // Searches the active bank for this audience in its own order. The match is a case-sensitive
    // substring test on the text or the code.
    for (const Question& q : activeBank(who))
        if (q.Text.find(words) != std::string::npos || q.Code.find(words) != std::string::npos) return q;
    return std::nullopt;
}

// Starts the quiz from next, with a progress held in memory only that the
// picker's level follows.
std::string startQuiz(const options& o, breakState& b, questionSource next, quizPicker& picker, instant start) {
    b.startQuiz(o.quizMode, std::move(next));
    if (!b.quiz) return "aucune question pour le thème « " + o.theme + " »";
    // This progress lives in memory only, so nothing is loaded or saved. LastDay is set to the
    // start's day only when the streak is above zero.
    auto progress = std::make_shared<Progress>();
    progress->XP = o.xp;
    progress->Streak = progress->BestStreak = o.streak;
    if (o.streak > 0) progress->LastDay = day(start);
    b.quiz->progress = progress;
    picker.level = [progress] { return progress->level(); };
    return {};
}

// Gives the next planned answer once its time has come: 2 s after its question
// shows (the first after the greeting), the last one --depuis seconds before the
// frame, whose time it sets when none was asked for.
std::string answerDue(const options& o, breakState& b, instant start, instant clock, std::size_t& given,
                      std::optional<instant>& frameAt) {
    // Nothing to do once every planned answer is given or when there is no quiz.
    if (given >= o.answers.size() || !b.quiz) return {};
    // The quiz ending with answers still left in the plan is reported as an error.
    if (b.quiz->done && !b.quiz->asking())
        return "le quiz s'est arrêté après " + std::to_string(given) + " réponse(s)";
    if (!b.quiz->asking()) return {};
    const bool last = given + 1 == o.answers.size();
    // An answer is due 2 s after its question shows, and never before 4 s into the break. A
    // question shown at 1 s is answered at 4 s, one shown at 7.5 s at 9.5 s.
    instant when = std::max(b.quiz->shownAt + 2s, start + 4s);
    // The last answer is placed --depuis seconds before a known frame: --temps 10 with --depuis 1
    // answers at 9 s. It is an error when that falls before the question showed.
    if (last && frameAt) when = *frameAt - fromSeconds(o.since);
    if (last && frameAt && when < b.quiz->shownAt)
        return "--temps trop court pour " + std::to_string(o.answers.size()) + " réponses";
    if (clock < when) return {};
    const int n = static_cast<int>(b.quiz->cur->choices.size());
    const int right = b.quiz->cur->answer;
    // A wrong answer is the choice after the right one, wrapped, so right 3 of 4 gives 0. Answers
    // are stamped with the exact due time, not the 16 ms step.
    if (!b.answer(o.answers[given] == 'j' ? right : (right + 1) % n, when))
        return "réponse " + std::to_string(given + 1) + " refusée (pause finie ?)";
    // With no --temps, the frame follows the last answer by --depuis seconds.
    if (++given == o.answers.size() && !frameAt) frameAt = when + fromSeconds(o.since);
    return {};
}

// Drives the break on the simulated clock, 16 ms a step, with its answers and its
// Escape hold, up to the frame's time, which clock then holds.
std::string runToFrame(const options& o, breakState& b, instant start, instant& clock) {
    const duration step = 16ms;
    std::optional<instant> frameAt;
    // The frame time is --temps if given. Otherwise it is 60 s when no answers are planned, and
    // left open for the last answer to set when some are.
    if (o.at) frameAt = start + fromSeconds(*o.at);
    else if (o.answers.empty()) frameAt = start + 60s;
    std::size_t given = 0;
    bool escPressed = false;
    for (clock = start;; clock += step) {
        // The clock is clamped so that the final step lands exactly on the frame time.
        if (frameAt && clock >= *frameAt) clock = *frameAt;
        if (auto err = answerDue(o, b, start, clock, given, frameAt); !err.empty()) return err;
        // Escape is pressed once, stamped at the frame time minus --echap but never before the
        // break starts, on the first step that reaches it.
        if (o.escape && frameAt && !escPressed && clock >= *frameAt - fromSeconds(*o.escape)) {
            b.escPress(std::max(start, *frameAt - fromSeconds(*o.escape)));
            escPressed = true;
        }
        const stepResult r = b.step(clock, o.allowSkip);
        // The frame's step has now been applied, so its opacity and phase are what gets drawn.
        if (frameAt && clock >= *frameAt) {
            const char* phase = r.done ? " (pause terminée)" : b.phase == fadingOut ? " (fondu de fin)" : "";
            std::printf("opacité %.3f%s\n", r.opacity, phase);
            return {};
        }
        // Cannot happen: a frame time is always found.
        if (clock > start + fromSeconds(o.length) + 1h) return "aucune image à montrer";
    }
}

// Draws the frame, says what it shows and saves it as PNG.
int saveFrame(const options& o, const breakState& b, instant start, instant clock) {
    rgbaImage img(o.width, o.height);
    rasterPainter p(viewOf(img), false, &overlayFonts());
    drawBreak(p, b, clock, o.allowSkip, static_cast<float>(o.width), static_cast<float>(o.height),
              static_cast<float>(o.scale));
    // Pixels are unpremultiplied after drawing and before PNG encoding.
    unpremultiply(img);

    const poseAt pose = b.pose(clock);
    // The pose name is printed with an explicit length taken from its size and data.
    std::printf("%.3f s dans la pause, reste %s, pose %.*s, %s%s\n", toSeconds(clock - start),
                countdownText(b.end - clock).c_str(), static_cast<int>(pose.name.size()), pose.name.data(),
                b.daytime ? "jour" : "nuit", b.landscape ? (b.bg ? ", image de l'utilisateur" : ", paysage") : "");
    // A quiz line is printed while a question is current, and the card line otherwise.
    if (b.quiz && b.quiz->cur)
        std::printf("quiz %s : %d / %d, défi %d juste(s) %d erreur(s)%s\n", b.quiz->mode.c_str(), b.quiz->score,
                    b.quiz->asked, b.quiz->wins, b.quiz->errors, b.quiz->done ? ", terminé" : "");
    else
        std::printf("carte %s : %s\n", b.card.Category.c_str(), b.card.Text.c_str());

    const std::filesystem::path path = pathFromUtf8(o.out);
    if (auto saved = saveFileAtomic(path, encodePNG(img)); !saved) {
        std::fprintf(stderr, "écriture impossible : %s : %s\n", o.out.c_str(), saved.message().c_str());
        return 1;
    }
    std::printf("%s\n", o.out.c_str());
    return 0;
}

// Prints the message to stderr and returns the exit code 1.
int failed(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

}  // namespace

int renderCommand(std::vector<std::string>& args) {
    options o;
    // --aide is honoured before any parsing, so other bad options are not reported.
    if (takeFlag(args, "--aide")) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (std::string err = parse(args, o); !err.empty()) {
        std::fprintf(stderr, "%s\n%s", err.c_str(), usage);
        return 2;
    }

    // A fixed start moved by --graine seconds, so the same options and seed always start at the
    // same instant, and a new seed shifts it.
    const instant start = utcInstant(2026, 6, 21, 10, 0, 0) + std::chrono::seconds(o.seed);
    // The default settings: the detected country, no job.
    const audience who = audienceOf(defaultConfig(), start);
    breakState b = newBreakState(start, fromSeconds(o.length), chooseCard(o, start, who), who);
    // These overrides are applied after the break state is made, so they replace whatever it set.
    if (o.day) b.daytime = *o.day;
    b.character = o.character;
    b.landscape = o.landscape;
    b.canSnooze = o.canSnooze;
    if (!o.picture.empty())
        if (auto err = usePicture(o.picture, b); !err.empty()) return failed(err);

    // The quiz, fed by a picker that keeps no history and reads the simulated clock.
    instant clock = start;
    quizPicker picker;
    // The picker reads clock by reference, so it follows the time that runToFrame advances.
    picker.nowFunc = [&clock] { return clock; };
    const themeSet themes = themesFor(o.theme);
    std::optional<Question> chosen;
    if (!o.question.empty()) {
        chosen = questionContaining(o.question, who);
        if (!chosen) return failed("aucune question ne contient « " + o.question + " »");
    }
    if (!o.quizMode.empty()) {
        // With --question, every question the session asks for is that same one.
        auto next = [&] { return chosen ? chosen : picker.pick(themes, who); };
        if (auto err = startQuiz(o, b, next, picker, start); !err.empty()) return failed(err);
    }

    if (auto err = runToFrame(o, b, start, clock); !err.empty()) return failed(err);
    return saveFrame(o, b, start, clock);
}

}  // namespace kalmeo::tool
