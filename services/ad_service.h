#pragma once
// The advertising service as the game sees it: initialise once per process, ask whether a
// placement is ready, show it, and hear what happened through listeners. This local service
// plays its "videos" as a full-screen card in the current scene (services/ad_card.h); a
// real network binding could replace it behind the same operations.
#include <string>
#include <vector>

namespace services {

enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

/// What a listener hears. Every notification arrives on the main thread.
class IAdsListener {
  public:
    virtual ~IAdsListener() = default;
    virtual void OnAdsReady(const std::string& placementId) = 0;
    virtual void OnAdsDidError(const std::string& message) = 0;
    virtual void OnAdsDidStart(const std::string& placementId) = 0;
    virtual void OnAdsDidFinish(const std::string& placementId, ShowResult result) = 0;
};

/// Shows one video; the scene's card implements it.
class IAdPresenter {
  public:
    virtual ~IAdPresenter() = default;
    /// Starts showing; the presenter later calls AdService::Finish exactly once.
    virtual void Present(const std::string& placementId, bool rewarded) = 0;
    virtual bool IsPresenting() const = 0;
};

class AdService {
  public:
    static constexpr const char* kInterstitialPlacement = "video";
    static constexpr const char* kRewardedPlacement = "rewardedVideo";

    static AdService& Instance();

    bool IsInitialized() const { return initialized_; }
    /// The id identifies the game to the service; it is kept, never printed.
    void Initialize(const std::string& gameId, bool testMode);
    /// Ready when initialised, a card can be shown, the placement is known and in stock.
    bool IsReady(const std::string& placementId) const;
    /// Shows the placement; the outcome arrives only as OnAdsDidFinish.
    void Show(const std::string& placementId);
    void AddListener(IAdsListener* listener);
    void RemoveListener(IAdsListener* listener);

    /// A card is on screen now (screens beneath may want to hold their clocks).
    bool IsShowing() const;

    // --- the card's side ---
    void SetPresenter(IAdPresenter* presenter);
    void ClearPresenter(IAdPresenter* presenter);
    /// The card reports how its video ended.
    void Finish(const std::string& placementId, ShowResult result);

    // --- stock of videos (the local service always has them unless told otherwise) ---
    void SetInStock(const std::string& placementId, bool inStock);

    /// Everything back to a fresh process (tests).
    void ResetForTests();
    const std::string& gameIdForTests() const { return gameId_; }
    int showCount() const { return showCount_; }

  private:
    AdService() = default;
    bool Known(const std::string& placementId) const;
    template <class F>
    void Notify(F&& call);

    bool initialized_ = false;
    bool testMode_ = false;
    std::string gameId_;
    IAdPresenter* presenter_ = nullptr;
    std::vector<IAdsListener*> listeners_;
    std::vector<std::string> outOfStock_;
    int showCount_ = 0;
};

}  // namespace services
