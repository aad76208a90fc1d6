#pragma once
// InstanceLock: one running game per data folder. Two games on one folder would each
// keep their own copy of the progress and the last to save would win, losing the
// other's diamonds. The lock is an advisory lock on "vantrel.lock" in the folder: the
// system drops it when the process ends in any way (a crash or a kill included), so a
// stale lock file never keeps the game from starting.
#include <string>

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // false with a message when another process holds the folder's lock, or the lock
    // file cannot be made.
    bool Acquire(const std::string& dataDir, std::string& error);
    void Release();
    bool held() const { return m_fd >= 0; }

    static constexpr const char* FILE_NAME = "vantrel.lock";

private:
    int m_fd = -1;
};
