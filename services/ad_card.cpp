#include "services/ad_card.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/world.h"

namespace services {

void AdCard::Awake() {
    AdService::Instance().SetPresenter(this);
}

void AdCard::OnDestroy() {
    AdService::Instance().ClearPresenter(this);
}

void AdCard::Present(const std::string& placementId, bool rewarded) {
    placement_ = placementId;
    rewarded_ = rewarded;
    presenting_ = true;
    savedTimeScale_ = world().time().timeScale;
    world().time().timeScale = 0.0f;
    elapsed_ = 0.0f;
    length_ = rewarded ? rewardedSeconds : interstitialSeconds;
    if (titleText != nullptr) titleText->text = rewarded ? "Rewarded video" : "Advertisement";
    if (panel != nullptr) panel->SetActive(true);
    Refresh();
}

bool AdCard::canClose() const {
    if (!presenting_) return false;
    // A rewarded video may be skipped at any time (it then pays nothing).
    return rewarded_ || elapsed_ >= interstitialCloseAfter;
}

void AdCard::Close() {
    if (!canClose()) return;
    const bool watched = elapsed_ >= length_;
    presenting_ = false;
    // Only if nothing else changed it meanwhile (a resume under the card stays a resume).
    if (world().time().timeScale == 0.0f) world().time().timeScale = savedTimeScale_;
    if (panel != nullptr) panel->SetActive(false);
    const std::string placement = placement_;
    AdService::Instance().Finish(placement, watched ? ShowResult::Finished : ShowResult::Skipped);
}

void AdCard::Update() {
    if (!presenting_) return;
    if (world().input().TakeBackKey()) {
        // The back key is the card's while it is up: it closes it once the Close (or Skip)
        // button shows, and never reaches the pause or the continue offer beneath.
        if (canClose()) {
            Close();
            return;
        }
    }
    // Real frame time: the interstitial is shown while the game is paused (time scale 0).
    elapsed_ = std::min(length_, elapsed_ + world().time().unscaledDeltaTime);
    Refresh();
}

void AdCard::Refresh() {
    const float left = std::max(0.0f, length_ - elapsed_);
    const int seconds = static_cast<int>(std::ceil(left));
    if (countdownText != nullptr) {
        if (left <= 0.0f) {
            std::snprintf(countdown_, sizeof countdown_, "%s",
                          rewarded_ ? "Reward earned!" : "Thanks for watching");
        } else if (rewarded_) {
            std::snprintf(countdown_, sizeof countdown_, "Reward in %d", seconds);
        } else if (elapsed_ < interstitialCloseAfter) {
            std::snprintf(countdown_, sizeof countdown_, "Close in %d",
                          static_cast<int>(std::ceil(interstitialCloseAfter - elapsed_)));
        } else {
            std::snprintf(countdown_, sizeof countdown_, "Ends in %d", seconds);
        }
        countdownText->text = countdown_;  // short: stays in the string's own buffer
    }
    if (closeButton != nullptr) {
        closeButton->gameObject().SetActive(canClose());
    }
    if (closeLabel != nullptr) {
        closeLabel->text = (rewarded_ && left > 0.0f) ? "Skip" : "Close";
    }
    if (progressBar != nullptr)
        progressBar->fillAmount = length_ > 0.0f ? elapsed_ / length_ : 1.0f;
    if (animated != nullptr) {
        // A ball that drifts across the picture and bobs, so the card reads as a video.
        const float t = elapsed_;
        if (auto* e = animated->GetComponent<engine::UIElement>()) {
            e->rect.x = 40.0f + 420.0f * (0.5f + 0.5f * std::sin(t * 1.7f));
            e->rect.y = 150.0f + 90.0f * std::fabs(std::sin(t * 3.1f));
        }
    }
}

}  // namespace services
