#pragma once
// Haptics: the device's vibration patterns. A rumble-capable haptic device or game
// controller plays them when present (Init looks for one); otherwise each pattern is a
// log line ("haptic: heavy"), so headless runs and desktops without one show what
// would have been felt. Whether vibration is switched on is the caller's business.
namespace eng {

enum class HapticPattern { Light, Medium, Heavy, Success, Failure, Vibrate };

class Haptics {
public:
    // Opens the first device that can rumble; safe to call again (re-scans).
    static void Init();
    static void Shutdown();
    static bool hasDevice();

    static void Play(HapticPattern pattern);
    // The single short vibration of the device.
    static void Vibrate() { Play(HapticPattern::Vibrate); }

    static const char* Name(HapticPattern pattern);
    // Strength 0..1 and length in milliseconds of a pattern.
    static float Strength(HapticPattern pattern);
    static int Milliseconds(HapticPattern pattern);
};

} // namespace eng
