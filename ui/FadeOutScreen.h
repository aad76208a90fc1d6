#pragma once
// FadeOutScreen: the full-screen black fade around scene changes, a persistent
// singleton drawn in the immediate-mode overlay pass. Direction +1 darkens, -1 clears.
// LoadScene loads in the background while the screen clears and switches once it has
// turned black; LoadSceneAsync turns the screen black first and only then loads.
//
// Drawing goes through drawHook, which the platform sets (to the GL overlay's
// full-screen draw); without it the fade runs but draws nothing, as in tests.
#include "app/Singleton.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace eng {
class AsyncOperation;
}

class FadeOutScreen : public Singleton<FadeOutScreen> {
public:
    static constexpr const char* BLACK_TEXTURE = "Textures/black_bg";

    // One full-screen draw: the texture tinted by tint, at an overlay depth (lower is
    // drawn in front).
    struct Draw {
        std::string_view texture;
        glm::vec4 tint{1.0f};
        float depth = 0.0f;
    };
    static inline std::function<void(const Draw&)> drawHook;

    std::string m_fadeOutTexture;   // the black image
    float m_fFadeSpeed = 2.5f;      // alpha per second
    float m_fSpeedFactor = 1.0f;
    float m_fDrawDept = -1000.0f;   // in front of other overlay drawing
    float m_fAlpha = 0.0f;          // 0 clear, 1 black
    int m_nFadeDir = -1;
    std::shared_ptr<eng::AsyncOperation> m_async; // the pending scene load
    std::string m_sceneToLoad;                    // waits for the screen to turn black

    void Reflect(eng::Fields& f) override;
    void Awake() override;
    void Update() override;
    void OnOverlay() override;

    // Returns the nominal length of a full fade in seconds.
    float BeginFade(int direction, float fSpeedFactor);
    float LoadScene(const std::string& sScene, float speed);
    void LoadSceneAsync(const std::string& sScene, float speed);
    bool IsDir(int nDir) const { return m_nFadeDir == nDir; }
    bool IsFinished(int nDir) const;
    void Reset(float fAlpla) { m_fAlpha = fAlpla; }
    void LoadTexture();

private:
    bool m_firstPass = true;
};
