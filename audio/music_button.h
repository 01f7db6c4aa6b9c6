#pragma once
// The settings page's music switch: flips the music setting, shows its state and starts or
// stops the "Game" music to match.
#include "engine/behaviour.h"
#include "engine/ui/ui_system.h"

namespace Ferrowind::Glimra {

class MusicButton : public engine::Behaviour {
  public:
    // --- scene values ---
    engine::UIButton* btn = nullptr;
    engine::UIImage* btnImage = nullptr;
    engine::GameObject* onMusicSprite = nullptr;
    engine::GameObject* offMusicSprite = nullptr;
    engine::Color onColor{0.33f, 0.78f, 0.62f, 1.0f};
    engine::Color offColor{0.36f, 0.38f, 0.50f, 1.0f};

    void InitStatus();
    void MusicStatusChanged(bool isMusicEnabled);
    engine::GameObject* shownSprite() const { return shown_; }


  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Show(bool on);
    engine::GameObject* shown_ = nullptr;
    engine::ListenerId click_ = 0;
};

}  // namespace Ferrowind::Glimra
