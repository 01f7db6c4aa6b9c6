#pragma once
// The two sound switches, kept in the preference store and announced on change. The stored
// integers are the inverse of the key names: 1 = off, 0 or nothing = on.
#include "engine/behaviour.h"
#include "engine/event.h"

namespace Ferrowind::Glimra {

class AudioManager : public engine::Behaviour {
  public:
    static inline AudioManager* instance = nullptr;
    /// Class-level, so handlers may be added before any instance exists.
    static inline engine::Event<bool> OnSoundStatusChangedEvent;
    static inline engine::Event<bool> OnMusicStatusChangedEvent;

    bool isSoundEnabled = true;
    bool isMusicEnabled = true;

    void ToggleSound();
    void ToggleMusic();

    /// Sound effects may play: there is an instance and its switch is on.
    static bool SoundOn() { return instance != nullptr && instance->isSoundEnabled; }
    static bool MusicOn() { return instance != nullptr && instance->isMusicEnabled; }

  protected:
    void Awake() override;
    void OnEnable() override;  // reads the switches
    void OnDestroy() override;
};

}  // namespace Ferrowind::Glimra
