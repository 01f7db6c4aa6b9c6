/*
 * Shows achievement lists, leaderboards and short banners on UI objects that the scene hands over.
 * Awake registers the screen as presenter with the local game services. Both list calls hide all
 * rows, refill them from the top, switch the panel on and store the screen in g_open, which
 * IsOverlayShowing reads. Banners run apart from the panel: ShowBanner sets a countdown and Update
 * runs it down.
 */
#include "services/services_screen.h"

#include <string>

#include "engine/world.h"
#include "services/ad_service.h"

namespace services {

namespace {
ServicesScreen* g_open = nullptr;  // the screen whose overlay is up, if any

// Also switches the text's object back on, because ClearRows has hidden it before the rows are
// filled. A slot the scene left null is skipped.
void SetRow(engine::UIText* t, const std::string& text) {
    if (t == nullptr) return;
    t->text = text;
    t->gameObject().SetActive(true);
}
}  // namespace

void ServicesScreen::Awake() {
    LocalGameServices::Instance().SetPresenter(this);
}

void ServicesScreen::OnDestroy() {
    LocalGameServices::Instance().ClearPresenter(this);
    // Without this IsOverlayShowing would call into a destroyed screen. The comparison keeps
    // another screen's entry intact.
    if (g_open == this) g_open = nullptr;
}

void ServicesScreen::ClearRows() {
    // A generic lambda, since the badges are images and the other three lists are texts.
    auto hide = [](auto& list) {
        for (auto* e : list) {
            if (e != nullptr) e->gameObject().SetActive(false);
        }
    };
    hide(rowNames);
    hide(rowDetails);
    hide(rowStates);
    hide(rowBadges);
    if (emptyText != nullptr) emptyText->gameObject().SetActive(false);
}

void ServicesScreen::ShowAchievements(const std::vector<AchievementInfo>& list) {
    ClearRows();
    if (title != nullptr) title->text = "Achievements";
    // Entries past the last row are dropped: 12 achievements on 10 rows show the first 10. Details
    // and states are indexed without a length check, so both lists must be at least as long as
    // rowNames; rowBadges may be shorter.
    for (std::size_t i = 0; i < list.size() && i < rowNames.size(); ++i) {
        const AchievementInfo& a = list[i];
        SetRow(rowNames[i], a.name);
        SetRow(rowDetails[i], a.unlocked ? a.description + " - " + a.unlockedAt : a.description);
        SetRow(rowStates[i], a.unlocked ? "Unlocked" : "Locked");
        if (rowStates[i] != nullptr)
            rowStates[i]->color = a.unlocked ? unlockedColor : textDimColor;
        if (i < rowBadges.size() && rowBadges[i] != nullptr) {
            rowBadges[i]->gameObject().SetActive(true);
            rowBadges[i]->shape =
                a.unlocked ? engine::render::Shape::Star : engine::render::Shape::Ring;
            rowBadges[i]->color = a.unlocked ? unlockedColor : lockedColor;
        }
    }
    if (panel != nullptr) panel->SetActive(true);
    g_open = this;
}

void ServicesScreen::ShowLeaderboard(const std::string& boardTitle,
                                     const std::vector<ScoreEntry>& top) {
    ClearRows();
    if (title != nullptr) title->text = boardTitle;
    for (std::size_t i = 0; i < top.size() && i < rowNames.size(); ++i) {
        const ScoreEntry& e = top[i];
        // The rank is just the position, so the scores must arrive best first: index 0 becomes
        // "1." and gets the highlight colour.
        SetRow(rowNames[i], std::to_string(i + 1) + ".  " + e.playerName);
        SetRow(rowDetails[i], e.date);
        SetRow(rowStates[i], std::to_string(e.score));
        if (rowStates[i] != nullptr) rowStates[i]->color = i == 0 ? unlockedColor : textColor;
        if (i < rowBadges.size() && rowBadges[i] != nullptr) {
            rowBadges[i]->gameObject().SetActive(i < 3);  // medals for the top three
            rowBadges[i]->shape = engine::render::Shape::Circle;
            static constexpr engine::Color kMedals[3] = {
                engine::Hex(0xffc83d), engine::Hex(0xc9d1e6), engine::Hex(0xd08a4f)};
            if (i < 3) rowBadges[i]->color = kMedals[i];
        }
    }
    if (top.empty() && emptyText != nullptr) {
        emptyText->text = "No scores yet. Finish a match!";
        emptyText->gameObject().SetActive(true);
    }
    if (panel != nullptr) panel->SetActive(true);
    g_open = this;
}

void ServicesScreen::ShowBanner(const std::string& text) {
    if (bannerText != nullptr) bannerText->text = text;
    if (banner != nullptr) banner->SetActive(true);
    // A banner that arrives while another is up replaces its text and starts the full time again;
    // nothing is queued.
    bannerLeft_ = bannerSeconds;
}

void ServicesScreen::Close() {
    if (panel != nullptr) panel->SetActive(false);
    if (g_open == this) g_open = nullptr;
}

bool ServicesScreen::IsOpen() const {
    return panel != nullptr && panel->activeSelf();
}

void ServicesScreen::Update() {
    // The list lies over every screen: the back key closes it, never the screen beneath (on
    // the title card that would quit the game).
    if (IsOpen() && world().input().TakeBackKey()) Close();
    // With 2.5 seconds and frames of 0.5, the fifth frame reaches 0 and hides the banner; later
    // frames return here.
    if (bannerLeft_ <= 0.0f) return;
    // Real frame time: banners also go away while the game is paused.
    bannerLeft_ -= world().time().unscaledDeltaTime;
    if (bannerLeft_ <= 0.0f && banner != nullptr) banner->SetActive(false);
}

bool IsOverlayShowing() {
    return AdService::Instance().IsShowing() || (g_open != nullptr && g_open->IsOpen());
}

}  // namespace services
