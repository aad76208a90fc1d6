#include "RenderTestSupport.h"

#include "engine/core/ObjectFile.h"

using namespace eng;
using namespace rendertest;
using ::testing::HasSubstr;

namespace {

TEST_F(RenderTest, MaterialFileSetsEveryField)
{
    // The text opens with a // line on purpose: material files may carry comments, which strict
    // JSON does not allow. The colour has eight hex digits, the last pair being alpha.
    WriteAsset("materials/glass_green.json", R"(// bottle glass
        {"colour": "#3FA34D80", "transparency": "transparent", "shading": "lit", "texture": "Textures/frost",
         "emission": [0.1, 0, 0], "gloss": 0.7, "doubleSided": true})");
    const MaterialPtr m = MaterialLibrary::Get("glass_green");
    ASSERT_NE(m, MaterialLibrary::Missing());
    EXPECT_EQ(m->name(), "glass_green");
    // Hex pairs map to 0..1 by dividing by 255: the green pair A3 is 163, so about 0.639, and the
    // alpha pair 80 is 128, so about 0.502.
    EXPECT_NEAR(m->colour().g, 0xA3 / 255.0f, 1e-6f);
    EXPECT_NEAR(m->colour().a, 0x80 / 255.0f, 1e-6f);
    EXPECT_EQ(m->transparency(), Transparency::Transparent);
    EXPECT_TRUE(m->isTransparent());
    EXPECT_EQ(m->renderQueue(), Material::QUEUE_TRANSPARENT);
    EXPECT_EQ(m->shading(), Shading::Lit);
    EXPECT_EQ(m->mainTexture(), "Textures/frost");
    EXPECT_FLOAT_EQ(m->emission().r, 0.1f);
    EXPECT_FLOAT_EQ(m->gloss(), 0.7f);
    EXPECT_TRUE(m->doubleSided());
    EXPECT_EQ(MaterialLibrary::Get("glass_green"), m) << "loaded once";

    // An empty object is a valid material. Each field left out takes its default, here white,
    // opaque and flat shaded, and nothing is reported.
    WriteAsset("materials/plain.json", "{}");
    const MaterialPtr plain = MaterialLibrary::Get("plain");
    EXPECT_EQ(plain->colour(), glm::vec4(1.0f));
    EXPECT_EQ(plain->shading(), Shading::Flat) << "the faceted look by default";
    EXPECT_FALSE(plain->isTransparent());
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(RenderTest, BrokenOrMissingMaterialsFallBackToMagentaWithOneError)
{
    struct Case { const char* name; const char* text; const char* says; };
    const Case cases[] = {
        {"a", R"({"colour": [1, 0.5, 2]})", "\"colour\": expected"},
        {"b", R"({"transparency": "see-through"})", "\"transparency\": expected \"opaque\" or \"transparent\", got \"see-through\""},
        {"c", R"({"shading": 3})", "\"shading\""},
        {"d", R"({"color": "#ffffff"})", "unknown field \"color\""},
        {"e", R"([1, 2])", "expected a JSON object"},
        {"f", R"({"gloss": 3})", "\"gloss\": expected a number from 0 to 1"},
        {"g", R"({"colour": "#12345"})", "\"colour\""},
        {"h", R"({"colour": "#fff" )", "not valid JSON"},
        {"i", R"({"gloss": 1e400})", "a number out of range"},
        {"j", R"({"colour": [1, 1, 1e39]})", "a number out of range"},
        {"k", R"({"renderQueue": 4294967297})", "renderQueue"},
    };
    for (const Case& c : cases)
        WriteAsset(std::string("materials/") + c.name + ".json", c.text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_errors.clear();
        EXPECT_EQ(MaterialLibrary::Get(c.name), MaterialLibrary::Missing());
        EXPECT_EQ(MaterialLibrary::Get(c.name), MaterialLibrary::Missing());
        ASSERT_EQ(m_errors.size(), 1u) << "reported once";
        EXPECT_THAT(m_errors[0], HasSubstr(std::string("materials/") + c.name + ".json"));
        EXPECT_THAT(m_errors[0], HasSubstr(c.says));
    }
    m_errors.clear();
    EXPECT_EQ(MaterialLibrary::Get("not_there"), MaterialLibrary::Missing());
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_THAT(m_errors[0], HasSubstr("material \"not_there\": no material file"));
    EXPECT_THAT(m_errors[0], HasSubstr("materials/not_there.json"));
    std::string error;
    EXPECT_EQ(MaterialLibrary::Load("../escape", error), nullptr);
    EXPECT_FALSE(error.empty());
    const MaterialPtr& missing = MaterialLibrary::Missing();
    EXPECT_EQ(missing->colour(), glm::vec4(1, 0, 1, 1));
    EXPECT_EQ(missing->shading(), Shading::Unlit);
}

TEST_F(RenderTest, MaterialIsAnOwnCopyOnFirstUse)
{
    WriteAsset("materials/glass.json", R"({"colour": [0.2, 0.8, 0.3, 0.5], "transparency": "transparent"})");
    const MaterialPtr glass = MaterialLibrary::Get("glass");
    MeshRenderer* a = MakeShape("A", "box", {}, {glass});
    MeshRenderer* b = MakeShape("B", "box", {}, {glass});
    EXPECT_EQ(a->sharedMaterial(), b->sharedMaterial());

    // The first call swaps the renderer's shared pointer for a private copy and returns a
    // reference to it; later calls return that same copy. The colour change below therefore
    // reaches a but not b, which still points at glass.
    Material& own = a->material();
    own.SetColour({1, 0, 0, 0.5f});
    EXPECT_EQ(&a->material(), &own) << "one copy, not one per call";
    EXPECT_EQ(a->sharedMaterial().get(), &own);
    EXPECT_EQ(own.name(), "glass (Instance)");
    EXPECT_NE(own.id(), glass->id());
    EXPECT_TRUE(own.isTransparent());
    EXPECT_EQ(b->sharedMaterial(), glass) << "the other bottle keeps the shared one";
    EXPECT_EQ(glass->colour(), glm::vec4(0.2f, 0.8f, 0.3f, 0.5f)) << "the asset is untouched";

    // A copy of the object starts from the same look and makes its own copy in turn.
    GameObject* clone = Instantiate(a->gameObject());
    auto* c = clone->GetComponent<MeshRenderer>();
    // Instantiate copies the pointer, not the material, so for now the clone and a look at the
    // same object. The clone's first material() call separates them.
    EXPECT_EQ(c->sharedMaterial().get(), &own);
    c->material().SetColour({0, 0, 1, 1});
    EXPECT_EQ(own.colour(), glm::vec4(1, 0, 0, 0.5f));

    // Assigning a shared material again drops the copy.
    a->SetSharedMaterial(glass);
    // From here on the test must not use the reference `own`: a has let go of that copy, and the
    // clone already has one of its own.
    EXPECT_EQ(a->sharedMaterial(), glass);
    // The renderer has to copy again after a reassignment. If it still believed it owned its
    // material, this gloss of 1 would be written into the shared glass.
    a->material().SetGloss(1);
    EXPECT_EQ(glass->gloss(), 0.0f);
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(RenderTest, RendererFieldsLoadFromTemplates)
{
    WriteAsset("materials/cap_red.json", R"({"colour": "#D23A2F"})");
    WriteAsset("materials/glass.json", R"({"colour": "#FFFFFF60", "transparency": "transparent"})");
    WriteAsset("Templates/Bottle.json", R"({"name": "Bottle", "components": [
        {"type": "MeshFilter", "shape": "cylinder", "radius": 0.15, "height": 1},
        {"type": "MeshRenderer", "materials": ["glass", "cap_red"], "castShadows": false, "sortingOrder": 3}]})");
    GameObject* tpl = LoadTemplate("Templates/Bottle");
    ASSERT_NE(tpl, nullptr);
    auto* r = Instantiate(*tpl)->GetComponent<MeshRenderer>();
    ASSERT_EQ(r->materialCount(), 2);
    EXPECT_EQ(r->sharedMaterials()[0]->name(), "glass");
    EXPECT_EQ(r->sharedMaterials()[1]->name(), "cap_red");
    EXPECT_FALSE(r->castShadows());
    // The template does not mention receiveShadows, so this checks the default, while castShadows
    // and sortingOrder come from the file.
    EXPECT_TRUE(r->receiveShadows());
    EXPECT_EQ(r->sortingOrder(), 3);
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(RenderTest, ShippedPaletteLoads)
{
    UseShippedAssets();
    const std::vector<std::string> names = MaterialLibrary::ListNames();
    // The lower bound also guards the loop below, which would pass without checking anything if
    // the list were empty.
    EXPECT_GE(names.size(), 40u);
    // The test rfind(prefix, 0) == 0 used below means "starts with", because a search limited to
    // position 0 can only match there.
    for (const std::string& name : names) {
        std::string error;
        const MaterialPtr m = MaterialLibrary::Load(name, error);
        ASSERT_NE(m, nullptr) << error;
        // Glass and liquids read as see-through, and see-through means an alpha below 1.
        if (name.rfind("glass_", 0) == 0 || name.rfind("liquid_", 0) == 0) {
            EXPECT_TRUE(m->isTransparent()) << name;
        }
        // The comparison works both ways: an opaque material with alpha 0.5 fails, and so does a
        // transparent one with alpha 1.
        EXPECT_EQ(m->isTransparent(), m->colour().a < 1.0f) << name;
    }
    // The groups the content draws from.
    for (const char* prefix : {"glass_", "liquid_", "cap_plastic_", "cap_metal_", "wood_", "stone", "skin_", "outfit_",
                               "meadow_", "desert_", "snow_", "ui_"})
        EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const std::string& n) { return n.rfind(prefix, 0) == 0; }))
            << prefix;
}

} // namespace
