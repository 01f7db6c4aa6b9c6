// The play scene's screens, laid out in the 720 x 1280 canvas: title card, HUD (with its
// bottom strip), pause overlay, game-over card, continue offer, shop, settings, help page
// and the toast. Buttons are bound to the screen manager's entries here.
#include <string>

#include "match/game_manager.h"
#include "scene/audio_scene.h"
#include "scene/destroyer_look.h"
#include "scene/play_scene.h"
#include "scene/services_scene.h"
#include "scene/shop_scene.h"
#include "scene/ui_style.h"
#include "scene/volley_controls_scene.h"
#include "screens/continue.h"
#include "screens/toast.h"
#include "screens/toast_animator.h"
#include "screens/ui_manager.h"

namespace scene {

namespace {

using engine::Align;
using engine::Color;
using engine::GameObject;
using engine::Hex;
using engine::Rect;
using engine::World;
using engine::render::Shape;
using ui::Button;

// Also the backdrop of the shop and, at 0.96 alpha, of the help page, so a change here recolours
// three screens.
constexpr Color kTitleSky = Hex(0x0c0f2e);
constexpr Color kGlowA = Hex(0x3b48c9, 0.35f);
constexpr Color kGlowB = Hex(0x9b3bd0, 0.25f);
// Serves both as the ink on gold buttons and brick pictures and as the fill behind the dial, the
// countdown bar and the help tiles; both uses have to stay readable.
constexpr Color kDark = Hex(0x141838);
constexpr Color kRed = Hex(0xff4d5e);
// Brick bands as the board paints them: cool to hot as numbers grow.
constexpr Color kBand1 = Hex(0x3ec5ff);
constexpr Color kBand2 = Hex(0x7b6cff);
constexpr Color kBand3 = Hex(0xff5fa2);
constexpr Color kBand4 = Hex(0xffa23e);
constexpr Color kBallGreen = Hex(0x46e38c);

/// Connects a button to a manager entry.
void Bind(engine::UIButton* b, UIManager* m, void (UIManager::*entry)()) {
    // Only the listener is added here. Storing the button in the manager's `buttons` set is a
    // separate step that each builder does itself.
    b->onClick.Add(m, entry);
}

/// The match controller, looked up when a control needs it: it is built after the screens.
Ferrowind::Glimra::GameManager* FindGameManager(World& world) {
    // Only the world's root objects are asked, so the controller has to sit on a root to be found.
    // The first match wins.
    for (GameObject* r : world.roots()) {
        if (auto* gm = r->GetComponent<Ferrowind::Glimra::GameManager>()) return gm;
    }
    // Null means no controller exists yet. The stars button checks for it and then does nothing.
    return nullptr;
}

/// A small brick picture: a rounded square in a band colour with its number.
void Brick(World& w, GameObject& parent, Rect r, Color c, std::string_view number) {
    ui::MakeImage(w, parent, "Brick", r, Shape::RoundedSquare, c);
    // The figure's size follows the tile's height: a 96-high title brick gets a 48 font, an
    // 80-high help brick gets 40.
    ui::MakeText(w, parent, "Number", r, number, r.height * 0.5f, kDark);
}

/// A row destroyer as the board draws one, `cell` pixels to a cell, centred at (cx, cy), with
/// its beam lit across the picture.
void RowDestroyer(World& w, GameObject& parent, float cx, float cy, float cell) {
    namespace look = destroyer_look;
    // Turns a size in cells into a centred square. With `cell` at 110, a size of 0.5 gives a side
    // of 55 whose corner lies 27.5 left of and above the centre.
    const auto square = [&](float cells) {
        const float side = cells * cell;
        return Rect{cx - side * 0.5f, cy - side * 0.5f, side, side};
    };
    // Only the thickness scales with `cell`; the length is fixed at 132. Centred at x = 70 it runs
    // from 4 to 136, inside the 140-wide help tile, so a narrower tile needs a shorter band.
    const auto band = [&](float cells) {
        const float thick = cells * cell;
        return Rect{cx - 66.0f, cy - thick * 0.5f, 132.0f, thick};
    };
    // The parts are made back to front: beam, glow, disc, rim, then the bar. Making the disc
    // earlier would let the beam run across its face.
    ui::MakeImage(w, parent, "BeamGlow", band(look::kBeamGlowWidth), Shape::Beam,
                  look::kRowColor.WithAlpha(look::kBeamGlowAlpha));
    ui::MakeImage(w, parent, "BeamCore", band(look::kBeamCoreWidth), Shape::Beam,
                  look::kBarColor.WithAlpha(look::kBeamCoreAlpha));
    ui::MakeImage(w, parent, "Glow", square(look::kGlowSize), Shape::SoftCircle,
                  look::kRowColor.WithAlpha(look::kGlowAlpha));
    ui::MakeImage(w, parent, "Disc", square(look::kDiscSize), Shape::Circle, look::kDiscColor);
    ui::MakeImage(w, parent, "Rim", square(look::kRimSize), Shape::Ring, look::kRowColor);
    // Both bar sides are given in cells, so half of each scaled side is taken off the centre to
    // get the corner.
    const Rect bar{cx - look::kBarSize.x * cell * 0.5f, cy - look::kBarSize.y * cell * 0.5f,
                   look::kBarSize.x * cell, look::kBarSize.y * cell};
    ui::MakeImage(w, parent, "GlyphRow", bar, Shape::Capsule, look::kBarColor);
}

void Star(World& w, GameObject& parent, Rect r) {
    ui::MakeImage(w, parent, "Star", r, Shape::Star, ui::kGold);
}

// --- title card ---

GameObject& BuildTitlecard(World& w, UIManager& m) {
    // The one screen in these builders that is not switched off after it is made, so it is what
    // shows before the manager changes anything.
    GameObject& s = ui::MakeScreen(w, "Titlecard", ui::kOrderTitle);
    ui::MakeBackdrop(w, s, kTitleSky);
    ui::MakeImage(w, s, "GlowA", Rect{-160, 60, 620, 620}, Shape::SoftCircle, kGlowA);
    ui::MakeImage(w, s, "GlowB", Rect{300, 420, 560, 560}, Shape::SoftCircle, kGlowB);

    ui::MakeText(w, s, "Title", Rect{0, 120, 720, 130}, "Plinkstone", ui::kFontTitle, ui::kText);
    ui::MakeText(w, s, "Tagline", Rect{0, 248, 720, 44}, "Aim, bounce, break", ui::kFontBody,
                 ui::kTextDim);

    // A glimpse of play: a few bricks, the dotted aim and the ball on the launcher line.
    GameObject& art = w.CreateObject("Art", &s);
    // The children below are placed relative to this rect, so the whole picture moves with it.
    art.AddComponent<engine::UIElement>(Rect{150, 320, 420, 240});
    // The bricks sit on a 108 pitch, 96 of tile and 12 of gap, so the columns start at 0, 108, 216
    // and 324 and the last one ends exactly at the picture's width of 420.
    Brick(w, art, Rect{0, 0, 96, 96}, kBand1, "3");
    Brick(w, art, Rect{108, 0, 96, 96}, kBand3, "12");
    Brick(w, art, Rect{324, 0, 96, 96}, kBand2, "7");
    Brick(w, art, Rect{216, 108, 96, 96}, kBand4, "21");
    ui::MakeImage(w, art, "Pickup", Rect{18, 126, 60, 60}, Shape::Ring, kBallGreen);
    // Counting from 1 keeps the first dot off the ball. The dots climb to the right from (163,
    // 208) to (202, 157) while their alpha falls from 0.80 to 0.35.
    for (int i = 1; i <= 4; ++i) {
        const float t = static_cast<float>(i);
        ui::MakeImage(w, art, "Dot", Rect{150.0f + t * 13.0f, 225.0f - t * 17.0f, 14, 14},
                      Shape::Circle, ui::kText.WithAlpha(0.95f - t * 0.15f));
    }
    ui::MakeImage(w, art, "Ball", Rect{140, 222, 34, 34}, Shape::Circle, ui::kText);

    // Offered only while a match is kept; it then stands over the picture, above Play.
    Button resume =
        ui::MakeButton(w, s, "ContinueMatchButton", Rect{150, 410, 420, 150}, "", ui::kGold);
    // The button is made with an empty label because it carries two lines of its own, this one and
    // the turn text under it.
    ui::MakeText(w, *resume.content, "Label", Rect{0, 14, 420, 84}, "Continue", 64.0f, kDark);
    // Left empty here; the manager gets the pointer so that the turn can be written in later.
    m.continueMatchTurn =
        &ui::MakeText(w, *resume.content, "Turn", Rect{0, 92, 420, 44}, "", ui::kFontBody, kDark);
    Bind(resume.button, &m, &UIManager::OnContinueMatchButton);
    m.buttons.continueMatch = resume.button;
    // The continue button covers y 410 to 560 and the picture 320 to 560, so they overlap. The
    // manager needs a handle on each to decide which one shows.
    m.titlecardArt = &art;
    resume.object->SetActive(false);

    Button play =
        ui::MakeButton(w, s, "PlayButton", Rect{150, 610, 420, 150}, "Play", ui::kPrimary, 72.0f);
    Bind(play.button, &m, &UIManager::OnPlayButton);
    m.buttons.play = play.button;

    // This row of three uses a 210 pitch: 196 of button and 14 of gap, starting at 52. The last
    // one ends at 668, which leaves the same 52 at the right edge.
    Button shop =
        ui::MakeButton(w, s, "ShopButton", Rect{52, 800, 196, 110}, "Shop", ui::kSecondary, 34.0f);
    Bind(shop.button, &m, &UIManager::OnShopButton);
    m.buttons.shop = shop.button;
    Button settings = ui::MakeButton(w, s, "SettingsButton", Rect{262, 800, 196, 110}, "Settings",
                                     ui::kSecondary, 34.0f);
    Bind(settings.button, &m, &UIManager::OnSettingButton);
    m.buttons.settings = settings.button;
    Button help =
        ui::MakeButton(w, s, "HelpButton", Rect{472, 800, 196, 110}, "Help", ui::kSecondary, 34.0f);
    Bind(help.button, &m, &UIManager::OnHelpButton);
    m.buttons.help = help.button;

    // Round icon buttons with captions: rate, leaderboard, achievements.
    struct Icon {
        const char* name;
        const char* caption;
        float x;
        void (UIManager::*entry)();
        // The address of a field in the manager's button set, so that one loop can store its
        // result in three different fields.
        engine::UIButton** slot;
    };
    const Icon icons[] = {
        {"RateButton", "Rate", 70, &UIManager::OnRateButton, &m.buttons.rate},
        {"LeaderboardButton", "Leaderboard", 300, &UIManager::OnShowLeaderBoardButton,
         &m.buttons.leaderboard},
        {"AchievementsButton", "Achievements", 530, &UIManager::OnShowAchievementButton,
         &m.buttons.achievements},
    };
    // Each round makes the button, binds its entry and fills its slot. The pictures after the loop
    // reach the buttons through those slots, so they cannot be moved above it.
    for (const Icon& icon : icons) {
        Button b = ui::MakeButton(w, s, icon.name, Rect{icon.x, 960, 120, 120}, "", ui::kQuiet,
                                  ui::kFontButton, Shape::Circle);
        Bind(b.button, &m, icon.entry);
        *icon.slot = b.button;
        // The caption is wider than its 120 button and shares its centre: starting 52 to the left
        // and 224 wide, its middle falls at x + 60.
        ui::MakeText(w, s, "Caption", Rect{icon.x - 52, 1090, 224, 40}, icon.caption,
                     ui::kFontSmall, ui::kTextDim);
    }
    // Their pictures: a star, three bars, a medal.
    Star(w, *m.buttons.rate->gameObject().FindChild("Content"), Rect{28, 26, 64, 64});
    // The loop keeps only the button pointers, so the content object is looked up again by name.
    // It relies on the buttons having a child called "Content"; renaming that child breaks these
    // lookups.
    GameObject& bars = *m.buttons.leaderboard->gameObject().FindChild("Content");
    // The bars have different heights but one baseline: 58 + 34, 30 + 62 and 46 + 46 all come to
    // 92. Change a top and its height together.
    ui::MakeImage(w, bars, "Bar", Rect{30, 58, 18, 34}, Shape::RoundedRect, ui::kText);
    ui::MakeImage(w, bars, "Bar", Rect{51, 30, 18, 62}, Shape::RoundedRect, ui::kGold);
    ui::MakeImage(w, bars, "Bar", Rect{72, 46, 18, 46}, Shape::RoundedRect, ui::kText);
    GameObject& medal = *m.buttons.achievements->gameObject().FindChild("Content");
    // Made before the medal so that the disc covers the ribbon's lower end: the ribbon reaches
    // down to 62 and the medal starts at 46.
    ui::MakeImage(w, medal, "Ribbon", Rect{44, 22, 32, 40}, Shape::Rect, kRed);
    ui::MakeImage(w, medal, "Medal", Rect{34, 46, 52, 52}, Shape::Circle, ui::kGold);
    ui::MakeImage(w, medal, "Star", Rect{45, 57, 30, 30}, Shape::Star, kDark);
    return s;
}

// --- HUD and its bottom strip ---

GameObject& BuildHud(World& w, UIManager& m) {
    GameObject& s = ui::MakeScreen(w, "HUD", ui::kOrderHud);
    s.SetActive(false);
    // The bar is part of the interface: a press on it is never an aim.
    auto& bar = ui::MakeImage(w, s, "Bar", Rect{0, 0, 720, 150}, Shape::Rect, ui::kHudBar);
    bar.raycastTarget = true;
    ui::MakeImage(w, s, "Edge", Rect{0, 150, 720, 4}, Shape::Rect, ui::kCardEdge);

    Button pause = ui::MakeButton(w, s, "PauseButton", Rect{24, 30, 90, 90}, "", ui::kQuiet,
                                  ui::kFontButton, Shape::RoundedRect);
    // The two bars leave 29 free on either side of the 90-wide button and 24 above and below,
    // which centres the sign.
    ui::MakeImage(w, *pause.content, "BarL", Rect{29, 24, 12, 42}, Shape::RoundedRect, ui::kText);
    ui::MakeImage(w, *pause.content, "BarR", Rect{49, 24, 12, 42}, Shape::RoundedRect, ui::kText);
    Bind(pause.button, &m, &UIManager::OnPauseButton);
    m.buttons.pause = pause.button;

    ui::MakeText(w, s, "BestCaption", Rect{130, 26, 150, 36}, "BEST", ui::kFontSmall, ui::kTextDim);
    // The "1" is a starting text only; the manager holds the pointer through which the number is
    // changed.
    m.hudBestScore =
        &ui::MakeText(w, s, "BestScore", Rect{130, 62, 150, 60}, "1", 46.0f, ui::kGold);

    m.hudCurrentScore =
        &ui::MakeText(w, s, "Score", Rect{270, 14, 180, 92}, "1", ui::kFontHudScore, ui::kText);
    // The HUD captions its current score as a turn, while the game-over card captions its own as
    // SCORE.
    ui::MakeText(w, s, "ScoreCaption", Rect{270, 104, 180, 36}, "TURN", ui::kFontSmall,
                 ui::kTextDim);

    Star(w, s, Rect{508, 52, 50, 50});
    m.hudCoins =
        &ui::MakeText(w, s, "Coins", Rect{566, 46, 140, 62}, "0", 46.0f, ui::kText, Align::Left);

    // Under the floor: a quiet reminder of the controls. Not a press target, so aims may
    // start there.
    GameObject& bottom = w.CreateObject("BottomHUD", &s);
    // The strip runs to the canvas bottom at 1280. The hint uses its first 46 units, ending at
    // 1236, just where the services' banner begins, so a taller hint would slide under the banner.
    bottom.AddComponent<engine::UIElement>(Rect{0, 1190, 720, 90});
    // In the strip's upper part: the services' banner may pass along the bottom edge.
    ui::MakeText(w, bottom, "Hint", Rect{0, 0, 720, 46}, "Drag to aim, release to fire",
                 ui::kFontSmall, ui::kTextDim.WithAlpha(0.7f));
    m.bottomHud = &bottom;
    // The controls are given this strip as their parent, so the strip has to exist with its
    // element before the call.
    BuildVolleyControls(w, bottom, m);
    return s;
}

// --- pause overlay ---

GameObject& BuildPause(World& w, UIManager& m) {
    // Pause, game over and the continue offer share one order value, so that value does not settle
    // which is in front if two are active together.
    GameObject& s = ui::MakeScreen(w, "Pause", ui::kOrderOverlay);
    s.SetActive(false);
    ui::MakeBackdrop(w, s);
    GameObject& card = ui::MakeCard(w, s, "Card", Rect{110, 340, 500, 580});
    ui::MakeText(w, card, "Heading", Rect{0, 30, 500, 90}, "Paused", ui::kFontHeading);
    // The three buttons sit 135 apart, 110 of height and 25 of gap. The last ends at 530 on a card
    // 580 high, so a fourth would need a taller card.
    Button resume =
        ui::MakeButton(w, card, "ResumeButton", Rect{50, 150, 400, 110}, "Resume", ui::kPrimary);
    Bind(resume.button, &m, &UIManager::OnResumeButton);
    m.buttons.resume = resume.button;
    Button restart =
        ui::MakeButton(w, card, "RestartButton", Rect{50, 285, 400, 110}, "Restart", ui::kAccent);
    // Pause has its own restart and main-menu entries, apart from the game-over card's replay and
    // main-menu ones. Keep each button with its own entry and slot.
    Bind(restart.button, &m, &UIManager::OnPauseRestartButton);
    m.buttons.pauseRestart = restart.button;
    Button menu = ui::MakeButton(w, card, "PauseMainMenuButton", Rect{50, 420, 400, 110},
                                 "Main menu", ui::kQuiet);
    Bind(menu.button, &m, &UIManager::OnPauseMainMenuButton);
    m.buttons.pauseMainMenu = menu.button;
    return s;
}

// --- game over ---

GameObject& BuildGameOver(World& w, UIManager& m) {
    GameObject& s = ui::MakeScreen(w, "GameOver", ui::kOrderOverlay);
    s.SetActive(false);
    ui::MakeBackdrop(w, s, ui::kBackdrop.WithAlpha(0.9f));
    GameObject& card = ui::MakeCard(w, s, "Card", Rect{80, 230, 560, 780});
    ui::MakeText(w, card, "Heading", Rect{0, 36, 560, 80}, "Game Over", ui::kFontHeading);
    ui::MakeText(w, card, "ScoreCaption", Rect{0, 140, 560, 40}, "SCORE", ui::kFontSmall,
                 ui::kTextDim);
    m.gameOverCurrentScore =
        &ui::MakeText(w, card, "Score", Rect{0, 180, 560, 160}, "1", 150.0f, ui::kText);
    Star(w, card, Rect{150, 362, 40, 40});
    // Here the word BEST is part of the text itself, unlike the HUD where it is a separate
    // caption, so an update has to write the word and the number together.
    m.gameOverBestScore = &ui::MakeText(w, card, "BestScore", Rect{196, 352, 260, 60}, "BEST 1",
                                        44.0f, ui::kGold, Align::Left);
    Button replay = ui::MakeButton(w, card, "ReplayButton", Rect{60, 460, 440, 130}, "Replay",
                                   ui::kPrimary, 54.0f);
    Bind(replay.button, &m, &UIManager::OnReplayButton);
    m.buttons.replay = replay.button;
    Button menu = ui::MakeButton(w, card, "MainMenuButton", Rect{60, 620, 252, 110}, "Main menu",
                                 ui::kQuiet, 36.0f);
    // The share button attaches its own component and listener, so nothing is bound to the manager
    // and the returned parts are not kept. With the menu button it fills the replay button's
    // width: 60 to 312, a gap of 16, then 328 to 500.
    BuildShareButton(w, card, Rect{328, 620, 172, 110});
    Bind(menu.button, &m, &UIManager::OnMainMenuButton);
    m.buttons.mainMenu = menu.button;
    return s;
}

// --- continue offer ---

GameObject& BuildContinue(World& w, UIManager& m) {
    GameObject& s = ui::MakeScreen(w, "Continue", ui::kOrderOverlay);
    s.SetActive(false);  // the countdown starts when the offer is shown, not here
    ui::MakeBackdrop(w, s);
    GameObject& card = ui::MakeCard(w, s, "Card", Rect{70, 160, 580, 850});
    ui::MakeText(w, card, "Heading", Rect{0, 30, 580, 80}, "Continue?", ui::kFontHeading);

    ui::MakeImage(w, card, "Dial", Rect{190, 130, 200, 200}, Shape::Circle, kDark);
    // Disc, ring and number use the same rect, which is what keeps the number centred in the dial.
    // Move all three together.
    ui::MakeImage(w, card, "DialRing", Rect{190, 130, 200, 200}, Shape::Ring, ui::kGold);
    // Sized so "10" keeps clear of the ring.
    auto& number = ui::MakeText(w, card, "Timer", Rect{190, 130, 200, 200}, "10", 88.0f);

    ui::MakeImage(w, card, "BarTrack", Rect{60, 370, 460, 30}, Shape::RoundedRect, kDark);
    // Lies exactly over the track. Only this image is handed to the countdown as its progress bar,
    // so the dark track stays whole behind it.
    auto& fill =
        ui::MakeImage(w, card, "Bar", Rect{60, 370, 460, 30}, Shape::RoundedRect, ui::kGold);

    Button stars = ui::MakeButton(w, card, "StarsButton", Rect{60, 440, 460, 120}, "", ui::kGold);
    ui::MakeImage(w, *stars.content, "Star", Rect{96, 32, 56, 56}, Shape::Star, kDark);
    // The price is plain text here and is not passed to ContinueWithStars, so a change to what a
    // continue costs has to be made in both places.
    ui::MakeText(w, *stars.content, "Label", Rect{160, 0, 240, 120}, "100 stars", ui::kFontButton,
                 kDark, Align::Left);
    // Looked up at each press, not captured, because the controller does not exist yet while the
    // screens are built. The world is captured by reference and has to outlive the button.
    stars.button->onClick.Add([&w] {
        if (auto* gm = FindGameManager(w)) gm->ContinueWithStars();
    });
    m.buttons.continueStars = stars.button;

    // The video pays a continue when watched to the end.
    RewardedButtonParts video = BuildRewardedAdButton(
        w, card, Rect{60, 585, 460, 120}, RewardedAdButton::ContinueReward, &m, "Watch video");
    // Only the pointer is recorded. The builder has already connected the click to its own
    // rewarded component, so binding a manager entry as well would make one press do two things.
    m.buttons.continueVideo = video.button;

    Button no = ui::MakeButton(w, card, "NoThanksButton", Rect{140, 740, 300, 84}, "No thanks",
                               ui::kQuiet, 36.0f);
    // Declining by hand and running out of time go to the same manager entry, so both end the
    // offer in the same way.
    Bind(no.button, &m, &UIManager::OnBackClickedContinue);
    m.buttons.continueNo = no.button;

    // Added to the screen's root while that is still inactive, so the bar, the number and the
    // listener are all in place before the count can start.
    auto& countdown = s.AddComponent<Continue>();
    countdown.progressBar = &fill;
    countdown.timer = &number;
    // Without a listener the offer would wait forever: running out declines it.
    countdown.TimeUp.Add(&m, &UIManager::OnBackClickedContinue);
    // The count needs no stopping under a video: the card stands the game's clock still, so
    // a skipped or failed video leaves the count going on from where it stood.
    return s;
}

// --- shop ---

GameObject& BuildShopScreen(World& w, PlayScene& ps, UIManager& m) {
    GameObject& s = ui::MakeScreen(w, "Shop", ui::kOrderPage);
    s.SetActive(false);
    ui::MakeBackdrop(w, s, kTitleSky);
    ui::MakeImage(w, s, "Glow", Rect{120, 200, 480, 480}, Shape::SoftCircle, kGlowA);
    // The heights on this page are tightly shared: the heading ends at 130, the content takes 150
    // to 1020, the toast 1034 to 1126, Back 1132 to 1232, and the services' banner starts at 1236.
    // Growing one part means moving the next.
    ui::MakeText(w, s, "Heading", Rect{0, 40, 720, 90}, "Ball Shop", ui::kFontHeading);
    // The shop's content (coins, colours, video for stars) fills this area.
    BuildShop(w, ps, s, Rect{40, 150, 640, 870});
    // Clear of the services' banner along the bottom edge.
    Button back =
        ui::MakeButton(w, s, "ShopBackButton", Rect{210, 1132, 300, 100}, "Back", ui::kQuiet);
    Bind(back.button, &m, &UIManager::OnShopBackButton);
    m.buttons.shopBack = back.button;
    return s;
}

// --- settings ---

GameObject& BuildSettings(World& w, UIManager& m) {
    GameObject& s = ui::MakeScreen(w, "Settings", ui::kOrderPage);
    s.SetActive(false);
    ui::MakeBackdrop(w, s);
    GameObject& card = ui::MakeCard(w, s, "Card", Rect{90, 300, 540, 680});
    ui::MakeText(w, card, "Heading", Rect{0, 30, 540, 80}, "Settings", ui::kFontHeading);
    GameObject& switches = w.CreateObject("Switches", &card);
    // Three columns of 170 start at 15 and end at 525, leaving an equal 15 at the right of the
    // 540-wide card. A fourth switch would need narrower columns.
    switches.AddComponent<engine::UIElement>(Rect{0, 130, 540, 260});
    AudioButtons audio =
        BuildAudioButtons(w, switches, Rect{15, 0, 170, 240}, Rect{185, 0, 170, 240});
    BuildAutoSpeedSwitch(w, switches, Rect{355, 0, 170, 240}, m);
    // The sound and music buttons are only recorded for the manager; neither is bound to one of
    // its entries here.
    m.buttons.sound = audio.soundButton;
    m.buttons.music = audio.musicButton;
    // Brings its own component and click listener, so it has no slot in the manager and the
    // returned parts are dropped.
    BuildMoreGamesButton(w, card, Rect{70, 410, 400, 100});
    Button back =
        ui::MakeButton(w, card, "SettingsBackButton", Rect{70, 540, 400, 100}, "Back", ui::kQuiet);
    Bind(back.button, &m, &UIManager::OnSettingBackButton);
    m.buttons.settingsBack = back.button;
    return s;
}

// --- help page ---

GameObject& BuildHelp(World& w, UIManager& m) {
    GameObject& s = ui::MakeScreen(w, "Help", ui::kOrderPage);
    s.SetActive(false);
    ui::MakeBackdrop(w, s, kTitleSky.WithAlpha(0.96f));
    GameObject& card = ui::MakeCard(w, s, "Card", Rect{30, 60, 660, 1170});
    ui::MakeText(w, card, "Heading", Rect{0, 24, 660, 80}, "How to play", ui::kFontHeading);

    struct Item {
        // The drawing loop reads all three entries. An item with fewer strings would leave a null
        // pointer there and pass it on as text, so use "" for a blank line.
        const char* lines[3];
    };
    // The texts are broken by hand, as each line becomes its own text object 430 wide. The order
    // matters too: an item's index picks its picture in the switch below.
    const Item items[] = {
        {{"Drag to aim, then let go:", "all your balls fly out", "one after another."}},
        {{"Each hit takes one off", "a brick's number.", "At zero it breaks."}},
        {{"Green rings give you", "an extra ball, stars", "buy ball colours."}},
        {{"Beams hit every brick", "of their row or column", "when a ball passes."}},
        {{"Bricks move down each", "turn. Keep them off", "the bottom line!"}},
    };
    const float top = 130.0f;
    // Rows start at 130, 308, 486, 664 and 842, and the last tile ends at 992, clear of Back at
    // 1035. A sixth row would start at 1020 and run into that button.
    const float step = 178.0f;
    // The count is written out, so it has to change together with the items and the picture cases.
    for (int i = 0; i < 5; ++i) {
        const float y = top + step * static_cast<float>(i);
        GameObject& pic = w.CreateObject("Picture", &card);
        pic.AddComponent<engine::UIElement>(Rect{36, y, 140, 150});
        ui::MakeImage(w, pic, "Tile", Rect{0, 0, 140, 150}, Shape::RoundedRect, kDark);
        for (int l = 0; l < 3; ++l) {
            // The lines start 8, 52 and 96 below the row's top and the last ends at 140, within
            // the tile's height of 150. They belong to the card, not the picture, so their x
            // counts from the card's edge.
            ui::MakeText(w, card, "Line", Rect{200, y + 8 + 44.0f * static_cast<float>(l), 430, 44},
                         items[i].lines[l], 30.0f, ui::kText, Align::Left);
        }
        // The last item uses the default case, so an item added after it would show the same brick
        // and line until it gets a case of its own.
        switch (i) {
            case 0:  // the ball, its dotted aim, the launcher line
                ui::MakeImage(w, pic, "Floor", Rect{14, 124, 112, 4}, Shape::Rect, ui::kTextDim);
                for (int d = 0; d < 4; ++d) {
                    const float t = static_cast<float>(d);
                    // The dots rise from (72, 84) to (108, 24) and fade from 0.9 to 0.45, leading
                    // away from the ball.
                    ui::MakeImage(w, pic, "Dot", Rect{72 + t * 12, 84 - t * 20, 10, 10},
                                  Shape::Circle, ui::kText.WithAlpha(0.9f - t * 0.15f));
                }
                // The ball's bottom is 98 + 26 = 124, the top of the floor line, so it rests on
                // the line. Move the two together.
                ui::MakeImage(w, pic, "Ball", Rect{52, 98, 26, 26}, Shape::Circle, ui::kText);
                break;
            case 1:
                Brick(w, pic, Rect{30, 35, 80, 80}, kBand2, "3");
                break;
            case 2:
                ui::MakeImage(w, pic, "Ring", Rect{14, 40, 62, 62}, Shape::Ring, kBallGreen);
                // Ring and core share the centre (45, 71): 14 + 31 and 33 + 12 across, 40 + 31 and
                // 59 + 12 down.
                ui::MakeImage(w, pic, "Core", Rect{33, 59, 24, 24}, Shape::Circle, kBallGreen);
                Star(w, pic, Rect{80, 44, 52, 52});
                break;
            case 3:
                // The other tiles keep the common name "Picture"; this one is renamed so that it
                // can be told apart by name.
                pic.SetName("DestroyerPicture");
                // The point (70, 75) is the middle of the 140 by 150 tile.
                RowDestroyer(w, pic, 70.0f, 75.0f, 110.0f);
                break;
            default:
                Brick(w, pic, Rect{30, 50, 80, 80}, kBand3, "9");
                // The line starts at 132, only 2 below the brick's bottom at 130, which shows a
                // brick about to reach it.
                ui::MakeImage(w, pic, "Line", Rect{10, 132, 120, 6}, Shape::Rect, kRed);
                break;
        }
    }
    Button back =
        ui::MakeButton(w, card, "HelpBackButton", Rect{180, 1035, 300, 100}, "Back", ui::kQuiet);
    Bind(back.button, &m, &UIManager::OnHelpBackButton);
    m.buttons.helpBack = back.button;
    return s;
}

// --- toast ---

void BuildToast(World& w) {
    // Made as a root with its own canvas and not as a child of a screen, so switching a screen off
    // does not take the toast with it.
    GameObject& t = w.CreateObject("Toast");
    t.AddComponent<engine::UICanvas>(ui::kOrderToast);
    // Low on the canvas, below the cards and the shop's colours, above the shop's Back.
    t.AddComponent<engine::UIElement>(Rect{0, 1034, 720, 92});
    auto& bg = ui::MakeImage(w, t, "Background", Rect{210, 0, 300, 92}, Shape::RoundedRect,
                             Hex(0x2b337f, 0.97f));
    // The message spans the whole canvas width around the same centre as the 300-wide background,
    // so its own rect is not what limits a longer text.
    auto& text = ui::MakeText(w, t, "Message", Rect{0, 0, 720, 92}, "", ui::kFontBody, ui::kText);
    t.AddComponent<ToastAnimator>();
    // Added last: it finds the animator and hides the parts as it wakes.
    auto& toast = t.AddComponent<Toast>();
    toast.backgroundTransform = &bg;
    toast.messageTransform = &text;
}

}  // namespace

// The manager comes first because each screen builder binds buttons to its entries and fills its
// slots. The match controller is not needed yet: the one control here that uses it looks for it
// when pressed.
void BuildScreens(World& world, PlayScene& s) {
    GameObject& o = world.CreateObject("UIManager");
    UIManager& m = o.AddComponent<UIManager>();
    s.uiManager = &m;  // the shop's video button reads it
    // Each builder returns its screen's root, and the manager keeps these pointers as its handles
    // for the screens. A new screen needs a slot here as well as a builder.
    m.hud = &BuildHud(world, m);
    m.titlecard = &BuildTitlecard(world, m);
    m.shop = &BuildShopScreen(world, s, m);
    m.settings = &BuildSettings(world, m);
    m.guide = &BuildHelp(world, m);
    m.pause = &BuildPause(world, m);
    m.continueMenu = &BuildContinue(world, m);
    m.gameOver = &BuildGameOver(world, m);
    // The toast takes no manager and returns nothing, so unlike the screens it gets no slot here.
    BuildToast(world);
}

}  // namespace scene
