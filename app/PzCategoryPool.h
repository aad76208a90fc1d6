#pragma once
// PzCategoryPool: a pool of pools, one PzObjectPool child per template, reached by the
// template's name.
#include "app/ObjectPoolSettings.h"
#include "app/PreSet.h"
#include "app/PzObjectPool.h"

#include <map>
#include <string>
#include <vector>

namespace Pz {

class PzCategoryPool : public PreSet {
public:
    std::vector<eng::Ref<eng::GameObject>> m_prefabs; // one pool per template
    ObjectPoolSettings m_poolSettings;                 // applied to every pool it creates
    std::map<std::string, eng::Ref<PzObjectPool>, std::less<>> m_pools; // template name -> pool

    // Registers the pools on the direct children under their templates' names.
    void SetUp(bool editor) override;
    // Replaces all children with one fresh pool per template of m_prefabs.
    void CreatePools();
    // Get and Return of the pool registered under category; an unknown category is
    // the caller's error (logged; Get gives none and Return leaves the object alone).
    eng::GameObject* Get(const std::string& category);
    void Return(const std::string& category, eng::GameObject* o);

    void Reflect(eng::Fields& f) override;

private:
    PzObjectPool* Find(const std::string& category, const char* operation);
};

} // namespace Pz
