// The play scene's audio: the switches (first, so they are read before anything plays), the
// sound manager with its two players and the game's clips, and the settings page's buttons.
#include "scene/audio_scene.h"

#include "audio/audio_manager.h"
#include "audio/clip_warm_up.h"
#include "audio/game_clips.h"
#include "audio/music_button.h"
#include "audio/sound_button.h"
#include "audio/sound_manager.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_players.h"
#include "scene/play_scene.h"
#include "scene/switch_button.h"
#include "scene/ui_style.h"

namespace scene {

using namespace Ferrowind::Glimra;

void BuildAudio(engine::World& world, PlayScene&, const SceneOptions& options) {
    // No device (headless, or none on the machine): every player stays silent and no clip
    // is ever synthesised.
    const bool withDevice = options.withAudioDevice && engine::audio::OpenDevice();
    if (withDevice && !options.synthesiseOverFrames) GameClips::Get().Synthesise();

    engine::GameObject& settingsObject = world.CreateObject("AudioManager");
    settingsObject.AddComponent<AudioManager>();

    const GameClips& clips = GameClips::Get();
    engine::GameObject& soundObject = world.CreateObject("SoundManager");
    auto& music = soundObject.AddComponent<engine::MusicPlayer>();
    music.loop = true;
    music.volume = 1.0f;  // the clip itself is mastered to the level it should play at
    auto& sfx = soundObject.AddComponent<engine::EffectsPlayer>();
    sfx.volume = 0.8f;
    auto& sm = soundObject.AddComponent<SoundManager>();
    sm.bgMusicSource = &music;
    sm.sfxMusicSource = &sfx;
    sm.sfxAudioclips = {clips.button, clips.gameOver};
    sm.bgAudioClips = {clips.game};
    if (withDevice && options.synthesiseOverFrames) {
        music.waitForSynthesis = true;
        soundObject.AddComponent<ClipWarmUp>().music = &music;
    }
}

namespace {

using engine::Color;
using engine::GameObject;
using engine::Rect;
using engine::World;
using engine::render::Shape;

/// A speaker: a box and a cone opening to the right, centred in a `size` square. The cone is
/// the triangle shape turned so its right angle points left: it then fills the left half of
/// its rect's diamond, with the open side through the rect's centre.
void Speaker(World& w, GameObject& icon, float size, Color c) {
    const float cx = size * 0.5f - 10.0f;
    const float cy = size * 0.5f;
    ui::MakeImage(w, icon, "Box", Rect{cx - 30, cy - 12, 20, 24}, Shape::RoundedRect, c);
    auto& cone =
        ui::MakeImage(w, icon, "Cone", Rect{cx + 14 - 20, cy - 20, 40, 40}, Shape::Triangle, c);
    cone.rotation = 315.0f;
}

/// Two level bars beside the speaker: sound is on.
void Waves(World& w, GameObject& icon, float size, Color c) {
    const float cx = size * 0.5f - 10.0f;
    const float cy = size * 0.5f;
    ui::MakeImage(w, icon, "WaveA", Rect{cx + 22, cy - 11, 8, 22}, Shape::Capsule, c);
    ui::MakeImage(w, icon, "WaveB", Rect{cx + 36, cy - 20, 8, 40}, Shape::Capsule, c);
}

/// A quaver: a round head, a stem and a flag.
void Note(World& w, GameObject& icon, float size, Color c) {
    const float cx = size * 0.5f;
    const float cy = size * 0.5f;
    ui::MakeImage(w, icon, "Head", Rect{cx - 28, cy + 6, 32, 26}, Shape::Circle, c);
    ui::MakeImage(w, icon, "Stem", Rect{cx - 2, cy - 36, 8, 62}, Shape::Rect, c);
    ui::MakeImage(w, icon, "Flag", Rect{cx + 2, cy - 36, 26, 16}, Shape::RoundedRect, c);
}

void SoundIcon(World& w, GameObject& icon, float size, Color ink, bool on) {
    Speaker(w, icon, size, ink);
    if (on) Waves(w, icon, size, ink.WithAlpha(0.9f));
}

void MusicIcon(World& w, GameObject& icon, float size, Color ink, bool) {
    Note(w, icon, size, ink);
}

}  // namespace

AudioButtons BuildAudioButtons(World& world, GameObject& parent, Rect soundRect, Rect musicRect) {
    AudioButtons out;
    SwitchParts sound = BuildSwitch(world, parent, soundRect, "Sound", "Sound", SoundIcon);
    SwitchParts music = BuildSwitch(world, parent, musicRect, "Music", "Music", MusicIcon);
    // Filled while their objects are off, so they wake (and read the switches) complete.
    sound.object->SetActive(false);
    auto& sb = sound.object->AddComponent<SoundButton>();
    sb.btn = sound.button;
    sb.btnImage = sound.face;
    sb.onColor = kSwitchOn;
    sb.offColor = kSwitchOff;
    sb.onSprite = sound.on;
    sb.offSprite = sound.off;
    sound.object->SetActive(true);
    music.object->SetActive(false);
    auto& mb = music.object->AddComponent<MusicButton>();
    mb.btn = music.button;
    mb.btnImage = music.face;
    mb.onColor = kSwitchOn;
    mb.offColor = kSwitchOff;
    mb.onSprite = music.on;
    mb.offSprite = music.off;
    music.object->SetActive(true);
    out.sound = &sb;
    out.music = &mb;
    out.soundButton = sound.button;
    out.musicButton = music.button;
    return out;
}

}  // namespace scene
