#include "game/InstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

InstanceLock::~InstanceLock() { Release(); }

bool InstanceLock::Acquire(const std::string& dataDir, std::string& error)
{
    Release();
    const std::string path = dataDir + "/" + FILE_NAME;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot make the lock file " + path + ": " + std::strerror(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        char pid[32] = {};
        const ssize_t n = ::pread(fd, pid, sizeof pid - 1, 0);
        ::close(fd);
        std::string holder = n > 0 ? std::string(pid, static_cast<size_t>(n)) : std::string();
        holder.erase(holder.find_last_not_of(" \n") + 1);
        if (why == EWOULDBLOCK)
            error = "the data folder " + dataDir + " is in use by another running game" +
                    (holder.empty() ? std::string() : " (process " + holder + ")") +
                    "; close it first, or give this one another --data-dir";
        else
            error = "cannot lock " + path + ": " + std::strerror(why);
        return false;
    }
    // The holder's process id, for the message another start gives.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    m_fd = fd;
    return true;
}

void InstanceLock::Release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}
