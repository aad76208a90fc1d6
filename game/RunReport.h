#pragma once
// RunReport: the level-end lines and the summary of a run. It steps the frame loop
// (timing the simulation with a steady clock) and watches the game scene: an attempt
// starts when a game scene is loaded and ends when, after its win or loss sequence,
// the game scene is loaded again. Won or lost is read from the stored level counter.
//
//   level <n> won|lost score <s> diamonds <d> frames <f>
//   summary levels <n> won <w> lost <l> frames <f> sim_ms <t> fps <x>
//   ads interstitial <i> rewarded <r> app_open <a> banner_shows <b>
// and, as each interstitial shows, "ad: interstitial shown at <whole seconds of game clock>".
#include <cstdio>
#include <string>
#include <vector>

class RunReport {
public:
    // Lines go to out (none: only kept in Lines()).
    explicit RunReport(std::FILE* out = stdout);
    ~RunReport();
    RunReport(const RunReport&) = delete;
    RunReport& operator=(const RunReport&) = delete;

    // One engine frame, timed.
    void Frame(float seconds);

    int LevelEnds() const { return m_won + m_lost; }
    int Won() const { return m_won; }
    int Lost() const { return m_lost; }
    int Frames() const { return m_frames; }
    // Frames since the last level end (or the start of the run).
    int FramesSinceLevelEnd() const { return m_frames - m_lastEndFrame; }
    double SimMilliseconds() const { return m_simSeconds * 1000.0; }
    const std::vector<std::string>& Lines() const { return m_lines; }

    // Prints the summary line and the ads line after it; returns the summary line.
    std::string Summary();

    static bool IsGameScene(const std::string& name);

private:
    void OnSceneLoaded(const std::string& name);
    void Emit(const std::string& line);  // kept in Lines() and printed
    void Print(const std::string& line); // printed only

    std::FILE* m_out;
    int m_token = 0;
    int m_frames = 0;
    double m_simSeconds = 0.0;
    int m_won = 0;
    int m_lost = 0;
    int m_lastEndFrame = 0;

    bool m_attempt = false;       // a game scene is up
    bool m_levelSeen = false;     // its level manager took a level over
    bool m_finishedSeen = false;  // its level has ended (win or loss sequence running)
    int m_levelAtStart = 0;
    int m_attemptStartFrame = 0;
    std::vector<std::string> m_lines;
};
