// Every button label of every screen, measured against its own face in the game's colours:
// labels read at 4.5:1 at least, and the sound and music switches show their two states
// clearly apart.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "audio/music_button.h"
#include "audio/sound_button.h"
#include "scene/ui_style.h"
#include "tests/support/play_scene_fixture.h"

namespace {

using scene::ui::ContrastRatio;

TEST(ContrastRatioTest, MatchesTheKnownRatios) {
    struct Case {
        engine::Color fore, back;
        float ratio;
    };
    const Case cases[] = {
        {engine::Hex(0xffffff), engine::Hex(0x000000), 21.0f},
        {engine::Hex(0x000000), engine::Hex(0xffffff), 21.0f},       // either way round
        {engine::Hex(0x777777), engine::Hex(0xffffff), 4.48f},       // the usual "just under"
        {engine::Hex(0xffffff), engine::Hex(0x2fd08a), 2.0f},        // white on the old green
        {engine::Hex(0xffffff, 0.0f), engine::Hex(0x123456), 1.0f},  // invisible ink
    };
    for (const Case& c : cases) EXPECT_NEAR(ContrastRatio(c.fore, c.back), c.ratio, 0.02f);
}

/// The face of a button: its "Face" image, as the scene builds every button.
const engine::UIImage* FaceOf(const engine::GameObject& button) {
    for (const engine::GameObject* child : button.children()) {
        if (child->name() == "Face") return child->GetComponent<engine::UIImage>();
    }
    return nullptr;
}

void CollectTexts(const engine::GameObject& o, std::vector<const engine::UIText*>& out) {
    if (const auto* t = o.GetComponent<engine::UIText>()) out.push_back(t);
    for (const engine::GameObject* child : o.children()) CollectTexts(*child, out);
}

void CollectImages(const engine::GameObject& o, std::vector<const engine::UIImage*>& out) {
    if (const auto* i = o.GetComponent<engine::UIImage>()) out.push_back(i);
    for (const engine::GameObject* child : o.children()) CollectImages(*child, out);
}

/// Buttons, each with everything under it (a toggle inside a shop entry is part of it).
void CollectButtons(const engine::GameObject& o, std::vector<const engine::GameObject*>& out) {
    if (o.GetComponent<engine::UIButton>() != nullptr) {
        out.push_back(&o);
        return;
    }
    for (const engine::GameObject* child : o.children()) CollectButtons(*child, out);
}

class LabelContrastTest : public scenetest::PlaySceneTest {};

TEST_F(LabelContrastTest, EveryButtonLabelReadsAtFourPointFiveToOne) {
    std::vector<const engine::GameObject*> buttons;
    for (const engine::GameObject* root : world.roots()) CollectButtons(*root, buttons);
    int labels = 0;
    for (const engine::GameObject* b : buttons) {
        const engine::UIImage* face = FaceOf(*b);
        ASSERT_NE(face, nullptr) << b->name();
        std::vector<const engine::UIText*> texts;
        CollectTexts(*b, texts);
        for (const engine::UIText* t : texts) {
            ++labels;
            EXPECT_GE(ContrastRatio(t->color, face->color), 4.5f)
                << b->name() << " \"" << t->text << "\"";
        }
    }
    EXPECT_GE(labels, 15);  // the walk found the screens' buttons
}

TEST_F(LabelContrastTest, TheSoundAndMusicSwitchesShowTheirStatesClearlyApart) {
    struct Case {
        const char* name;
        engine::Color on, off;
        const engine::GameObject* onIcon;
        const engine::GameObject* offIcon;
    };
    std::vector<Case> cases;
    for (const engine::GameObject* root : world.roots()) {
        if (auto* s = root->GetComponentInChildren<Ferrowind::Glimra::SoundButton>())
            cases.push_back({"sound", s->onColor, s->offColor, s->onSprite, s->offSprite});
        if (auto* m = root->GetComponentInChildren<Ferrowind::Glimra::MusicButton>())
            cases.push_back({"music", m->onColor, m->offColor, m->onSprite, m->offSprite});
    }
    ASSERT_EQ(cases.size(), 2u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_GE(ContrastRatio(c.on, c.off), 3.0f);
        // Every part of each state's icon stands out on that state's plate.
        for (const auto& [icon, plate] : {std::pair{c.onIcon, c.on}, std::pair{c.offIcon, c.off}}) {
            ASSERT_NE(icon, nullptr);
            std::vector<const engine::UIImage*> parts;
            CollectImages(*icon, parts);
            ASSERT_FALSE(parts.empty());
            for (const engine::UIImage* part : parts)
                EXPECT_GE(ContrastRatio(part->color, plate), 3.0f) << part->gameObject().name();
        }
    }
}

}  // namespace
