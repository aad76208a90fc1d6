#include "game/Replay.h"

#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/AutoPlayer.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* MAGIC = "vantrel-replay 1";

// FNV-1a, 64 bits: stable across builds and machines, and enough to tell files apart.
struct Fnv {
    uint64_t h = 0xcbf29ce484222325ull;
    void Bytes(const void* p, size_t n)
    {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 0x100000001b3ull;
    }
    void Text(const std::string& s)
    {
        const uint64_t n = s.size();
        Bytes(&n, sizeof n);
        Bytes(s.data(), s.size());
    }
    template <class T> void Value(const T& v) { Bytes(&v, sizeof v); }
    std::string Hex() const
    {
        char out[17];
        std::snprintf(out, sizeof out, "%016" PRIx64, h);
        return out;
    }
};

std::string Escape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

bool Unescape(const std::string& s, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i >= s.size())
            return false;
        if (s[i] == '\\')
            out += '\\';
        else if (s[i] == 'n')
            out += '\n';
        else
            return false;
    }
    return true;
}

std::string Float(float v)
{
    char out[40];
    std::snprintf(out, sizeof out, "%a", static_cast<double>(v));
    return out;
}

bool ParseFloat(const std::string& s, float& out)
{
    char* end = nullptr;
    const double d = std::strtod(s.c_str(), &end);
    if (s.empty() || *end != '\0' || !(d >= -1e9 && d <= 1e9))
        return false;
    out = static_cast<float>(d);
    return true;
}

bool ParseWhole(const std::string& s, long long lo, long long hi, long long& out)
{
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || errno == ERANGE || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

} // namespace

bool ReplayFile::Write(const std::string& path, std::string& error) const
{
    std::ostringstream o;
    o << MAGIC << "\n";
    o << "content " << content << "\n";
    o << "seed " << seed << "\n";
    o << "date " << date.year << " " << date.month << " " << date.day << "\n";
    o << "report " << (report ? 1 : 0) << "\n";
    o << "render " << (rendered ? 1 : 0) << "\n";
    for (const std::string& s : overrides)
        o << "set " << Escape(s) << "\n";
    for (const ReplayPref& p : prefs) {
        if (p.isInt)
            o << "pref int " << Escape(p.key) << " " << p.number << "\n";
        else
            o << "pref text " << Escape(p.key) << " " << Escape(p.text) << "\n";
    }
    for (const ReplayStep& s : steps) {
        switch (s.kind) {
        case ReplayStep::Kind::Step: o << "dt " << s.frame << " " << Float(s.dt) << "\n"; break;
        case ReplayStep::Kind::Pointer: {
            const char* phase = s.pointer.phase == eng::PointerPhase::Down ? "down"
                                : s.pointer.phase == eng::PointerPhase::Move ? "move" : "up";
            o << phase << " " << s.frame << " " << Float(s.pointer.position.x) << " " << Float(s.pointer.position.y) << " "
              << s.pointer.touchCount << "\n";
            break;
        }
        case ReplayStep::Kind::Key:
            o << "key " << s.frame << " " << static_cast<int>(s.key.key) << " " << (s.key.down ? 1 : 0) << "\n";
            break;
        case ReplayStep::Kind::Scroll: o << "wheel " << s.frame << " " << Float(s.scroll) << "\n"; break;
        }
    }
    o << "end " << frames << " " << endHash << "\n";
    // Written beside and renamed over: a failed write never leaves half a file.
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << o.str();
        if (!out.flush()) {
            error = "cannot write " + temp;
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        error = "cannot write " + path + ": " + ec.message();
        return false;
    }
    return true;
}

