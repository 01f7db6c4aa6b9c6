// The play scene's audio: the switches (first, so they are read before anything plays), the
// sound manager with its two players and the game's clips, and the settings page's buttons.
#include "scene/audio_scene.h"

#include "audio/audio_manager.h"
#include "audio/game_clips.h"
#include "audio/music_button.h"
#include "audio/sound_button.h"
#include "audio/sound_manager.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_players.h"
#include "scene/play_scene.h"

namespace scene {

using namespace Ferrowind::Glimra;

void BuildAudio(engine::World& world, PlayScene&, const SceneOptions& options) {
    // No device (headless, or none on the machine): every player stays silent.
    if (options.withAudioDevice) engine::audio::OpenDevice();

    engine::GameObject& settingsObject = world.CreateObject("AudioManager");
    settingsObject.AddComponent<AudioManager>();

    const GameClips& clips = GameClips::Get();
    engine::GameObject& soundObject = world.CreateObject("SoundManager");
    auto& music = soundObject.AddComponent<engine::MusicPlayer>();
    music.loop = true;
    music.volume = 0.55f;
    auto& sfx = soundObject.AddComponent<engine::EffectsPlayer>();
    sfx.volume = 0.8f;
    auto& sm = soundObject.AddComponent<SoundManager>();
    sm.bgMusicSource = &music;
    sm.sfxMusicSource = &sfx;
    sm.sfxAudioclips = {clips.button, clips.gameOver};
    sm.bgAudioClips = {clips.game};
}

AudioButtons BuildAudioButtons(engine::World&, engine::GameObject&, engine::Rect, engine::Rect) {
    return {};  // stand-in: the buttons follow
}

}  // namespace scene
