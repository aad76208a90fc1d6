#pragma once
// PlayTable: the plays a back end is running, by play id, in id order: the part of
// std::map the back ends use, over one reserved vector, so that starting and ending a
// sound allocates nothing (a map allocates a node per play). Plays at once are few:
// lookups are a binary search and erasing shifts a handful of entries.
#include "engine/audio/AudioBackend.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace eng {

template <class T> class PlayTable {
public:
    using value_type = std::pair<PlayId, T>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    PlayTable() { m_items.reserve(64); }

    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    size_t size() const { return m_items.size(); }
    void clear() { m_items.clear(); }

    iterator find(PlayId id)
    {
        const iterator it = LowerBound(m_items, id);
        return it != m_items.end() && it->first == id ? it : m_items.end();
    }
    const_iterator find(PlayId id) const
    {
        const const_iterator it = LowerBound(m_items, id);
        return it != m_items.end() && it->first == id ? it : m_items.end();
    }
    size_t count(PlayId id) const { return find(id) != end() ? 1 : 0; }

    // Ids grow, so a new play goes to the end; an id already there keeps its entry.
    void emplace(PlayId id, T value)
    {
        const iterator it = LowerBound(m_items, id);
        if (it == m_items.end() || it->first != id)
            m_items.insert(it, value_type(id, std::move(value)));
    }
    iterator erase(iterator it) { return m_items.erase(it); }
    void erase(PlayId id)
    {
        if (const iterator it = find(id); it != m_items.end())
            m_items.erase(it);
    }

private:
    template <class V> static auto LowerBound(V& items, PlayId id)
    {
        return std::lower_bound(items.begin(), items.end(), id, [](const value_type& e, PlayId k) { return e.first < k; });
    }
    std::vector<value_type> m_items;
};

} // namespace eng