bool ReplayFile::Read(const std::string& path, std::string& error)
{
    *this = ReplayFile{};
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = path + ": cannot be read";
        return false;
    }
    if (size > (512u << 20)) {
        error = path + ": " + std::to_string(size) + " bytes, too large for a recording";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string line;
    int number = 0;
    bool ended = false;
    int lastFrame = 0;
    const auto fail = [&](const std::string& what) {
        error = path + ": line " + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        if (ended)
            return fail("text after the end line");
        if (number == 1) {
            if (line != MAGIC)
                return fail("not a vantrel recording (it must start with \"" + std::string(MAGIC) + "\")");
            continue;
        }
        std::istringstream words(line);
        std::string word;
        words >> word;
        std::vector<std::string> args;
        for (std::string w; words >> w;)
            args.push_back(w);
        const std::string rest = line.size() > word.size() + 1 ? line.substr(word.size() + 1) : std::string();
        long long a = 0, b = 0, c = 0;
        if (word == "content" && args.size() == 1) {
            content = args[0];
        } else if (word == "seed" && args.size() == 1 && ParseWhole(args[0], 0, 1LL << 62, a)) {
            seed = static_cast<uint64_t>(a);
        } else if (word == "date" && args.size() == 3 && ParseWhole(args[0], 1, 9999, a) && ParseWhole(args[1], 1, 12, b) &&
                   ParseWhole(args[2], 1, 31, c)) {
            date = CalendarDate{static_cast<int>(a), static_cast<int>(b), static_cast<int>(c)};
        } else if (word == "report" && args.size() == 1 && (args[0] == "0" || args[0] == "1")) {
            report = args[0] == "1";
        } else if (word == "render" && args.size() == 1 && (args[0] == "0" || args[0] == "1")) {
            rendered = args[0] == "1";
        } else if (word == "set" && !rest.empty()) {
            std::string s;
            if (!Unescape(rest, s))
                return fail("a bad escape in a setting");
            overrides.push_back(s);
        } else if (word == "pref" && args.size() >= 3 && (args[0] == "int" || args[0] == "text")) {
            ReplayPref p;
            if (!Unescape(args[1], p.key))
                return fail("a bad escape in a key");
            p.isInt = args[0] == "int";
            if (p.isInt) {
                if (args.size() != 3 || !ParseWhole(args[2], INT32_MIN, INT32_MAX, a))
                    return fail("a stored number must be a 32-bit whole number");
                p.number = static_cast<int>(a);
            } else {
                const size_t at = line.find(' ', std::strlen("pref text ") + args[1].size());
                if (at == std::string::npos || !Unescape(line.substr(at + 1), p.text))
                    return fail("a bad stored text");
            }
            prefs.push_back(std::move(p));
        } else if ((word == "dt" && args.size() == 2) || ((word == "down" || word == "move" || word == "up") && args.size() == 4) ||
                   (word == "key" && args.size() == 3) || (word == "wheel" && args.size() == 2)) {
            ReplayStep s;
            if (!ParseWhole(args[0], 0, INT32_MAX, a) || a < lastFrame)
                return fail("frames must be whole numbers in order");
            s.frame = static_cast<int>(a);
            lastFrame = s.frame;
            if (word == "dt") {
                s.kind = ReplayStep::Kind::Step;
                if (!ParseFloat(args[1], s.dt) || !(s.dt > 0.0f && s.dt <= 1.0f))
                    return fail("a frame step must be a number of seconds from 0 to 1");
            } else if (word == "wheel") {
                s.kind = ReplayStep::Kind::Scroll;
                if (!ParseFloat(args[1], s.scroll) || !(std::fabs(s.scroll) <= 1000.0f))
                    return fail("a wheel event needs a number of notches");
            } else if (word == "key") {
                s.kind = ReplayStep::Kind::Key;
                if (!ParseWhole(args[1], 0, static_cast<int>(eng::KeyCode::Count) - 1, b) || (args[2] != "0" && args[2] != "1"))
                    return fail("a key event needs a key code and 0 or 1");
                s.key = {static_cast<eng::KeyCode>(b), args[2] == "1"};
            } else {
                s.kind = ReplayStep::Kind::Pointer;
                s.pointer.phase = word == "down" ? eng::PointerPhase::Down : word == "move" ? eng::PointerPhase::Move : eng::PointerPhase::Up;
                if (!ParseFloat(args[1], s.pointer.position.x) || !ParseFloat(args[2], s.pointer.position.y) ||
                    !ParseWhole(args[3], 0, 10, c))
                    return fail("a pointer event needs x, y and a touch count");
                s.pointer.touchCount = static_cast<int>(c);
            }
            steps.push_back(s);
        } else if (word == "end" && args.size() == 2 && ParseWhole(args[0], 0, INT32_MAX, a)) {
            if (a < lastFrame)
                return fail("the end comes before the last event");
            frames = static_cast<int>(a);
            endHash = args[1];
            ended = true;
        } else {
            return fail(word.empty() ? "an empty line" : "\"" + word + "\" is not a line of a recording, or its values are wrong");
        }
    }
    if (number == 0)
        return fail("empty");
    if (!ended)
        return fail("cut short: no end line (was the recording run stopped?)");
    if (content.empty())
        return fail("no content line");
    return true;
}

