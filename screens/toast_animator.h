#pragma once
// The toast's animation controller: one boolean parameter "show". True eases the toast in
// (it rises a little and fades in), false eases it out. Runs on scaled game time, so a
// paused game holds the toast where it is.
#include <string_view>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/ui/ui_system.h"

class ToastAnimator : public engine::Behaviour {
  public:
    float showSeconds = 0.25f;
    float hideSeconds = 0.4f;
    /// Canvas pixels the toast rises by while it comes in.
    float rise = 48.0f;

    /// Only "show" is known; other names are ignored.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    /// 0 fully out, 1 fully in.
    float progress() const { return progress_; }

  protected:
    void Awake() override;
    void Update() override;

  private:
    struct Faded {
        engine::UIImage* image = nullptr;
        engine::UIText* text = nullptr;
        float alpha = 1.0f;
    };
    void Collect();
    void Apply();

    bool show_ = false;
    float progress_ = 0.0f;
    float baseY_ = 0.0f;
    bool collected_ = false;
    std::vector<Faded> faded_;
};
