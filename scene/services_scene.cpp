// The play scene's services: the links' settings, the game services (their screens and the
// object that signs the player in), the advertising card, and the service buttons the
// screens place.
#include "scene/services_scene.h"

#include <string>

#include "engine/ui/ui_system.h"
#include "scene/play_scene.h"
#include "scene/ui_style.h"
#include "screens/open_more_games.h"
#include "screens/share_screen_shot.h"
#include "screens/store_links.h"
#include "services/ad_card.h"
#include "services/google_play_script.h"
#include "services/services_screen.h"

namespace scene {

namespace {

using engine::Align;
using engine::Color;
using engine::GameObject;
using engine::Hex;
using engine::Rect;
using engine::World;
using engine::render::Shape;

constexpr int kOrderServices = 150;  // over every screen and the toast
constexpr int kOrderAdCard = 160;
constexpr Color kVideoSky = Hex(0x101545);
constexpr Color kBarTrack = Hex(0x262c6a);

void BuildServicesScreen(World& w) {
    // Built inactive and switched on once filled, so the screen wakes with its parts set.
    GameObject& root = w.CreateObject("GameServicesScreen");
    root.SetActive(false);
    root.AddComponent<engine::UICanvas>(kOrderServices);
    root.AddComponent<engine::UIElement>(Rect{0, 0, ui::kCanvasWidth, ui::kCanvasHeight});
    auto& screen = root.AddComponent<services::ServicesScreen>();
    screen.unlockedColor = ui::kGold;
    screen.lockedColor = Hex(0x4a5090);
    screen.textColor = ui::kText;
    screen.textDimColor = ui::kTextDim;

    GameObject& panel = w.CreateObject("Panel", &root);
    panel.AddComponent<engine::UIElement>(Rect{0, 0, ui::kCanvasWidth, ui::kCanvasHeight});
    ui::MakeBackdrop(w, panel, ui::kBackdrop.WithAlpha(0.92f));
    GameObject& card = ui::MakeCard(w, panel, "Card", Rect{30, 90, 660, 1100});
    screen.title =
        &ui::MakeText(w, card, "Title", Rect{0, 24, 660, 80}, "Achievements", ui::kFontHeading);
    const float top = 130.0f;
    const float step = 84.0f;
    for (int i = 0; i < services::ServicesScreen::kRows; ++i) {
        const float y = top + step * static_cast<float>(i);
        auto& badge =
            ui::MakeImage(w, card, "Badge", Rect{30, y + 14, 52, 52}, Shape::Star, ui::kGold);
        auto& name = ui::MakeText(w, card, "Name", Rect{100, y + 4, 380, 42}, "",
                                  ui::kFontBody - 2.0f, ui::kText, Align::Left);
        auto& detail = ui::MakeText(w, card, "Detail", Rect{100, y + 44, 530, 34}, "",
                                    ui::kFontSmall - 4.0f, ui::kTextDim, Align::Left);
        auto& state = ui::MakeText(w, card, "State", Rect{480, y + 4, 150, 42}, "", ui::kFontSmall,
                                   ui::kGold, Align::Right);
        screen.rowBadges.push_back(&badge);
        screen.rowNames.push_back(&name);
        screen.rowDetails.push_back(&detail);
        screen.rowStates.push_back(&state);
    }
    screen.emptyText =
        &ui::MakeText(w, card, "Empty", Rect{0, 400, 660, 60}, "", ui::kFontBody, ui::kTextDim);
    ui::Button close =
        ui::MakeButton(w, card, "CloseButton", Rect{180, 975, 300, 100}, "Close", ui::kQuiet);
    close.button->onClick.Add(&screen, &services::ServicesScreen::Close);
    screen.panel = &panel;

    GameObject& banner = w.CreateObject("Banner", &root);
    // A slim strip at the very bottom, under every screen's buttons and the toast: in a match it
    // only hides the controls' reminder for a moment, never the scores or a heading.
    constexpr float kBannerW = 700.0f;
    constexpr float kBannerH = 40.0f;
    banner.AddComponent<engine::UIElement>(Rect{10, 1236, kBannerW, kBannerH});
    ui::MakeImage(w, banner, "Shadow", Rect{0, 4, kBannerW, kBannerH}, Shape::Capsule, ui::kShadow);
    ui::MakeImage(w, banner, "Face", Rect{0, 0, kBannerW, kBannerH}, Shape::Capsule,
                  Hex(0x232a6e, 0.97f));
    ui::MakeImage(w, banner, "Icon", Rect{16, 6, 28, 28}, Shape::Star, ui::kGold);
    screen.bannerText = &ui::MakeText(w, banner, "Text", Rect{54, 0, kBannerW - 70, kBannerH}, "",
                                      ui::kFontSmall - 4.0f, ui::kText, Align::Left);
    screen.banner = &banner;

    panel.SetActive(false);
    banner.SetActive(false);
    root.SetActive(true);
}

void BuildAdCard(World& w) {
    GameObject& root = w.CreateObject("AdCard");
    root.SetActive(false);
    root.AddComponent<engine::UICanvas>(kOrderAdCard);
    root.AddComponent<engine::UIElement>(Rect{0, 0, ui::kCanvasWidth, ui::kCanvasHeight});
    auto& card = root.AddComponent<services::AdCard>();

    GameObject& panel = w.CreateObject("Panel", &root);
    panel.AddComponent<engine::UIElement>(Rect{0, 0, ui::kCanvasWidth, ui::kCanvasHeight});
    ui::MakeBackdrop(w, panel, Hex(0x05060f));
    card.titleText = &ui::MakeText(w, panel, "Title", Rect{40, 58, 440, 60}, "Advertisement",
                                   ui::kFontBody, ui::kTextDim, Align::Left);

    // The "video": a small scene of our own that moves while the countdown runs.
    GameObject& video = w.CreateObject("Video", &panel);
    video.AddComponent<engine::UIElement>(Rect{40, 300, 640, 560});
    ui::MakeImage(w, video, "Screen", Rect{0, 0, 640, 560}, Shape::RoundedRect, kVideoSky);
    ui::MakeImage(w, video, "Glow", Rect{120, 60, 400, 400}, Shape::SoftCircle,
                  Hex(0x3b48c9, 0.4f));
    const Color bricks[] = {Hex(0x3ec5ff), Hex(0x7b6cff), Hex(0xff5fa2), Hex(0xffa23e),
                            Hex(0x3ec5ff)};
    for (int i = 0; i < 5; ++i) {
        ui::MakeImage(w, video, "Brick", Rect{40.0f + 116.0f * static_cast<float>(i), 40, 96, 96},
                      Shape::RoundedSquare, bricks[i]);
    }
    GameObject& ball = w.CreateObject("Ball", &video);
    ball.AddComponent<engine::UIImage>(Rect{300, 200, 44, 44}, Shape::Circle, ui::kText);
    card.animated = &ball;
    // Kept well inside the picture's rounded edges.
    ui::MakeText(w, video, "Pitch", Rect{40, 380, 560, 70}, "Bounce. Break. Repeat.",
                 ui::kFontHeading - 20.0f, ui::kText);
    ui::MakeText(w, video, "Maker", Rect{0, 450, 640, 50}, "More games from Ferrowind",
                 ui::kFontBody, ui::kTextDim);

    ui::MakeImage(w, panel, "BarTrack", Rect{40, 890, 640, 16}, Shape::RoundedRect, kBarTrack);
    auto& bar =
        ui::MakeImage(w, panel, "Bar", Rect{40, 890, 640, 16}, Shape::RoundedRect, ui::kGold);
    bar.fillAmount = 0.0f;
    card.progressBar = &bar;
    card.countdownText =
        &ui::MakeText(w, panel, "Countdown", Rect{0, 930, 720, 60}, "", ui::kFontBody, ui::kText);

    // 96 units tall: 52 pt on a phone 390 pt wide, a comfortable thumb target.
    ui::Button close = ui::MakeButton(w, panel, "CloseButton", Rect{500, 40, 180, 96}, "Close",
                                      ui::kQuiet, ui::kFontBody);
    close.button->onClick.Add(&card, &services::AdCard::Close);
    card.closeButton = close.button;
    card.closeLabel = close.label;
    card.panel = &panel;

    panel.SetActive(false);
    root.SetActive(true);
}

}  // namespace

void BuildServices(World& world, PlayScene&) {
    // Settings of the links (the store's host and the maker's page are ours to choose).
    StoreLinks& links = StoreLinks::Current();
    links = StoreLinks{};
    links.packageId = "com.Ferrowind.Plinkstone";
    links.storeHost = "play.google.com";
    links.moreGamesUrl = "https://play.google.com/store/apps/dev?id=Ferrowind";

    BuildAdCard(world);
    // The screens first, so the sign-in banner has somewhere to show.
    BuildServicesScreen(world);
    GameObject& gps = world.CreateObject("GooglePlayServices");
    gps.AddComponent<googlePlayScript>();
}

RewardedButtonParts BuildRewardedAdButton(World& world, GameObject& parent, Rect r,
                                          RewardedAdButton::RewardType type, UIManager* uiManager,
                                          std::string_view label) {
    RewardedButtonParts parts;
    ui::Button b = ui::MakeButton(world, parent, "RewardedVideoButton", r, "", ui::kAccent);
    const Color ink = ui::LabelInkOn(ui::kAccent);
    // A play triangle in a disc, then the label.
    const float d = r.height - 40.0f;
    ui::MakeImage(world, *b.content, "Disc", Rect{28, 20, d, d}, Shape::Circle,
                  Hex(0xffffff, 0.22f));
    // The triangle shape turned so its right angle points right fills the right half of its
    // rect's diamond: a play sign whose flat side runs through the rect's centre.
    const float half = d * 0.32f;  // the sign's width; its height is twice that
    const float side = half * 1.41421356f;
    const float cx = 28 + d * 0.5f - half * 0.4f;
    const float cy = 20 + d * 0.5f;
    auto& play =
        ui::MakeImage(world, *b.content, "Play",
                      Rect{cx - side * 0.5f, cy - side * 0.5f, side, side}, Shape::Triangle, ink);
    play.rotation = 135.0f;
    ui::MakeText(world, *b.content, "Label", Rect{d + 44, 0, r.width - d - 64, r.height}, label,
                 ui::kFontButton, ink, Align::Left);
    auto& rewarded = b.object->AddComponent<RewardedAdButton>();
    rewarded.uiManager = uiManager;
    rewarded.rewardType = type;
    rewarded.rewardedBtn = b.button;
    b.button->onClick.Add(&rewarded, &RewardedAdButton::OnClick);
    parts.rewarded = &rewarded;
    parts.button = b.button;
    return parts;
}

ShareButtonParts BuildShareButton(World& world, GameObject& parent, Rect r,
                                  std::string_view label) {
    ShareButtonParts parts;
    ui::Button b = ui::MakeButton(world, parent, "ShareButton", r, label, ui::kSecondary);
    auto& share = b.object->AddComponent<ShareScreenShot>();
    b.button->onClick.Add(&share, &ShareScreenShot::ShareScreen);
    parts.share = &share;
    parts.button = b.button;
    return parts;
}

MoreGamesParts BuildMoreGamesButton(World& world, GameObject& parent, Rect r,
                                    std::string_view label) {
    MoreGamesParts parts;
    ui::Button b = ui::MakeButton(world, parent, "MoreGamesButton", r, label, ui::kSecondary);
    auto& more = b.object->AddComponent<Ferrowind::Glimra::OpenMoreGames>();
    b.button->onClick.Add(&more, &Ferrowind::Glimra::OpenMoreGames::OnClicked);
    parts.moreGames = &more;
    parts.button = b.button;
    return parts;
}

}  // namespace scene
