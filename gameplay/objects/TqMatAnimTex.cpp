#include "gameplay/objects/TqMatAnimTex.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

#include <cmath>

int TqMatAnimTex::IndexAt(float t) const
{
    if (m_textures.empty() || m_deltaTime <= 0.0f)
        return -1;
    // Float division, so that whole multiples of the interval land on their own step.
    const float steps = std::floor(t / m_deltaTime);
    const long long n = static_cast<long long>(m_textures.size());
    const long long i = static_cast<long long>(steps) % n;
    return static_cast<int>(i < 0 ? i + n : i);
}

void TqMatAnimTex::Awake()
{
    // The renderer's own copy: the flip-book must not change every object sharing it.
    if (eng::MeshRenderer* r = GetComponent<eng::MeshRenderer>()) {
        const auto& materials = r->materials();
        if (!materials.empty())
            m_mat = materials.front();
    }
}

void TqMatAnimTex::Update()
{
    const int i = IndexAt(eng::Time::time);
    if (m_mat && i >= 0 && m_mat->mainTexture() != m_textures[static_cast<size_t>(i)])
        m_mat->SetMainTexture(m_textures[static_cast<size_t>(i)]);
}

void TqMatAnimTex::Reflect(eng::Fields& f)
{
    f.Field("m_textures", m_textures);
    f.Field("m_deltaTime", m_deltaTime);
}

ENG_REGISTER_COMPONENT(TqMatAnimTex)
