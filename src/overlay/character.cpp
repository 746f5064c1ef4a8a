/*
 * Decides and draws the character in a side margin. pose picks a named pose from the break's time,
 * the Escape hold and the quiz's state. stagePlanFor builds the seeded stops, place finds the
 * current one, and characterOffset and animating derive rise, sink and hop from stop times and the
 * pose's start. drawCharacter combines these to place a plain or mirrored sprite.
 */
#include "overlay/character.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "render/pcg.hpp"
#include "render/sprite.hpp"

namespace kalmeo {

namespace {

double seconds(duration d) { return toSeconds(d); }

}  // namespace

poseAt breakState::pose(instant now) const {
    const instant greetEnd = start + greetLength;
    // Checks run by priority: past the end the heart wins over a held Escape, which wins over the
    // greeting and the quiz.
    if (now >= end) return {"coeur", end};
    if (escDownAt.isSet()) return {"boude", escDownAt};
    if (now < greetEnd) return {"salut", start};
    if (cheering(quiz.get(), now)) return {"cool", quiz->cheer.at};
    if (quiz && !quiz->done && quiz->cur) {
        const quizSession& q = *quiz;
        // Thinking starts no earlier than the greeting's end, so its hop is not hidden by the
        // greeting.
        if (q.chosen < 0) return {"reflexion", std::max(greetEnd, q.shownAt)};
        if (q.right()) {
            if (q.skipAt.isSet()) return {"victoire", q.answeredAt};
            // Score 1 gives index 0 and score 6 wraps to 0 again; the double modulo keeps score 0
            // at index 4.
            const int i = ((q.score - 1) % 5 + 5) % 5;
            return {rightAnswerPoses[static_cast<std::size_t>(i)], q.answeredAt};
        }
        // A wrong answer shows boredom for 1.5 s, then the idea pose starting at that moment.
        if (now < q.answeredAt + boredLength) return {"ennui", q.answeredAt};
        return {"idee", q.answeredAt + boredLength};
    }
    instant since = greetEnd;
    // Once the quiz is done the presenting pose restarts at doneAt, so its hop plays again.
    if (quiz && quiz->done && quiz->doneAt > since) since = quiz->doneAt;
    return {card.Category == "mouvement" ? "chut" : "presente", since};
}

std::vector<stagePos> stagePlanFor(instant start, instant end) {
    std::vector<stagePos> plan;
    // Seeded by the start's nanoseconds: the same start always yields the same plan.
    pcgDxsm rng(static_cast<std::uint64_t>(start.nanos()), stageSeed);
    int side = rng.nextFloat() < 0.5f ? -1 : 1;
    instant t = start;
    for (;;) {
        plan.push_back({t, side, 2 * rng.nextFloat() - 1});
        // Each stop comes 35 to 70 s after the previous one.
        const instant next = t + 35s + duration(static_cast<std::int64_t>(rng.nextDouble() * 35e9));
        side = -side;
        // A stop falling in the last 15 s is dropped; the stop at start is always kept.
        if (next > end - 15s) break;
        t = next;
    }
    return plan;
}

placeAt breakState::place(instant now) const {
    const auto& plan = stage();
    if (plan.empty()) return {stagePos{start}, 0};  // a state made by hand without a plan
    int index = 0;
    // The last stop whose time has come; before plan[1] it stays the first.
    for (std::size_t i = 1; i < plan.size() && plan[i].at <= now; ++i) index = static_cast<int>(i);
    return {plan[static_cast<std::size_t>(index)], index};
}

float breakState::characterOffset(instant now, float height) const {
    const placeAt here = place(now);
    const auto& plan = stage();
    const std::size_t next = static_cast<std::size_t>(here.index) + 1;
    // Sinking before the next stop wins over rising: 225 ms before it with a 450 ms sink, f = 0.5
    // and the offset is 0.25 × height.
    if (next < plan.size() && plan[next].at - now < sinkLength) {
        const double f = 1 - seconds(plan[next].at - now) / seconds(sinkLength);
        return static_cast<float>(f * f * height);
    }
    const duration d = now - here.stop.at;
    // Rising from a full height below to 0 along a cubic over 0.8 s.
    if (d < riseLength) {
        const double f = 1 - seconds(d) / seconds(riseLength);
        return static_cast<float>(f * f * f * height);
    }
    const duration e = now - pose(now).since;
    // The hop is an upward sine bump, at most 3.5% of the height, in the 260 ms after a pose
    // begins.
    if (e >= 0ns && e < hopLength)
        return static_cast<float>(-0.035 * height * std::sin(std::numbers::pi * seconds(e) / seconds(hopLength)));
    return 0;
}

bool breakState::animating(instant now) const {
    if (!character) return false;
    const placeAt here = place(now);
    const auto& plan = stage();
    const std::size_t next = static_cast<std::size_t>(here.index) + 1;
    // The same windows as characterOffset; their order does not matter for a yes or no.
    if (now - here.stop.at < riseLength) return true;
    if (next < plan.size() && plan[next].at - now < sinkLength) return true;
    const duration e = now - pose(now).since;
    return e >= 0ns && e < hopLength;
}

void drawCharacter(painter& p, const breakState& state, instant now, float w, float h, float u, float e) {
    const poseAt ps = state.pose(now);
    sprite* s = loadSprite("assets/poses/" + std::string(ps.name) + ".png");
    if (!s || s->img.width < 1 || s->img.height < 1) return;
    // Poses are about 335 design pixels tall and at most 360 wide; their pictures
    // hold several pixels per design pixel, so that large screens show them sharp.
    const float k = std::min(std::min(0.42f * h, 400 * u) / 335, (e - 28 * u - 16 * u) / 360);
    // Under 150u tall the character would be too small, so it is left out.
    if (335 * k < 150 * u) return;
    const stagePos stop = state.place(now).stop;
    const float density = static_cast<float>(s->img.height) / poseDesignHeight;
    const float ch = poseDesignHeight * k, cw = static_cast<float>(s->img.width) / density * k;
    const float off = state.characterOffset(now, ch);
    const float m = e - 28 * u;
    // Centred in the margin, shifted by jitter by up to 40% of the room left beside a 360-wide
    // pose.
    const float x = (m - cw) / 2 + std::max(0.0f, m - 360 * k) * stop.jitter * 0.4f;
    const float y = h - ch + off;
    // On the right, a negative width anchored at w − x mirrors the sprite.
    if (stop.side <= 0) p.image(*s, {x, y, cw, ch}, noTint);
    else p.image(*s, {w - x, y, -cw, ch}, noTint);
}

}  // namespace kalmeo
