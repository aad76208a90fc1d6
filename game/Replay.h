#pragma once
// Record and replay (--record FILE, --replay FILE): a run written as everything that
// makes it what it is, so that a player's report becomes a run anyone can repeat.
//
// The file is text, one item per line:
//   vantrel-replay 1
//   content <hash>               the game's asset files (a replay needs the same ones)
//   seed <n>
//   date <year> <month> <day>    the calendar day the daily gifts saw
//   report 0|1                   whether the run printed level-end lines
//   render 0|1                   whether it drew its frames (what the game reads back
//                                from the screen depends on it)
//   set <KEY=VALUE>              each setting override (secret ones are left out)
//   pref int <key> <n>           the store as it was at the start
//   pref text <key> <text>       (text escaped: \\ \n)
//   dt <frame> <seconds>         the frame step from this frame on (hexadecimal float)
//   down|move|up <frame> <x> <y> <touches>
//   key <frame> <code> 0|1
//   end <frames> <state hash>
// Frames count from 0; an event of frame f is applied at the start of frame f.
#include "data/DailyReward.h"
#include "engine/core/Input.h"

#include <cstdint>
#include <string>
#include <vector>

struct ReplayStep {
    enum class Kind { Step, Pointer, Key, Scroll } kind = Kind::Step;
    int frame = 0;
    float dt = 0.0f;
    eng::PointerEvent pointer;
    eng::Input::KeyEvent key{eng::KeyCode::Escape, false};
    float scroll = 0.0f; // wheel notches of the frame
};

struct ReplayPref {
    std::string key;
    bool isInt = true;
    int number = 0;
    std::string text;
};

struct ReplayFile {
    std::string content;
    uint64_t seed = 1;
    CalendarDate date;
    bool report = false;
    bool rendered = false;
    std::vector<std::string> overrides;
    std::vector<ReplayPref> prefs;
    std::vector<ReplayStep> steps; // in frame order
    int frames = 0;
    std::string endHash;

    bool Write(const std::string& path, std::string& error) const;
    // false with "FILE: line N: what" on anything but a whole, well-formed file.
    bool Read(const std::string& path, std::string& error);
};

// A hash of every asset file (names and bytes) under dir, as 16 hex digits.
std::string ContentHash(const std::string& dir);
// A hash of the game's state: the store, every live object's name, activity and
// place, the frame count and the random stream; the bot's own object is left out.
std::string StateHash(int frames);

// Builds the file during a run.
class ReplayRecorder {
public:
    // Takes the store as it is now.
    void Begin(ReplayFile header);
    // After frame `frame` ran with step dt: the events it applied.
    void AfterFrame(int frame, float dt);
    void SetRendered(bool rendered) { m_file.rendered = rendered; }
    bool Finish(const std::string& path, int frames, const std::string& hash, std::string& error);

private:
    ReplayFile m_file;
    float m_lastDt = -1.0f;
};

// Feeds a file's steps back.
class ReplayPlayer {
public:
    explicit ReplayPlayer(const ReplayFile& file) : m_file(file) {}
    // Lays the recorded store, date and settings over the current ones.
    void Prepare() const;
    // Before frame `frame`: queues its events; returns its step.
    float BeforeFrame(int frame);

private:
    const ReplayFile& m_file;
    size_t m_next = 0;
    float m_dt = 1.0f / 60.0f;
};
