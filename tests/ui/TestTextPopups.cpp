/*
 * Follows pooled floating texts frame by frame through their life: popping up, rising, fading and
 * becoming free again. The fixture loads the pool from its template, and the tests compare scale,
 * opacity and height with values computed from a frame time of 1/60 s. A text counts as free while
 * its object is inactive, and the pool hands out the first free one in list order.
 */
#include "PagesTestSupport.h"

#include "engine/core/ObjectFile.h"
#include "engine/ui/TextGraphic.h"
#include "ui/PzTextPopup.h"
#include "ui/PzTextPopupHandler.h"

using namespace eng;
using namespace pagestest;
using Pz::PzTextPopup;
using Pz::PzTextPopupHandler;

namespace {

constexpr float DT = 1.0f / 60.0f;

class TextPopupTest : public PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        UseGameAssets();
        GameObject* tpl = LoadTemplate("UIs/TextPopups");
        ASSERT_NE(tpl, nullptr);
        Instantiate(*tpl);
        Frame();
        pool = PzTextPopupHandler::I.Get();
        ASSERT_NE(pool, nullptr);
        // The tests index into the list and fill it with exactly six texts, so another pool size
        // would make them meaningless.
        ASSERT_EQ(pool->m_texts.size(), 6u);
    }
    static float Alpha(const PzTextPopup& p) { return p.m_text->color().a; }
    // Reads x alone, which stands for the whole scale as long as a text is scaled evenly.
    static float Scale(const PzTextPopup& p) { return p.transform().localScale().x; }

    PzTextPopupHandler* pool = nullptr;
};

TEST_F(TextPopupTest, ThePoolStartsFreeAndAFloatingTextPopsRisesAndFades)
{
    for (const auto& t : pool->m_texts)
        EXPECT_FALSE(t->gameObject().activeSelf());
    const glm::vec3 start(300, 500, 0);
    PzTextPopup* p = pool->ShowText(start, "+5", 35.0f);
    ASSERT_EQ(p, pool->m_texts[0].Get());
    EXPECT_EQ(p->m_text->text(), "+5");
    EXPECT_EQ(Scale(*p), 0.0f);
    EXPECT_NEAR(p->transform().position().x, 300.0f, 1e-3f) << "screen pixels on its overlay canvas";

    float lastY = start.y;
    for (int frame = 1; frame <= 30; ++frame) {
        Frame();
        SCOPED_TRACE(frame);
        EXPECT_NEAR(Alpha(*p), 1.0f - DT, 1e-4f) << "opaque for the first half second";
        EXPECT_GT(p->transform().position().y, lastY) << "it rises";
        lastY = p->transform().position().y;
        if (frame == 5) {
            // Growth takes 0.1 s, or six frames, so the fifth frame shows 5/6.
            EXPECT_NEAR(Scale(*p), 5.0f / 6.0f, 1e-3f);
        }
        if (frame >= 6) {
            EXPECT_NEAR(Scale(*p), 1.0f, 1e-4f) << "full size after 0.1 s";
        }
    }
    // Half a second at 35 * 2.5 = 87.5 pixels per second, less one frame's share of the slowdown,
    // is about 43.
    EXPECT_NEAR(lastY - start.y, 35.0f * 2.5f * 0.5f * (1.0f - DT), 0.5f);
    Frames(15);
    // Frame 45 is 0.75 s, halfway through the fade. The checks that follow fall on frames 59 and
    // 61, one on either side of the full second.
    EXPECT_NEAR(Alpha(*p), 0.5f - DT, 1e-3f) << "fading out after half a second";
    Frames(14);
    EXPECT_TRUE(p->gameObject().activeSelf());
    Frames(2);
    EXPECT_FALSE(p->gameObject().activeSelf()) << "gone after one second, and free again";
    EXPECT_EQ(pool->GetText(), p);
}

TEST_F(TextPopupTest, WhenAllAreBusyTheFirstRestarts)
{
    for (int i = 0; i < 6; ++i)
        pool->ShowText({100.0f * i, 300, 0}, std::to_string(i), glm::vec4(1, 0, 0, 1), 1.0f);
    Frames(20);
    PzTextPopup* first = pool->m_texts[0].Get();
    ASSERT_GT(first->m_stateTimer, 0.3f);
    PzTextPopup* again = pool->ShowText({500, 900, 0}, "+9", 35.0f);
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->m_stateTimer, 0.0f);
    EXPECT_EQ(first->m_text->text(), "+9");
    // Alpha is left out of the comparison, which is about the red set by the loop above; the call
    // without a colour must not replace it.
    EXPECT_EQ(glm::vec3(first->m_color), glm::vec3(1, 0, 0)) << "keeps the text's own colour";

    // Once one is done it is the one taken next.
    pool->m_texts[3]->gameObject().SetActive(false);
    // Text 0 is busy again, so the free one at index 3 goes before restarting the first.
    EXPECT_EQ(pool->GetText(), pool->m_texts[3].Get());
}

TEST_F(TextPopupTest, ADelayedTextWaitsAtNothing)
{
    PzTextPopup* p = pool->GetText();
    p->ShowText({300, 300, 0}, "Perfect", glm::vec4(1), 1.0f, 0.5f);
    // Twenty frames are 0.33 s of the 0.5 s delay; fifteen more make 0.58 s, past its end.
    Frames(20);
    EXPECT_EQ(p->m_stateTimer, 0.0f);
    EXPECT_EQ(Scale(*p), 0.0f);
    Frames(15);
    EXPECT_GT(p->m_stateTimer, 0.0f);
    EXPECT_GT(Scale(*p), 0.0f);

    // The form without a position neither moves nor rescales.
    const glm::vec3 at = p->transform().position();
    p->ShowText("Again", glm::vec4(0, 1, 0, 1), 1.0f, 0.5f);
    EXPECT_EQ(p->transform().position(), at);
    // The form with a position sets the scale to 0, so a scale above 0 shows that this one left it
    // alone.
    EXPECT_GT(Scale(*p), 0.0f);
}

} // namespace
