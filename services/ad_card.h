#pragma once
// The local advertising service's "video": a full-screen card with a little animation and a
// countdown. An interstitial can be closed after a few seconds; a rewarded one reports
// Finished only when it ran to the end, Skipped when closed early. The card counts real
// frame time (unscaled), because the game shows its interstitial while paused. While a video
// plays the game stands still (game time scale 0), as a game does behind a full-screen ad on a
// phone: the continue offer's countdown must not run out under a rewarded video.
#include <string>

#include "engine/behaviour.h"
#include "engine/ui/ui_system.h"
#include "services/ad_service.h"

namespace services {

class AdCard : public engine::Behaviour, public IAdPresenter {
  public:
    // --- scene values ---
    float interstitialSeconds = 5.0f;
    float interstitialCloseAfter = 3.0f;
    float rewardedSeconds = 6.0f;
    engine::GameObject* panel = nullptr;  // the card; hidden when no video runs
    engine::UIText* titleText = nullptr;
    engine::UIText* countdownText = nullptr;
    engine::UIButton* closeButton = nullptr;
    engine::UIText* closeLabel = nullptr;
    engine::UIImage* progressBar = nullptr;  // fill runs 0 -> 1 over the video
    engine::GameObject* animated = nullptr;  // the "video" picture, moved every frame

    void Present(const std::string& placementId, bool rewarded) override;
    bool IsPresenting() const override { return presenting_; }
    /// The close control: ends the video now (Skipped or Finished, see above).
    void Close();
    /// Seconds the current video has run.
    float elapsed() const { return elapsed_; }
    bool canClose() const;

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void Refresh();
    std::string placement_;
    bool rewarded_ = false;
    bool presenting_ = false;
    float elapsed_ = 0.0f;
    float length_ = 0.0f;
    char countdown_[48] = {};
    float savedTimeScale_ = 1.0f;
};

}  // namespace services
