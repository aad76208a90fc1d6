#pragma once
// CallbackList: the listeners of a control's event (a button's click, a toggle's change).
// Listeners are removed by the id AddListener returned, since std::function cannot be
// compared. Invoke works on a snapshot, so a listener may add or remove listeners (or
// destroy the control's object) while it runs.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace eng {

template <class... Args>
class CallbackList {
public:
    using Listener = std::function<void(Args...)>;
    using Id = uint32_t; // 0 is never a listener

    Id AddListener(Listener fn)
    {
        if (!fn)
            return 0;
        const Id id = ++m_nextId;
        m_listeners.push_back({id, std::move(fn)});
        return id;
    }
    bool RemoveListener(Id id)
    {
        for (size_t i = 0; i < m_listeners.size(); ++i)
            if (m_listeners[i].id == id) {
                m_listeners.erase(m_listeners.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        return false;
    }
    void RemoveAllListeners() { m_listeners.clear(); }
    size_t listenerCount() const { return m_listeners.size(); }

    void Invoke(Args... args) const
    {
        if (m_listeners.empty())
            return;
        const std::vector<Entry> snapshot = m_listeners;
        for (const Entry& e : snapshot)
            e.fn(args...);
    }

private:
    struct Entry {
        Id id;
        Listener fn;
    };
    std::vector<Entry> m_listeners;
    Id m_nextId = 0;
};

} // namespace eng
