// The data folder's files, which a user may edit by hand: configuration, progress,
// question history, update state and the rhythm journal. Each decodes or is
// refused, what a decoded configuration schedules stays in range, and a decoded
// journal keeps its days within their bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "journal/journal_file.hpp"
#include "journal/rhythm_view.hpp"
#include "quiz/history.hpp"
#include "quiz/progress.hpp"
#include "scheduling/config.hpp"
#include "scheduling/scheduler.hpp"
#include "update/update_store.hpp"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kalmeo;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    if (auto decoded = decodeConfig(text)) {
        Config c = sanitized(*decoded);
        check(decodeConfig(configText(c)).ok());
        Scheduler s;
        s.cfg = c;
        const instant t0 = utcInstant(2026, 3, 2, 9);
        s.reschedule(t0);
        check(s.next - t0 >= 0ns && s.next - t0 <= 24h);
        check(fromMinutes(c.BreakMinutes) >= 0ns && fromMinutes(c.BreakMinutes) <= 120min);
        (void)s.status(t0, false);
    }

    Progress p;
    if (decodeProgress(text, p)) {
        p.recordAnswer("culture", true, true, utcInstant(2026, 3, 2, 9));
        p.recordChallenge(utcInstant(2026, 3, 2, 9));
        check(p.XP >= 0 && p.Answered >= 0 && p.Correct >= 0 && p.Streak >= 0);
        (void)progressText(p);
    }

    seenTable seen = decodeHistory(text);
    check(decodeHistory(historyText(seen)) == seen);

    if (auto state = decodeUpdateState(text)) (void)updateStateText(*state);

    Journal journal;
    if (decodeJournal(text, journal)) {
        for (const auto& [date, figures] : journal.Days) {
            DayFigures bounded = figures;
            bound(bounded);
            check(bounded == figures);
        }
        Journal again;
        check(decodeJournal(journalText(journal), again) && again.Days == journal.Days);
        (void)rhythmView(journal, utcInstant(2026, 3, 2, 9), 30);
    }
    return 0;
}
