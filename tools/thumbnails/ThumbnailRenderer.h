#pragma once
// ThumbnailRenderer: icons of the characters and bottle skins, drawn from their own
// templates in an offscreen GL context. Every item of a kind is framed by one camera
// that fits the whole kind (so icons line up in the lists), drawn at a multiple of the
// icon size over black and over white, and the two pictures give straight colour and
// coverage (difference matting: glass and soft edges keep their true alpha). The result
// is box-filtered down to the icon size.
//
// Needs the asset folder and the physics layers set up; owns the window and the GL
// back end for its whole life.
#include "engine/platform/ScreenCapture.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class GameObject;
class Platform;
class RenderSystem;
} // namespace eng

struct CharacterSkin;

// How every item of one kind is shown.
struct ThumbnailView {
    float pitch = 8.0f;        // camera tilt down, degrees
    float yaw = 0.0f;          // item turn about its up axis, degrees
    float fieldOfView = 24.0f; // vertical, degrees
    float margin = 0.05f;      // empty share of the icon at the limiting edge
    float cropBelow = 0.0f;    // share of the kind's height left to run out at the bottom
    int poseFrames = 1;        // engine frames between spawning and drawing
};

// One icon: its sprite name and how to build the posed item (returns its root).
struct ThumbnailItem {
    std::string name;
    std::function<eng::GameObject*(std::string& error)> spawn;
};

class ThumbnailRenderer {
public:
    ThumbnailRenderer();
    ~ThumbnailRenderer();
    ThumbnailRenderer(const ThumbnailRenderer&) = delete;
    ThumbnailRenderer& operator=(const ThumbnailRenderer&) = delete;

    // An offscreen context of size * supersample pixels square; false with the reason.
    bool Init(int size, int supersample, std::string& error);

    // One RGBA picture (straight alpha) per item, in order; false with the item and the
    // reason on the first failure.
    bool RenderKind(const std::vector<ThumbnailItem>& items, const ThumbnailView& view,
                    std::vector<eng::CaptureImage>& out, std::string& error);

    // The shipped items: every character of the resources table on its player model
    // with its material and outfit, and every bottle skin on the classic bottle.
    static ThumbnailView CharacterView();
    static ThumbnailView BottleView();
    static ThumbnailItem CharacterItem(const CharacterSkin& record);
    static ThumbnailItem BottleItem(const std::string& name, int skinId);
    // Both kinds from "Resources/ResourcesTable"; false with the reason.
    static bool ShippedItems(std::vector<ThumbnailItem>& characters, std::vector<ThumbnailItem>& bottles,
                             std::string& error);

    // Combines a picture over black and one over white (RGBA, same size) into straight
    // colour with coverage, and shrinks it by factor with a box filter.
    static eng::CaptureImage Matte(const eng::CaptureImage& overBlack, const eng::CaptureImage& overWhite, int factor);

private:
    bool Draw(const glm::vec3& background, eng::CaptureImage& out, std::string& error);

    int m_size = 0;
    int m_supersample = 1;
    std::unique_ptr<eng::Platform> m_platform;
    std::unique_ptr<eng::RenderSystem> m_render;
};
