// Animation sampling cost. Goal: an animator driving a 30-part rig samples in under
// 5 µs a frame (Release build), also while cross-fading.
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Keep this a multiple of 6, because Rig builds PARTS / 6 whole limbs.
constexpr int PARTS = 30;
constexpr int KEYS = 9;

// A character-like rig: five limbs of six parts each under "Rig".
struct Rig {
    // Rig has no destructor that frees this; each benchmark destroys the root itself at its end.
    eng::GameObject* root = nullptr;
    std::vector<std::string> paths;
    Rig()
    {
        root = eng::GameObject::Create("Rig");
        for (int limb = 0; limb < PARTS / 6; ++limb) {
            eng::Transform* parent = &root->transform();
            std::string path;
            for (int i = 0; i < 6; ++i) {
                const std::string name = "L" + std::to_string(limb) + "_" + std::to_string(i);
                // Each part is the child of the one before, so paths grow like "L0_0/L0_1",
                // relative to the root. The clip keys use these paths and must match the object
                // names.
                path += (path.empty() ? "" : "/") + name;
                parent = &eng::GameObject::Create(name, parent)->transform();
                paths.push_back(path);
            }
        }
    }
};

// Position and rotation keys on every part, like a run or kick cycle.
eng::ClipPtr MakeClip(const Rig& rig, const std::string& name, float phase)
{
    auto clip = std::make_shared<eng::AnimationClip>();
    clip->m_name = name;
    clip->m_loop = true;
    for (size_t p = 0; p < rig.paths.size(); ++p)
        for (int k = 0; k < KEYS; ++k) {
            // Dividing by KEYS - 1 puts the nine keys at 0, 0.125 and so on up to exactly 1. The
            // sine below has a period of 1, so the first and last keys agree and the loop closes
            // without a jump.
            const float t = static_cast<float>(k) / (KEYS - 1);
            // The shift of 0.1 per part gives neighbouring parts different poses. The angle stays
            // within -40 to 40, which keeps the height below between -0.1 and 0.7.
            const float a = 40.0f * std::sin((t + phase + 0.1f * static_cast<float>(p)) * 2.0f * eng::PI);
            clip->AddPositionKey(rig.paths[p], t, {0.0f, 0.3f + 0.01f * a, 0.0f});
            clip->AddRotationKey(rig.paths[p], t, eng::EulerToQuat({a, 0.5f * a, 0.0f}));
        }
    clip->Finish();
    return clip;
}

void BM_Animator30Parts(benchmark::State& state)
{
    // Rig, clip and controller are built before the loop, so that only Advance is timed.
    Rig rig;
    auto ctrl = std::make_shared<eng::AnimatorController>();
    ctrl->AddState("RUN", MakeClip(rig, "run", 0.0f));
    auto* animator = rig.root->AddComponent<eng::Animator>();
    animator->SetController(ctrl);
    for (auto _ : state)
        animator->Advance(1.0f / 60.0f);
    // Uses a sampled rotation so that the compiler can't treat the result as unused.
    benchmark::DoNotOptimize(rig.root->transform().GetChild(0)->localRotation());
    eng::DestroyImmediate(rig.root);
}
BENCHMARK(BM_Animator30Parts);

// Two states blended all the time: a new cross-fade starts whenever one ends.
void BM_Animator30PartsCrossFading(benchmark::State& state)
{
    Rig rig;
    auto ctrl = std::make_shared<eng::AnimatorController>();
    ctrl->AddState("RUN", MakeClip(rig, "run", 0.0f));
    // Half a cycle of phase flips the sign of the sine, so the two clips hold opposite angles at
    // the same time and the blend mixes poses that really differ.
    ctrl->AddState("IDLE", MakeClip(rig, "idle", 0.5f));
    auto* animator = rig.root->AddComponent<eng::Animator>();
    animator->SetController(ctrl);
    bool toIdle = true;
    for (auto _ : state) {
        // This check and the occasional CrossFade call run inside the timed loop, so their cost is
        // part of the result. Flipping toIdle makes each fade aim at the other state.
        if (!animator->IsInTransition(0)) {
            animator->CrossFade(toIdle ? "IDLE" : "RUN", 0.5f);
            toIdle = !toIdle;
        }
        animator->Advance(1.0f / 60.0f);
    }
    benchmark::DoNotOptimize(rig.root->transform().GetChild(0)->localRotation());
    eng::DestroyImmediate(rig.root);
}
BENCHMARK(BM_Animator30PartsCrossFading);

// Plays the same rig and key data as BM_Animator30Parts through eng::Animation, with no
// controller, so the two timings can be compared.
void BM_LegacyAnimation30Parts(benchmark::State& state)
{
    Rig rig;
    auto* player = rig.root->AddComponent<eng::Animation>();
    player->AddClip(MakeClip(rig, "wave", 0.0f));
    player->Play("wave");
    for (auto _ : state)
        player->Advance(1.0f / 60.0f);
    benchmark::DoNotOptimize(rig.root->transform().GetChild(0)->localRotation());
    eng::DestroyImmediate(rig.root);
}
BENCHMARK(BM_LegacyAnimation30Parts);

} // namespace

BENCHMARK_MAIN();
