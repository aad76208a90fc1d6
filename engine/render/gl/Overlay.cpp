/*
 * Queues flat colour rectangles for the current frame and hands them out in drawing order. The
 * first Add under a new Time::frameCount discards the previous frame's commands, and Commands
 * returns an empty list when nothing was added this frame. Sorting waits until the list is read.
 */
#include "engine/render/gl/Overlay.h"

#include "engine/core/Time.h"

#include <algorithm>

namespace eng {
namespace {
struct Queue {
    std::vector<OverlayCommand> commands;
    int frame = -1;
    bool sorted = true;
};
Queue& Q()
{
    static Queue q;
    return q;
}
const std::vector<OverlayCommand>& Empty()
{
    static const std::vector<OverlayCommand> empty;
    return empty;
}
} // namespace

void Overlay::DrawFullScreen(const glm::vec4& colour, float depth)
{
    OverlayCommand c;
    c.colour = colour;
    c.depth = depth;
    c.fullScreen = true;
    Add(c);
}

void Overlay::DrawRect(const glm::vec4& rect, const glm::vec4& colour, float depth)
{
    OverlayCommand c;
    c.rect = rect;
    c.colour = colour;
    c.depth = depth;
    Add(c);
}

void Overlay::Add(OverlayCommand command)
{
    Queue& q = Q();
    if (q.frame != Time::frameCount) {
        q.commands.clear();
        q.frame = Time::frameCount;
    }
    command.sequence = static_cast<int>(q.commands.size());
    q.commands.push_back(command);
    q.sorted = false;
}

// The result refers to the live queue: a later Add can reallocate or clear it, so finish reading
// first.
const std::vector<OverlayCommand>& Overlay::Commands()
{
    Queue& q = Q();
    if (q.frame != Time::frameCount)
        return Empty();
    if (!q.sorted) {
        // Larger depths come first and end up underneath. The sequence keeps call order on ties,
        // which std::sort alone does not promise.
        std::sort(q.commands.begin(), q.commands.end(), [](const OverlayCommand& a, const OverlayCommand& b) {
            return a.depth != b.depth ? a.depth > b.depth : a.sequence < b.sequence;
        });
        q.sorted = true;
    }
    return q.commands;
}

void Overlay::Clear()
{
    Q().commands.clear();
    Q().sorted = true;
}

} // namespace eng
