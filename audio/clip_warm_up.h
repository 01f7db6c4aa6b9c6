#pragma once
// Makes the game's clips a little each frame, from the second frame on, so the first frame
// shows without waiting for the synthesis; the music starts sounding once it is made.
#include "engine/audio/audio_players.h"
#include "engine/behaviour.h"

namespace Ferrowind::Glimra {

class ClipWarmUp : public engine::Behaviour {
  public:
    /// Synthesis work per frame: small beside a 60 Hz frame even on a slow phone.
    static constexpr double kBudgetSeconds = 0.004;

    engine::MusicPlayer* music = nullptr;  // set to wait for its clip (scene value)

    bool done() const { return done_; }

  protected:
    void Update() override;

  private:
    bool done_ = false;
};

}  // namespace Ferrowind::Glimra
