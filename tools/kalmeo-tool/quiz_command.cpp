// Plays a short quiz the way a break does, on a data directory: the questions
// come from the picker with that directory's history, the answers go into its
// progress, and both files are printed at the end.
#include <cstdio>

#include "base/files.hpp"
#include "base/random.hpp"
#include "base/text.hpp"
#include "commands.hpp"
#include "content/countries.hpp"
#include "content/ids.hpp"
#include "overlay/break_state.hpp"
#include "quiz/picker.hpp"
#include "quiz/progress.hpp"
#include "scheduling/config.hpp"

namespace kalmeo::tool {

namespace {

// The configuration as the program reads it, without creating the file.
Config readConfig(const std::filesystem::path& dir) {
    // Starts from the defaults. A config file replaces them only if it reads ok and decodes, and
    // either way the result is sanitized.
    Config c = defaultConfig();
    auto file = readFile(configPath(dir));
    if (file.status == readStatus::ok)
        if (auto decoded = decodeConfig(file.bytes)) c = std::move(*decoded);
    return sanitized(std::move(c));
}

std::string indented(std::string code) {
    // Puts four spaces after each newline. Adding 5 moves past the inserted "\n    ", so the same
    // newline is not found again: "a\nb" becomes "    a\n    b".
    for (std::size_t i = 0; (i = code.find('\n', i)) != std::string::npos; i += 5) code.replace(i, 1, "\n    ");
    return "    " + code;
}

void printQuestion(const quizSession& s) {
    const shownQuestion& q = *s.cur;
    std::printf("\n[%s%s] %s\n", themeShortLabel(q.Theme, s.who).c_str(), q.hard() ? ", difficile" : "", q.Text.c_str());
    if (!q.Code.empty()) std::printf("%s\n", indented(q.Code).c_str());
    for (std::size_t i = 0; i < q.choices.size(); ++i)
        std::printf("  %c. %s\n", static_cast<char>('A' + i), q.choices[i].c_str());
}

}  // namespace

int quizCommand(std::vector<std::string>& args) {
    auto dir = dataDir(args);
    Config cfg = readConfig(dir);
    // Without --mode the configured quiz mode is used, but "non" becomes "passer", so a quiz is
    // still played when the configuration turns it off.
    std::string mode = takeOption(args, "--mode").value_or(cfg.Quiz == "non" ? "passer" : cfg.Quiz);
    // "j" for a right answer, "f" for a wrong one; by default two in three are right.
    std::string plan = takeOption(args, "--reponses").value_or("");
    // A --reponses plan sets the count to its length, and --questions is then not read at all.
    // std::stoi throws when --questions is not a number.
    int count = plan.empty() ? std::stoi(takeOption(args, "--questions").value_or("5")) : static_cast<int>(plan.size());

    // The progress is shared, so the picker's level and the session both read and update the same
    // object.
    auto progress = std::make_shared<Progress>(loadProgress(progressPath(dir)));
    quizPicker picker;
    picker.store = quizHistoryPath(dir);
    picker.level = [progress] { return progress->level(); };
    instant t = now();
    // The lambda holds t by reference, so each advance of t below also moves the picker's clock.
    picker.nowFunc = [&t] { return t; };  // the simulated clock of the break
    const themeSet themes(cfg.QuizThemes->begin(), cfg.QuizThemes->end());

    const audience who = audienceOf(cfg, t);
    breakState b = newBreakState(t, fromMinutes(cfg.BreakMinutes), Card{}, who);
    b.startQuiz(mode, [&] { return picker.pick(themes, who); });
    if (!b.quiz) {
        std::printf("Pas de quiz (mode « %s » ou aucune question pour les thèmes choisis).\n", mode.c_str());
        return 1;
    }
    b.quiz->progress = progress;
    std::printf("Dossier de données : %s\nMode : %s, niveau %d\n", pathToUtf8(dir).c_str(), mode.c_str(),
                progress->level());

    quizSession& s = *b.quiz;
    for (int n = 0; n < count && s.asking(); ++n) {
        printQuestion(s);
        // Without a plan, each answer is right with probability two in three. With a plan, the
        // n-th letter decides.
        bool right = plan.empty() ? uniform01() < 2.0 / 3 : plan[static_cast<std::size_t>(n)] == 'j';
        // A wrong choice is the right index plus 1 to size−1, wrapped, so it never equals the
        // answer. With 4 choices and answer 2 it is 3, 0 or 1.
        int choice = right ? s.cur->answer
                           : (s.cur->answer + 1 + static_cast<int>(randomIndex(s.cur->choices.size() - 1))) %
                                 static_cast<int>(s.cur->choices.size());
        t += 4s;
        b.answer(choice, t);
        std::printf("→ %c : %s. %s\n", static_cast<char>('A' + choice), s.right() ? "Juste" : "Faux",
                    s.cur->Explain.c_str());
        // A cheer is printed only when it began at this answer's own time, so one that is still
        // showing is not printed again.
        if (s.cheering(t) && s.cheer.at == t) std::printf("★ %s\n", s.cheer.text.c_str());
        if (s.mode == "passer") std::printf("  défi : %d juste(s), %d erreur(s)%s%s\n", s.wins, s.errors,
                                            s.lost ? ", perdu" : "", s.skipAt.isSet() ? ", gagné" : "");
        // Steps the break 100 ms at a time until the next question is asked, the session ends or
        // the break fades out.
        while (!s.asking() && !s.done && b.phase != fadingOut) {
            t += 100ms;
            b.step(t, cfg.AllowSkip);
        }
    }
    std::printf("\nScore : %d / %d%s\n", s.score, s.asked,
                b.phase == fadingOut ? " — la pause se termine plus tôt" : "");

    // Both files are printed as they stand after the session, or "(absent)" when one does not read
    // ok.
    for (const auto& file : {progressPath(dir), quizHistoryPath(dir)}) {
        auto content = readFile(file);
        std::printf("\n%s :\n%s\n", pathToUtf8(file).c_str(),
                    content.status == readStatus::ok ? content.bytes.c_str() : "(absent)");
    }
    return 0;
}

}  // namespace kalmeo::tool