std::string ContentHash(const std::string& dir)
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != std::filesystem::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec))
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    Fnv h;
    std::vector<char> buffer(1 << 16);
    for (const auto& f : files) {
        h.Text(std::filesystem::relative(f, dir, ec).generic_string());
        std::ifstream in(f, std::ios::binary);
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            h.Bytes(buffer.data(), static_cast<size_t>(in.gcount()));
        }
    }
    return h.Hex();
}

std::string StateHash(int frames)
{
    Fnv h;
    h.Value(frames);
    eng::Prefs::ForEach([&](const std::string& key, bool isInt, int n, const std::string& text) {
        h.Text(key);
        h.Value(isInt);
        h.Value(n);
        h.Text(text);
    });
    eng::World::Get().ForEachLiveObject(
        [&](eng::GameObject& go) {
            for (const eng::Transform* t = &go.transform(); t; t = t->parent())
                if (t->gameObject().GetComponent<AutoPlayer>())
                    return; // the bot's own object: present only when recording
            h.Text(go.name());
            h.Value(go.activeSelf());
            const glm::vec3 p = go.transform().position();
            h.Value(p.x);
            h.Value(p.y);
            h.Value(p.z);
        },
        true);
    h.Value(eng::Random::NextU32());
    return h.Hex();
}

void ReplayRecorder::Begin(ReplayFile header)
{
    m_file = std::move(header);
    m_file.prefs.clear();
    eng::Prefs::ForEach([&](const std::string& key, bool isInt, int n, const std::string& text) {
        m_file.prefs.push_back({key, isInt, n, text});
    });
    m_lastDt = -1.0f;
}

void ReplayRecorder::AfterFrame(int frame, float dt)
{
    if (dt != m_lastDt) {
        ReplayStep s;
        s.kind = ReplayStep::Kind::Step;
        s.frame = frame;
        s.dt = dt;
        m_file.steps.push_back(s);
        m_lastDt = dt;
    }
    for (const eng::PointerEvent& e : eng::Input::FramePointerEvents()) {
        ReplayStep s;
        s.kind = ReplayStep::Kind::Pointer;
        s.frame = frame;
        s.pointer = e;
        m_file.steps.push_back(s);
    }
    for (const eng::Input::KeyEvent& k : eng::Input::FrameKeyEvents()) {
        ReplayStep s;
        s.kind = ReplayStep::Kind::Key;
        s.frame = frame;
        s.key = k;
        m_file.steps.push_back(s);
    }
    if (const float notches = eng::Input::scrollDelta(); notches != 0.0f) {
        ReplayStep s;
        s.kind = ReplayStep::Kind::Scroll;
        s.frame = frame;
        s.scroll = notches;
        m_file.steps.push_back(s);
    }
}

bool ReplayRecorder::Finish(const std::string& path, int frames, const std::string& hash, std::string& error)
{
    m_file.frames = frames;
    m_file.endHash = hash;
    return m_file.Write(path, error);
}

void ReplayPlayer::Prepare() const
{
    eng::Prefs::DeleteAll();
    for (const ReplayPref& p : m_file.prefs) {
        if (p.isInt)
            eng::Prefs::SetInt(p.key, p.number);
        else
            eng::Prefs::SetString(p.key, p.text);
    }
    const CalendarDate date = m_file.date;
    DailyReward::SetClock([date] { return date; });
}

float ReplayPlayer::BeforeFrame(int frame)
{
    while (m_next < m_file.steps.size() && m_file.steps[m_next].frame <= frame) {
        const ReplayStep& s = m_file.steps[m_next++];
        if (s.frame < frame)
            continue;
        switch (s.kind) {
        case ReplayStep::Kind::Step: m_dt = s.dt; break;
        case ReplayStep::Kind::Pointer: eng::Input::QueuePointer(s.pointer); break;
        case ReplayStep::Kind::Key: eng::Input::QueueKey(s.key.key, s.key.down); break;
        case ReplayStep::Kind::Scroll: eng::Input::QueueScroll(s.scroll); break;
        }
    }
    return m_dt;
}
