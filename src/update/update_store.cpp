/*
 * Keeps the state of update checks in a JSON file and decides when to ask the site again, what is
 * newer and what to announce. The state is an object holding an RFC 3339 check time and two
 * version texts, and a malformed file reads as the zero state. updateStore serialises every file
 * read and write under mu_. checkIfDue marks itself busy, hands the request to a detached worker
 * through a shared pendingFetch, and waits on it; abandonCheck can release that wait. No path
 * holds mu_ and a pendingFetch's mu at the same time.
 */
#include "update/update_store.hpp"

#include <cstdio>
#include <system_error>
#include <thread>

#include "base/files.hpp"
#include "base/json_text.hpp"
#include "base/text.hpp"
#include "update/http_get.hpp"
#include "update/version.hpp"

namespace kalmeo {

namespace {

constexpr std::string_view zeroTimeText = "0001-01-01T00:00:00Z";

// Reads exactly n decimal digits starting at index at. It returns false when they run past the end
// or one is not a digit.
bool digitsAt(std::string_view s, std::size_t at, std::size_t n, int& out) {
    if (at + n > s.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // month must be 1 to 12, and parseRfc3339 checks it before calling. Gregorian leap rule: 2000
    // and 2024 have a 29th of February, 1900 does not.
    return month == 2 && leap ? 29 : days[month - 1];
}

// The member named key, matched first exactly, then without regard to ASCII case;
// with several matches the last one counts, as a decoder assigning in order would.
const ojson* member(const ojson& object, std::string_view key) {
    // Every key equal to key ignoring ASCII case is a match, exact or not. The last match in
    // iteration order is returned, or null when there is none.
    const ojson* found = nullptr;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (equalsIgnoreCaseAscii(it.key(), key)) found = &it.value();
    return found;
}

}  // namespace

std::filesystem::path updatePath(const std::filesystem::path& dir) { return dir / "mise-a-jour.json"; }

std::string rfc3339(instant t) {
    if (!t.isSet()) return std::string(zeroTimeText);
    int offset = utcOffset(t);
    civilTime c = civilIn(t, offset);
    // Keeps the fraction in 0 to 999999999 for negative nanoseconds too, where % gives a negative
    // remainder.
    std::int64_t frac = t.nanos() % 1'000'000'000;
    if (frac < 0) frac += 1'000'000'000;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                  c.second);
    std::string out = buf;
    if (frac) {
        std::snprintf(buf, sizeof buf, ".%09lld", static_cast<long long>(frac));
        std::string f = buf;
        while (f.back() == '0') f.pop_back();
        out += f;
    }
    if (offset == 0) {
        out += 'Z';
    } else {
        int a = offset < 0 ? -offset : offset;
        // The offset is in seconds: -19800 gives "-05:30".
        std::snprintf(buf, sizeof buf, "%c%02d:%02d", offset < 0 ? '-' : '+', a / 3600, a / 60 % 60);
        out += buf;
    }
    return out;
}

std::optional<instant> parseRfc3339(std::string_view s) {
    // Round-trips the text that rfc3339 writes for the unset instant.
    if (s == zeroTimeText) return instant{};
    int year, month, day, hour, minute, second;
    // Fixed layout YYYY-MM-DDTHH:MM:SS in the first 19 characters. digitsAt checks its own bounds,
    // and the size check comes before any separator is read.
    if (!digitsAt(s, 0, 4, year) || s.size() < 19 || s[4] != '-' || !digitsAt(s, 5, 2, month) || s[7] != '-' ||
        !digitsAt(s, 8, 2, day) || s[10] != 'T' || !digitsAt(s, 11, 2, hour) || s[13] != ':' ||
        !digitsAt(s, 14, 2, minute) || s[16] != ':' || !digitsAt(s, 17, 2, second))
        return std::nullopt;
    // A leap second, 60, is refused like any other value out of range.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;
    // Instants are 64-bit nanoseconds: about the years 1678 to 2261.
    if (year < 1700 || year > 2200) return std::nullopt;
    std::size_t i = 19;
    std::int64_t nanos = 0;
    if (i < s.size() && s[i] == '.') {
        std::size_t start = ++i;
        std::int64_t scale = 100'000'000;
        // Digits past the ninth add nothing because scale has reached 0. ".25" gives 250000000.
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            nanos += (s[i] - '0') * scale;
            scale /= 10;
        }
        // A dot must be followed by at least one digit.
        if (i == start) return std::nullopt;
    }
    int offset = 0;
    if (i < s.size() && s[i] == 'Z') {
        ++i;
    } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        int oh, om;
        // Only "+hh:mm" and "-hh:mm" are accepted. i + 3 >= size rejects a text that stops right
        // after the hours.
        if (!digitsAt(s, i + 1, 2, oh) || i + 3 >= s.size() || s[i + 3] != ':' || !digitsAt(s, i + 4, 2, om) ||
            oh > 23 || om > 59)
            return std::nullopt;
        // Subtracting the offset turns local time into UTC: 10:00 at +02:00 is 08:00.
        offset = (oh * 3600 + om * 60) * (s[i] == '-' ? -1 : 1);
        i += 6;
    } else {
        return std::nullopt;
    }
    // Nothing may follow the zone.
    if (i != s.size()) return std::nullopt;
    std::int64_t secs = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
    return instant::fromNanos(secs * 1'000'000'000 + nanos);
}

std::string updateStateText(const updateState& s) {
    ojson o = ojson::object();
    o["verifie"] = rfc3339(s.Checked);
    o["derniere_version"] = s.Latest;
    o["annoncee"] = s.Announced;
    return jsonText(o);
}

std::optional<updateState> decodeUpdateState(std::string_view text) {
    // Parsed without exceptions: malformed JSON gives a discarded value.
    ojson doc = ojson::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    updateState s;
    // A missing or null member keeps the default. Any other type, or a time that does not parse,
    // refuses the whole text.
    if (const ojson* v = member(doc, "verifie"); v && !v->is_null()) {
        if (!v->is_string()) return std::nullopt;
        auto t = parseRfc3339(v->get<std::string>());
        if (!t) return std::nullopt;
        s.Checked = *t;
    }
    // Each pair is a member name and the field it fills; the same type rules as for the time
    // apply.
    for (auto [key, field] : {std::pair{"derniere_version", &s.Latest}, std::pair{"annoncee", &s.Announced}}) {
        const ojson* v = member(doc, key);
        if (!v || v->is_null()) continue;
        if (!v->is_string()) return std::nullopt;
        *field = v->get<std::string>();
    }
    return s;
}

std::optional<std::string> fetchLatestVersion(const std::string& site, duration limit) {
    auto answer = httpGet(versionFileUrl(site), limit);
    // Any failure, a status other than 200 included, gives nothing, so the stored state is kept.
    if (!answer || answer->status != 200) return std::nullopt;
    return versionFromDocument(answer->body);
}

std::optional<std::string> versionFromDocument(std::string_view body) {
    ojson doc = ojson::parse(body, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    const ojson* v = member(doc, "version");
    if (!v || !v->is_string()) return std::nullopt;
    std::string version = v->get<std::string>();
    if (!parseVersion(version)) return std::nullopt;
    // Returned as received: " 1.2.3 " passes parseVersion, which trims, and keeps its spaces.
    return version;
}

updateStore::updateStore(std::filesystem::path file, fetcher fetch, std::string site)
    : file_(std::move(file)), fetch_(std::move(fetch)), site_(std::move(site)) {}

updateState updateStore::read() const {
    auto file = readFile(file_);
    // A missing or unreadable file reads as the zero state, like a file that does not decode.
    if (file.status != readStatus::ok) return {};
    return decodeUpdateState(file.bytes).value_or(updateState{});
}

void updateStore::write(const updateState& s) const { (void)saveFileAtomic(file_, updateStateText(s)); }

updateState updateStore::state() const {
    std::lock_guard lock(mu_);
    return read();
}

void updateStore::setState(const updateState& s) {
    std::lock_guard lock(mu_);
    write(s);
}

bool updateStore::checking() const {
    std::lock_guard lock(mu_);
    return busy_;
}

void updateStore::checkIfDue(instant now, bool enabled) {
    if (!enabled) return;
    {
        std::lock_guard lock(mu_);
        // busy_ is tested and set under the same lock as the due test, so two callers cannot both
        // start a check.
        if (busy_) return;
        updateState s = read();
        // Due when never checked, when the clock is behind the last check, or when 24 hours or
        // more have passed. Checked at 08:00, a call at 07:59 the next day does nothing; one at
        // 08:00 asks.
        bool due = !s.Checked.isSet() || now < s.Checked || now - s.Checked >= updateCheckEvery;
        if (!due) return;
        busy_ = true;
    }
    // The request runs on a worker of its own, so that a quitting program can
    // abandon it: the worker then ends alone and its answer is dropped.
    auto p = std::make_shared<pendingFetch>();
    {
        std::lock_guard lock(mu_);
        // Published so that abandonCheck can find the request and release the wait.
        pending_ = p;
    }
    try {
        // The worker gets copies of fetch_ and site_ and touches only p, so it never reaches into
        // the store.
        std::thread([p, fetch = fetch_, site = site_] {
            std::optional<std::string> latest;
            try {
                latest = fetch ? fetch() : fetchLatestVersion(site);
            } catch (...) {
                latest.reset();
            }
            std::lock_guard lock(p->mu);
            p->latest = std::move(latest);
            p->done = true;
            p->cv.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        std::lock_guard lock(p->mu);
        // When no thread can start, the check ends at once with no answer.
        p->done = true;
    }
    std::optional<std::string> latest;
    {
        std::unique_lock lock(p->mu);
        // Blocks the calling thread until the worker answers or abandonCheck sets abandoned. An
        // abandoned check keeps no answer, even one that arrived.
        p->cv.wait(lock, [&] { return p->done || p->abandoned; });
        if (!p->abandoned) latest = p->latest;
    }
    std::lock_guard lock(mu_);
    busy_ = false;
    pending_.reset();
    // A failed or abandoned check leaves Checked unchanged, so the next call is still due.
    if (!latest) return;
    // The file is read again because setState or announcement may have written it while the lock
    // was released; Announced is kept.
    updateState s = read();
    s.Checked = now;
    s.Latest = *latest;
    write(s);
}

void updateStore::abandonCheck() {
    std::shared_ptr<pendingFetch> p;
    {
        std::lock_guard lock(mu_);
        // Copied under mu_, which is released before p->mu is taken, so the two locks are never
        // held together.
        p = pending_;
    }
    if (!p) return;
    std::lock_guard lock(p->mu);
    p->abandoned = true;
    p->cv.notify_all();
}

std::optional<updateInfo> updateStore::available(bool enabled) {
    if (!enabled) return std::nullopt;
    std::lock_guard lock(mu_);
    updateState s = read();
    // A Latest that is empty or not a version is never newer.
    if (!newerVersion(s.Latest, programVersion)) return std::nullopt;
    return updateInfo{s.Latest, downloadPage(site_)};
}

std::optional<updateAnnouncement> updateStore::announcement(bool enabled) {
    if (!enabled) return std::nullopt;
    std::lock_guard lock(mu_);
    updateState s = read();
    // Announces each version once. Writing Announced makes later calls return nothing until the
    // site reports another newer version.
    if (!newerVersion(s.Latest, programVersion) || s.Latest == s.Announced) return std::nullopt;
    s.Announced = s.Latest;
    write(s);
    return updateAnnouncement{"Kalmeo " + s.Latest + " est disponible",
                              "Ouvre les réglages de Kalmeo pour la télécharger. Tes réglages et ta progression "
                              "sont gardés."};
}

updateStore& updates() {
    // Never destroyed: an abandoned check may still be ending while the process exits.
    static updateStore* store = new updateStore();
    return *store;
}

}  // namespace kalmeo
