// The ball shop's content: the star count, a grid of the ball colours (locked ones show a
// padlock and the price, the chosen one a gold ring) and a video button for free stars.
#include "scene/shop_scene.h"

#include <string>

#include "engine/prefs/preference_store.h"
#include "scene/ball_colors.h"
#include "scene/services_scene.h"
#include "scene/ui_style.h"
#include "screens/ball_product.h"
#include "screens/shop.h"
#include "vocabulary/saved_keys.h"

namespace scene {

namespace {

using engine::Align;
using engine::Color;
using engine::GameObject;
using engine::Hex;
using engine::Rect;
using engine::World;
using engine::render::Shape;

// Four cards of 145 and three gaps of 20 make a row 640 units wide.
constexpr int kColumns = 4;
constexpr float kCardW = 145.0f;
constexpr float kCardH = 220.0f;
constexpr float kGap = 20.0f;
constexpr float kBall = 92.0f;
constexpr Color kEntryFace = Hex(0x262c6a);
constexpr Color kLockShade = Hex(0x0b0e2a, 0.62f);

/// The selection marks follow the saved choice after every tap (the toggles do not form a
/// group by themselves).
void ShowSavedSelection(Shop& shop) {
    // The mark follows the saved index rather than the tapped one, so it agrees with whatever
    // Shop::BuyBall left saved. With nothing saved, the default index is used.
    const int selected =
        engine::Prefs().GetInt(Ferrowind::Glimra::SavedKeys::SELECTED_INDEX,
                               Ferrowind::Glimra::SavedKeys::SELECTED_INDEX_DEFAULT);
    // Every entry is visited, because the old mark has to go off as well as the new one on.
    for (std::size_t i = 0; i < shop.ballProducts.size(); ++i) {
        if (shop.ballProducts[i] != nullptr)
            shop.ballProducts[i]->ShowSelected(static_cast<int>(i) == selected);
    }
}

// cx, cy is the point the lock is built around. The body reaches up to cy - 8 while the shackle
// reaches down to cy + 4, so they overlap by 12 units and read as one piece. The hole is painted
// in the card's face colour to look cut through.
void Padlock(World& w, GameObject& parent, float cx, float cy) {
    ui::MakeImage(w, parent, "Shackle", Rect{cx - 14, cy - 26, 28, 30}, Shape::Ring, ui::kText);
    ui::MakeImage(w, parent, "Body", Rect{cx - 19, cy - 8, 38, 30}, Shape::RoundedRect, ui::kText);
    ui::MakeImage(w, parent, "Hole", Rect{cx - 4, cy + 1, 8, 12}, Shape::RoundedRect, kEntryFace);
}

// Builds one card and wires its BallProduct, which later shows and hides the parts made here. The
// parts hang under the button's content object so that they sink with the face on a press. The
// button is appended to `buttons`, so entries have to be built in index order for that list to
// match the colour indices.
BallProduct& BuildEntry(World& w, GameObject& grid, Shop& shop, int index, Rect r,
                        std::vector<engine::UIButton*>& buttons) {
    ui::Button b = ui::MakeButton(w, grid, "Ball" + std::to_string(index), r, "", kEntryFace,
                                  ui::kFontButton, Shape::RoundedRect);
    GameObject& c = *b.content;
    // Centres the ball across the card: (145 - 92) / 2 = 26.5.
    const float bx = (r.width - kBall) * 0.5f;
    const float by = 26.0f;

    auto& product = c.AddComponent<BallProduct>();
    // Selected: a soft gold glow and ring round the ball.
    GameObject& mark = w.CreateObject("Selected", &c);
    mark.AddComponent<engine::UIElement>(Rect{0, 0, r.width, r.height});
    // The glow reaches 26 units past the ball on each side, which makes it 144 wide. That just
    // fits the 145 card, and by - 26 = 0 puts it at the card's top edge, so a larger kBall or a
    // smaller `by` would spill over.
    ui::MakeImage(w, mark, "Glow", Rect{bx - 26, by - 26, kBall + 52, kBall + 52},
                  Shape::SoftCircle, ui::kGold.WithAlpha(0.45f));
    ui::MakeImage(w, mark, "Ring", Rect{bx - 9, by - 9, kBall + 18, kBall + 18}, Shape::Ring,
                  ui::kGold);
    // Hidden until ShowSelected picks this entry.
    mark.SetActive(false);

    ui::MakeImage(w, c, "Shadow", Rect{bx, by + 6, kBall, kBall}, Shape::Circle, ui::kShadow);
    auto& ball = ui::MakeImage(w, c, "BallImage", Rect{bx, by, kBall, kBall}, Shape::Circle,
                               kBallColors[static_cast<std::size_t>(index)]);
    ui::MakeImage(w, c, "Shine", Rect{bx + 18, by + 14, 26, 20}, Shape::SoftCircle,
                  Hex(0xffffff, 0.55f));

    // Locked and Unlocked are two full-card layers, of which BallProduct::Set shows one at a time.
    // The shade, padlock and price live under Locked and so vanish together.
    GameObject& locked = w.CreateObject("Locked", &c);
    locked.AddComponent<engine::UIElement>(Rect{0, 0, r.width, r.height});
    ui::MakeImage(w, locked, "Shade", Rect{bx, by, kBall, kBall}, Shape::Circle, kLockShade);
    // The lock sits 4 units below the ball's middle, at 26 + 46 + 4 = 76, since its shackle rises
    // higher above that point than its body drops below it.
    Padlock(w, locked, r.width * 0.5f, by + kBall * 0.5f + 4.0f);
    ui::MakeImage(w, locked, "Star", Rect{22, 150, 40, 40}, Shape::Star, ui::kGold);
    // The price is written once from shop.cost as it stands during building; a later change to the
    // cost would not reach this text.
    ui::MakeText(w, locked, "Price", Rect{64, 146, 74, 48}, std::to_string(shop.cost),
                 ui::kFontSmall + 4.0f, ui::kGold, Align::Left);

    GameObject& unlocked = w.CreateObject("Unlocked", &c);
    unlocked.AddComponent<engine::UIElement>(Rect{0, 0, r.width, r.height});
    ui::MakeText(w, unlocked, "Owned", Rect{0, 146, r.width, 48}, "OWNED", ui::kFontSmall,
                 ui::kTextDim);
    // Matches BallProduct::isLocked, which starts out true.
    unlocked.SetActive(false);

    // The toggle only holds the selected state. It has no picture of its own here; the gold mark
    // is what the player sees.
    GameObject& toggleObject = w.CreateObject("Toggle", &c);
    auto& toggle = toggleObject.AddComponent<engine::UIToggle>(Rect{0, 0, r.width, r.height});
    toggle.raycastTarget = false;  // the entry's button takes the taps
    toggle.interactable = false;

    product.lockedGamObject = &locked;
    product.unlockedGamObject = &unlocked;
    product.ball = &ball;
    product.toggle = &toggle;
    product.selectedMark = &mark;

    // The handler keeps a reference to the shop, so the Shop component must live as long as this
    // button. The purchase runs first because the marks are then redrawn from the saved choice.
    b.button->onClick.Add([&shop, index] {
        shop.BuyBall(index);
        ShowSavedSelection(shop);
    });
    buttons.push_back(b.button);
    return product;
}

}  // namespace

// Lays the content out from top to bottom inside `area`: star count, grid, video button, captions.
// The Shop component is added first because each entry reads its cost and binds its tap to it.
ShopParts BuildShop(World& world, PlayScene& s, GameObject& shopScreen, Rect area) {
    ShopParts parts;
    GameObject& root = world.CreateObject("ShopContent", &shopScreen);
    root.AddComponent<engine::UIElement>(area);
    Shop& shop = root.AddComponent<Shop>();
    parts.shop = &shop;

    // The star count, centred in a pill.
    GameObject& pill =
        ui::MakeCard(world, root, "Stars", Rect{area.width * 0.5f - 150, 0, 300, 96});
    ui::MakeImage(world, pill, "Star", Rect{34, 20, 56, 56}, Shape::Star, ui::kGold);
    // The shop keeps this text to show the count; "0" is only the starting value.
    shop.coinsCountText = &ui::MakeText(world, pill, "Count", Rect{100, 8, 180, 80}, "0",
                                        ui::kFontHeading, ui::kText, Align::Left);

    GameObject& grid = world.CreateObject("Grid", &root);
    // The height holds exactly two rows, 2 * 220 + 20 = 460, so more than eight colours would run
    // into the video button.
    grid.AddComponent<engine::UIElement>(Rect{0, 130, area.width, 2 * kCardH + kGap});
    // Splits the spare width evenly: an area 720 wide leaves (720 - 640) / 2 = 40 on either side.
    const float left = (area.width - (kColumns * kCardW + (kColumns - 1) * kGap)) * 0.5f;
    for (std::size_t i = 0; i < kBallColorCount; ++i) {
        // Fills row by row. Index 5 gives column 1, row 1, so its card starts at left + 165, 240.
        const int col = static_cast<int>(i) % kColumns;
        const int row = static_cast<int>(i) / kColumns;
        const Rect r{left + static_cast<float>(col) * (kCardW + kGap),
                     static_cast<float>(row) * (kCardH + kGap), kCardW, kCardH};
        shop.ballProducts.push_back(
            &BuildEntry(world, grid, shop, static_cast<int>(i), r, parts.entryButtons));
        // Pushed in the same loop as the entry, so ballProducts, colors and entryButtons share one
        // index.
        shop.colors.push_back(kBallColors[i]);
    }

    // Closer under the colours, so the two captions below keep clear of the toast.
    const float videoY = 130 + 2 * kCardH + kGap + 36;
    // videoY comes to 130 + 440 + 20 + 36 = 626, so the button ends at 746 and the captions start
    // at 762 and 802.
    RewardedButtonParts video =
        BuildRewardedAdButton(world, root, Rect{area.width * 0.5f - 260, videoY, 520, 120},
                              RewardedAdButton::ShopReward, s.uiManager, "Free 100 stars");
    parts.videoForStars = video.rewarded;
    parts.videoButton = video.button;
    ui::MakeText(world, root, "Hint", Rect{0, videoY + 136, area.width, 40},
                 "Tap a ball to use it.", ui::kFontSmall, ui::kTextDim);
    ui::MakeText(world, root, "Price", Rect{0, videoY + 176, area.width, 40},
                 "New colours cost 400 stars.", ui::kFontSmall, ui::kTextDim);
    return parts;
}

}  // namespace scene
