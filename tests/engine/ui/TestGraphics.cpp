/*
 * Checks what graphics derive from their own settings and from their place in the hierarchy: fill
 * and drawing rectangles, inherited alpha, hit testing, depth and canvas order. Values are read
 * right after a setter with no frame in between, so they must be up to date at once. Objects are
 * created in sibling order, and the expected depths and render orders rely on that.
 */
#include "UITestSupport.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GraphicRegistry.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <limits>

using namespace eng;
using namespace uitest;

namespace {

TEST_F(UITest, FillAmountIsClampedToZeroOne)
{
    Canvas* canvas = MakeCanvas("Canvas");
    Image* bar = MakeImage("Bar", canvas->transform(), {0, 0}, {400, 40});
    bar->SetType(ImageType::Filled);
    bar->SetFillMethod(FillMethod::Horizontal);
    // NaN has to end as 0 and infinity as 1. NaN deserves its own case because comparisons with it
    // are false, so a plain clamp can let it through.
    const struct {
        float in, out;
    } cases[] = {{0.25f, 0.25f}, {-0.5f, 0.0f}, {1.5f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {std::numeric_limits<float>::infinity(), 1.0f}};
    for (const auto& c : cases) {
        bar->SetFillAmount(c.in);
        EXPECT_EQ(bar->fillAmount(), c.out) << "in " << c.in;
    }
    bar->SetFillAmount(0.25f);
    // A quarter of 400 is 100. The rectangle is relative to the pivot in the middle, so it starts
    // at -200; filled from the right it starts at 200 - 100 = 100.
    EXPECT_FLOAT_EQ(bar->GetFilledRect().width, 100.0f);
    EXPECT_FLOAT_EQ(bar->GetFilledRect().x, -200.0f);
    bar->SetFillOrigin(1);
    EXPECT_FLOAT_EQ(bar->GetFilledRect().x, 100.0f) << "filled from the right end";
}

TEST_F(UITest, SpriteSizeDrivesNativeSizeAndAspect)
{
    // The catalogue ties a size to the name. Without this entry "wide" would report size zero, as
    // the unknown name below does.
    SpriteCatalog::Set("wide", SpriteInfo{{200, 100}});
    Canvas* canvas = MakeCanvas("Canvas");
    Image* icon = MakeImage("Icon", canvas->transform(), {0, 0}, {300, 300});
    icon->SetSprite("wide");
    icon->SetPreserveAspect(true);
    // The sprite is twice as wide as high, so width is the limit in the 300 square: the height
    // becomes 300 / 2 = 150 and y is -150 / 2 = -75.
    const Rect r = icon->GetDrawingRect();
    EXPECT_FLOAT_EQ(r.width, 300.0f);
    EXPECT_FLOAT_EQ(r.height, 150.0f);
    EXPECT_FLOAT_EQ(r.y, -75.0f) << "centred by the pivot";
    icon->SetNativeSize();
    EXPECT_EQ(icon->rectTransform()->sizeDelta(), glm::vec2(200, 100));

    // The override takes precedence over the sprite's own name without replacing it, which is why
    // "wide" can return at the end.
    icon->SetOverrideSprite("unknown");
    EXPECT_EQ(icon->activeSprite(), "unknown");
    EXPECT_EQ(icon->spriteSize(), glm::vec2(0.0f));
    icon->SetNativeSize();
    EXPECT_EQ(icon->rectTransform()->sizeDelta(), glm::vec2(200, 100)) << "an unknown sprite leaves the size";
    icon->SetOverrideSprite("");
    EXPECT_EQ(icon->activeSprite(), "wide");
}

TEST_F(UITest, CanvasGroupsCombineThroughParents)
{
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* page = MakeRect("Page", canvas->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    RectTransform* panel = MakeRect("Panel", *page, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Image* image = MakeImage("Image", *panel, {0, 0}, {100, 100});
    image->SetColor({1, 1, 1, 0.5f});
    auto* pageGroup = page->gameObject().AddComponent<CanvasGroup>();
    auto* panelGroup = panel->gameObject().AddComponent<CanvasGroup>();
    pageGroup->SetAlpha(0.5f);
    panelGroup->SetAlpha(0.4f);
    // Group alphas multiply on the way up, 0.5 * 0.4 = 0.2; the image's own alpha of 0.5 then
    // brings the drawn value to 0.1.
    EXPECT_FLOAT_EQ(image->inheritedAlpha(), 0.2f);
    EXPECT_FLOAT_EQ(image->drawColor().a, 0.1f);

    const glm::vec2 centre(540, 960);
    EXPECT_TRUE(image->Raycast(centre, nullptr));
    pageGroup->SetBlocksRaycasts(false);
    EXPECT_FALSE(image->Raycast(centre, nullptr)) << "a group above that does not block hides the graphic from raycasts";
    EXPECT_FALSE(CanvasGroup::AllowsRaycasts(image->transform()));

    panelGroup->SetIgnoreParentGroups(true);
    EXPECT_TRUE(image->Raycast(centre, nullptr)) << "ignoreParentGroups ends the walk";
    EXPECT_FLOAT_EQ(image->inheritedAlpha(), 0.4f);

    // The panel still ignores its parents here, so the page's setting reaches the image only once
    // that flag is cleared.
    pageGroup->SetInteractable(false);
    EXPECT_TRUE(CanvasGroup::AllowsInteraction(image->transform()));
    panelGroup->SetIgnoreParentGroups(false);
    EXPECT_FALSE(CanvasGroup::AllowsInteraction(image->transform()));
    pageGroup->SetEnabled(false);
    EXPECT_TRUE(CanvasGroup::AllowsInteraction(image->transform())) << "a disabled group takes no part";
    // The disabled page group drops out of the alpha product as well: 0.4, not 0.2.
    EXPECT_FLOAT_EQ(image->inheritedAlpha(), 0.4f);

    pageGroup->SetAlpha(3.0f);
    EXPECT_FLOAT_EQ(pageGroup->alpha(), 1.0f);
}

TEST_F(UITest, DepthIsDrawingOrderPerSortingCanvas)
{
    Canvas* canvas = MakeCanvas("Canvas");
    Image* back = MakeImage("Back", canvas->transform(), {0, 0}, {100, 100});
    RectTransform* group = MakeRect("Group", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    Image* inGroup = MakeImage("InGroup", *group, {0, 0}, {10, 10});
    auto* label = MakeRect("Label", *group, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10})
                      ->gameObject().AddComponent<Text>();
    Image* front = MakeImage("Front", canvas->transform(), {0, 0}, {100, 100});
    // Numbers are handed out parent before child and sibling after sibling. Group has no graphic
    // and uses up no number, so InGroup follows Back directly.
    EXPECT_EQ(back->depth(), 0);
    EXPECT_EQ(inGroup->depth(), 1);
    EXPECT_EQ(label->depth(), 2);
    EXPECT_EQ(front->depth(), 3);

    // A nested canvas without overrideSorting is drawn in place; its graphics are its own.
    Canvas* nested = group->gameObject().AddComponent<Canvas>();
    EXPECT_EQ(inGroup->depth(), 1);
    EXPECT_EQ(front->depth(), 3);
    EXPECT_EQ(inGroup->canvas(), nested);
    const auto& own = GraphicRegistry::GetGraphicsForCanvas(canvas);
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0], back);
    EXPECT_EQ(own[1], front);
    EXPECT_EQ(GraphicRegistry::GetGraphicsForCanvas(nested).size(), 2u);
    EXPECT_EQ(nested->renderOrder(), canvas->renderOrder());

    // With overrideSorting it is sorted and numbered on its own.
    nested->SetOverrideSorting(true);
    nested->SetSortingOrder(3);
    EXPECT_EQ(inGroup->depth(), 0);
    EXPECT_EQ(label->depth(), 1);
    // The two graphics in the nested canvas no longer count here, so Front moves from 3 to 1.
    EXPECT_EQ(front->depth(), 1);
    EXPECT_GT(nested->renderOrder(), canvas->renderOrder());

    // Not drawn: -1.
    group->gameObject().SetActive(false);
    EXPECT_EQ(inGroup->depth(), -1);
    front->SetEnabled(false);
    EXPECT_EQ(front->depth(), -1);
    EXPECT_EQ(back->depth(), 0);
}

TEST_F(UITest, RenderOrderFollowsSortingOrderThenHierarchy)
{
    Canvas* a = MakeCanvas("A", 10);
    Canvas* b = MakeCanvas("B", 0);
    Canvas* c = MakeCanvas("C", 0);
    // B and C share order 0, so the one that comes first in the hierarchy is drawn first; A comes
    // last with 10.
    EXPECT_EQ(b->renderOrder(), 0);
    EXPECT_EQ(c->renderOrder(), 1);
    EXPECT_EQ(a->renderOrder(), 2);
    // The value is cut to the maximum, which still lies above A's 10, so the drawing order becomes
    // C, A, B.
    b->SetSortingOrder(40000);
    EXPECT_EQ(b->sortingOrder(), Canvas::MAX_SORTING_ORDER);
    EXPECT_EQ(b->renderOrder(), 2);
    EXPECT_EQ(a->renderOrder(), 1);
}

} // namespace
