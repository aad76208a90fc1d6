#pragma once
// The drawable surface in pixels; the platform keeps it up to date (540x960 headless).
namespace eng {

struct Screen {
    static inline int width = 540;
    static inline int height = 960;
    static inline float dpi = 160.0f;
    static void SetSize(int w, int h)
    {
        width = w > 0 ? w : 1;
        height = h > 0 ? h : 1;
    }
};

} // namespace eng
