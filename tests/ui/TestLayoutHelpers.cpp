/*
 * Checks small layout and input helpers in isolation: sprite fitting, a background that follows a
 * list, a screen-size watcher, event-system queries, sliced sprites and snap items. Each test
 * builds its own objects with the fixture's helpers, changes an input and then reads the result,
 * running frames where the helper works frame by frame. The expected sizes and scales are worked
 * out by hand, so a change in a helper's arithmetic shows up as a wrong number.
 */
#include "PagesTestSupport.h"

#include "ui/OnScreenResize.h"
#include "ui/PzEventSysHandler.h"
#include "ui/UIFixedSize.h"
#include "ui/UIListAutoResize.h"
#include "ui/UIScalable.h"
#include "ui/UISnapItem.h"

using namespace eng;
using namespace pagestest;

namespace {

class ResizeCounter : public OnScreenResize {
public:
    int resizes = 0;
    void OnResize() override
    {
        ++resizes;
        OnScreenResize::OnResize();
    }
};

TEST_F(PagesTest, FixedSizeIconsKeepTheirAspectInsideTheInitialBox)
{
    SpriteCatalog::Set("square", SpriteInfo{{128, 128}});
    SpriteCatalog::Set("wide", SpriteInfo{{200, 100}});
    SpriteCatalog::Set("tall", SpriteInfo{{50, 200}});
    RectTransform* canvas = MakePageRoot("Canvas", nullptr);
    Image* icon = MakeImage("Icon", *canvas, {0, 0}, {100, 100});
    icon->SetSprite("square");
    // With the scale of 2 the 100 x 100 rectangle covers 200 x 200, and this is the box that the
    // later sprites must fit into.
    icon->transform().SetLocalScale({2, 2, 1});
    auto* fit = icon->gameObject().AddComponent<UIFixedSize>();
    EXPECT_EQ(icon->transform().localScale(), glm::vec3(2, 2, 1));

    struct Case {
        const char* sprite;
        glm::vec3 scale;
    };
    // In the 200 x 200 box the 200 x 100 sprite fills 200 x 100, which is scale (2, 1) on the 100
    // x 100 rectangle; the 50 x 200 sprite fills 50 x 200, which is (0.5, 2). The square follows
    // the narrow one to show that fitting starts from the initial box and not from the last
    // result.
    for (const Case& c : {Case{"wide", {2, 1, 1}}, Case{"tall", {0.5f, 2, 1}}, Case{"square", {2, 2, 1}},
                          Case{"unknown", {2, 2, 1}}}) {
        icon->SetOverrideSprite(c.sprite);
        // Switching the object off and on makes the helper fit again; the scale is read straight
        // afterwards, with no frame in between.
        icon->gameObject().SetActive(false);
        icon->gameObject().SetActive(true);
        EXPECT_EQ(icon->transform().localScale(), c.scale) << c.sprite;
    }
    EXPECT_EQ(fit->m_overrideSprite, "square") << "an unknown sprite is not taken as fitted";
}

TEST_F(PagesTest, ListBackgroundFollowsItsContentButNotBelowTheMinimum)
{
    RectTransform* canvas = MakePageRoot("Canvas", nullptr);
    RectTransform* content = MakeRect("Content", *canvas, {0, 0}, {300, 100});
    RectTransform* back = MakeRect("Back", *canvas, {0, 0}, {10, 100});
    auto* resize = back->gameObject().AddComponent<UIListAutoResize>();
    resize->m_holderList = content;
    resize->m_fItemSize = 100;
    resize->m_fExtra = 40;
    Frame();
    // The width follows content - item size + extra: 300 - 100 + 40 = 240 falls under the minimum,
    // so 450 is kept, while 900 - 100 + 40 = 840 is used as it is.
    EXPECT_FLOAT_EQ(back->rect().width, 450.0f);
    content->SetSizeDelta({900, 100});
    Frame();
    EXPECT_FLOAT_EQ(back->rect().width, 840.0f);
    EXPECT_FLOAT_EQ(back->rect().height, 100.0f);
}

TEST_F(PagesTest, ScreenResizeWatcherFiresFirstThenOnEveryChange)
{
    auto* watcher = GameObject::Create("Watcher")->AddComponent<ResizeCounter>();
    EXPECT_EQ(watcher->m_nLastScreenWith, -1);
    // The stored width of -1 matches no real screen, so the first frame already counts as a
    // change.
    Frame();
    EXPECT_EQ(watcher->resizes, 1);
    Frames(3);
    EXPECT_EQ(watcher->resizes, 1);
    Screen::SetSize(1920, 1080); // the device turned
    Frame();
    EXPECT_EQ(watcher->resizes, 2);
    EXPECT_EQ(watcher->m_nLastScreenWith, 1920);
    // After a reset the next frame fires again although the size is still 1920 x 1080.
    watcher->ResetMe();
    Frame();
    EXPECT_EQ(watcher->resizes, 3);
}

TEST_F(PagesTest, EventSystemQueriesTellControlTapsFromPlayTaps)
{
    GameObject* esObject = GameObject::Create("Events");
    esObject->AddComponent<EventSystem>();
    auto* query = esObject->AddComponent<Pz::PzEventSysHandler>();
    ASSERT_EQ(Pz::PzEventSysHandler::I.Get(), query);
    RectTransform* canvas = MakePageRoot("Canvas", nullptr);
    canvas->gameObject().GetComponent<CanvasGroup>()->SetAlpha(1.0f);
    Button* button = MakeButton("Settings", *canvas, {0, 0}, {200, 200});
    Frame();

    EXPECT_TRUE(query->IsDoNotClickedAnyObject());
    Tap(CENTRE);
    EXPECT_FALSE(query->IsDoNotClickedAnyObject());
    EXPECT_TRUE(query->IsClickedOn(&button->gameObject()));
    EXPECT_TRUE(query->IsClickedOnObjectName("Settings"));
    EXPECT_FALSE(query->IsClickedOnObjectName("settings"));
    EXPECT_TRUE(query->IsClickedOnObjectType(typeid(Button)));
    EXPECT_FALSE(query->IsClickedOnObjectType(typeid(Selectable))) << "the exact class";
    // The button reaches 100 from the centre, so a tap 600 away misses it.
    Tap(CENTRE + glm::vec2(0, 600));
    EXPECT_TRUE(query->IsDoNotClickedAnyObject()) << "a tap on nothing clears the selection";
}

TEST_F(PagesTest, ScalableImagesGetASlicedCopyOfTheirSprite)
{
    SpriteCatalog::Set("ui/panel", SpriteInfo{{64, 64}});
    RectTransform* canvas = MakePageRoot("Canvas", nullptr);
    Image* image = MakeImage("Panel", *canvas, {0, 0}, {400, 300});
    image->SetSprite("ui/panel");
    auto* scalable = image->gameObject().AddComponent<UIScalable>();
    scalable->m_border = {12, 10, 12, 14};
    Frame();
    EXPECT_EQ(image->sprite(), "ui/panel#12,10,12,14");
    const SpriteInfo* info = SpriteCatalog::Find(image->sprite());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->border, glm::vec4(12, 10, 12, 14));
    EXPECT_EQ(info->size, glm::vec2(64, 64));
    Frame();
    EXPECT_EQ(image->sprite(), "ui/panel#12,10,12,14") << "once";
}

TEST_F(PagesTest, SnapItemsScaleAndCountTheirTimeAsCurrent)
{
    RectTransform* canvas = MakePageRoot("Canvas", nullptr);
    RectTransform* cell = MakeRect("Cell", *canvas, {0, 0}, {200, 200});
    cell->SetLocalScale({2, 2, 2});
    auto* item = cell->gameObject().AddComponent<UISnapItem>();
    EXPECT_EQ(item->m_rectTM.Get(), cell);
    Frames(3);
    EXPECT_EQ(cell->localScale(), glm::vec3(2)) << "factor 1 leaves the scale alone";
    item->m_scaleFactor = 0.5f;
    item->m_isCurrItem = true;
    Frames(6);
    // The factor applies to the scale the cell started with: 2 * 0.5 = 1. Multiplying the current
    // scale in each of the six frames would leave about 0.03.
    EXPECT_EQ(cell->localScale(), glm::vec3(1));
    // Six frames of 1/60 s make 0.1 s.
    EXPECT_NEAR(item->GetTimeSinceSelected(), 0.1f, 1e-4f);
    item->m_isCurrItem = false;
    Frame();
    EXPECT_EQ(item->GetTimeSinceSelected(), 0.0f);
}

} // namespace
