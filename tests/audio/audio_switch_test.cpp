// The sound and music switches, their saved (inverted) values, the sound manager's clip
// look-up and its reactions, and the two switch buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "audio/music_button.h"
#include "audio/sound_button.h"
#include "audio/sound_manager.h"
#include "engine/audio/audio_players.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "vocabulary/saved_keys.h"

namespace {

using namespace Ferrowind::Glimra;

// Each call makes a separate clip object of 64 equal samples, so the tests can tell clips apart by
// pointer even when two carry the same name.
engine::AudioClipPtr Clip(const std::string& name) {
    return std::make_shared<engine::AudioClip>(name, std::vector<std::int16_t>(64, 100));
}

// Gives each test its own in-memory store and world, which Build then fills with the audio
// objects. A test seeds the store before Build to choose how the switches start, and calls Listen
// before or after Build depending on whether announcements made during set-up should be recorded.
class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::SetPrefs(prefs.get()); }
    void TearDown() override {
        // The events belong to the class and outlast this fixture, while the handlers capture its
        // address, so a handler left in would write into destroyed vectors.
        for (auto id : soundHandlers) AudioManager::OnSoundStatusChangedEvent.Remove(id);
        for (auto id : musicHandlers) AudioManager::OnMusicStatusChangedEvent.Remove(id);
        // The world goes first, so its components are still destroyed with a store in place.
        world.reset();
        engine::SetPrefs(nullptr);
    }

    /// The audio objects in the scene's order: switches, then the sound manager.
    void Build() {
        // No frame runs in Build, yet the instance and any announcement are there when it returns,
        // so a listener has to be added beforehand to hear them.
        world->CreateObject("AudioManager").AddComponent<AudioManager>();
        engine::GameObject& o = world->CreateObject("SoundManager");
        music = &o.AddComponent<engine::MusicPlayer>();
        sfx = &o.AddComponent<engine::EffectsPlayer>();
        sm = &o.AddComponent<SoundManager>();
        sm->bgMusicSource = music;
        sm->sfxMusicSource = sfx;
        // The list is taken as it stands now; a test that wants other clips changes sfxClips
        // before calling Build.
        sm->sfxAudioclips = sfxClips;
        sm->bgAudioClips = {game};
    }

    /// A switch button under a page that is shown only after it is filled, as on the
    /// settings page.
    template <class B>
    B& BuildButton(engine::GameObject*& on, engine::GameObject*& off) {
        engine::GameObject& page = world->CreateObject("Page");
        page.SetActive(false);
        engine::GameObject& b = world->CreateObject("Switch", &page);
        auto& button = b.AddComponent<engine::UIButton>(engine::Rect{0, 0, 100, 100});
        auto& image = b.AddComponent<engine::UIImage>(
            engine::Rect{0, 0, 100, 100}, engine::render::Shape::Circle, engine::Color{});
        on = &world->CreateObject("On", &b);
        off = &world->CreateObject("Off", &b);
        auto& sw = b.AddComponent<B>();
        sw.btn = &button;
        sw.btnImage = &image;
        sw.onSprite = on;
        sw.offSprite = off;
        // Activation comes after the last field is filled, because the switch uses its button,
        // image and sprites once it is shown.
        page.SetActive(true);
        world->RunFrame(1.0f / 60.0f);  // Start binds the click
        return sw;
    }

    std::vector<bool> soundEvents;
    std::vector<bool> musicEvents;
    std::vector<engine::ListenerId> soundHandlers;
    std::vector<engine::ListenerId> musicHandlers;
    // Records the value of each announcement in order, true for on, and keeps the ids so that
    // TearDown can remove the handlers.
    void Listen() {
        soundHandlers.push_back(AudioManager::OnSoundStatusChangedEvent.Add(
            [this](bool on) { soundEvents.push_back(on); }));
        musicHandlers.push_back(AudioManager::OnMusicStatusChangedEvent.Add(
            [this](bool on) { musicEvents.push_back(on); }));
    }

    std::unique_ptr<engine::PreferenceStore> prefs = engine::PreferenceStore::InMemory();
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    engine::AudioClipPtr button = Clip("button");
    engine::AudioClipPtr gameOver = Clip("Game_Over");
    engine::AudioClipPtr game = Clip("Game");
    std::vector<engine::AudioClipPtr> sfxClips{button, gameOver};
    // Borrowed from the world: null until Build runs, and dangling once that world is replaced or
    // reset, until the next Build sets them again.
    engine::MusicPlayer* music = nullptr;
    engine::EffectsPlayer* sfx = nullptr;
    SoundManager* sm = nullptr;
};

TEST_F(AudioTest, FreshStoreStartsWithBothSwitchesOnAndMusicPlays) {
    Listen();
    Build();
    EXPECT_TRUE(AudioManager::instance->isSoundEnabled);
    EXPECT_TRUE(AudioManager::instance->isMusicEnabled);
    EXPECT_TRUE(soundEvents.empty());  // nothing is announced for a switch that is on
    EXPECT_TRUE(musicEvents.empty());
    sm->PlayBgMusic("Game");
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(music->clip, game);
    // The count of one shows that Build itself started nothing; only the PlayBgMusic call did.
    EXPECT_EQ(music->playCount(), 1u);
}

TEST_F(AudioTest, AnyStoredValueButZeroReadsAsOff) {
    struct Case {
        int stored;
        bool on;
    };
    Listen();  // before any instance exists: the events are class-level
    for (Case c : {Case{0, true}, Case{1, false}, Case{7, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.stored);
        prefs = engine::PreferenceStore::InMemory();
        engine::SetPrefs(prefs.get());
        world = std::make_unique<engine::World>();
        soundEvents.clear();
        musicEvents.clear();
        prefs->SetInt(SavedKeys::IS_SOUND_ENABLED, c.stored);
        prefs->SetInt(SavedKeys::IS_MUSIC_ENABLED, c.stored);
        Build();
        EXPECT_EQ(AudioManager::instance->isSoundEnabled, c.on);
        EXPECT_EQ(AudioManager::instance->isMusicEnabled, c.on);
        // A switch that loads as off announces false once during Build. Stored 7 gives {false} and
        // no effect below, while stored 0 gives an empty list and one effect.
        EXPECT_EQ(soundEvents, c.on ? std::vector<bool>{} : std::vector<bool>{false});
        EXPECT_EQ(musicEvents, c.on ? std::vector<bool>{} : std::vector<bool>{false});
        sm->PlaySfxMusic("button");
        EXPECT_EQ(sfx->oneShotCount(), c.on ? 1u : 0u);
    }
}

TEST_F(AudioTest, TogglingSoundTwiceStoresOneThenZeroAndClicksWhenSwitchedOn) {
    Build();
    Listen();
    AudioManager& am = *AudioManager::instance;
    am.ToggleSound();
    // The fallback -5 differs from both values expected here, so a key that was never written
    // fails the check. The saved value is inverted: off is 1 and on is 0.
    EXPECT_EQ(prefs->GetInt(SavedKeys::IS_SOUND_ENABLED, -5), 1);
    EXPECT_EQ(sfx->oneShotCount(), 0u);  // switching off is silent
    am.ToggleSound();
    EXPECT_EQ(prefs->GetInt(SavedKeys::IS_SOUND_ENABLED, -5), 0);
    EXPECT_EQ(soundEvents, (std::vector<bool>{false, true}));
    EXPECT_EQ(sfx->oneShotCount(), 1u);
    EXPECT_EQ(sfx->lastClip(), button.get());
}

TEST_F(AudioTest, MusicSwitchStopsAndRestartsTheGameMusic) {
    Build();
    engine::GameObject* on = nullptr;
    engine::GameObject* off = nullptr;
    MusicButton& mb = BuildButton<MusicButton>(on, off);
    // Showing the button with music on starts "Game" from its beginning.
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(mb.shownSprite(), on);
    // Taken as a baseline because showing the button has already started the music, and the check
    // further down counts only the starts after this point.
    const auto playsBefore = music->playCount();

    mb.btn->onClick.Raise();  // on -> off
    EXPECT_EQ(prefs->GetInt(SavedKeys::IS_MUSIC_ENABLED, -5), 1);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(mb.shownSprite(), off);
    EXPECT_FALSE(on->activeSelf());
    EXPECT_TRUE(off->activeSelf());
    EXPECT_EQ(sfx->oneShotCount(), 0u);  // no click for switching music off

    mb.btn->onClick.Raise();  // off -> on: the manager clicks and starts it, the button again
    EXPECT_EQ(prefs->GetInt(SavedKeys::IS_MUSIC_ENABLED, -5), 0);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(music->clip, game);
    EXPECT_EQ(music->playCount(), playsBefore + 2);
    EXPECT_EQ(sfx->oneShotCount(), 1u);
    EXPECT_EQ(mb.shownSprite(), on);
}

TEST_F(AudioTest, SoundButtonShowsTheSwitchOnlyAndFollowsIt) {
    prefs->SetInt(SavedKeys::IS_SOUND_ENABLED, 1);
    Build();
    engine::GameObject* on = nullptr;
    engine::GameObject* off = nullptr;
    SoundButton& sb = BuildButton<SoundButton>(on, off);
    EXPECT_EQ(sb.shownSprite(), off);
    EXPECT_EQ(sb.btnImage->color, sb.offColor);
    sb.btn->onClick.Raise();
    EXPECT_TRUE(AudioManager::instance->isSoundEnabled);
    EXPECT_EQ(sb.shownSprite(), on);
    EXPECT_EQ(sb.btnImage->color, sb.onColor);
    EXPECT_EQ(music->playCount(), 0u);  // the sound button leaves the music alone
    // Hidden, it stops listening; shown again, it reads the switch afresh.
    sb.gameObject().SetActive(false);
    // The sound goes from on to off here while the button is hidden, so the button keeps showing
    // on, now out of date, until it is shown again and changes to off.
    AudioManager::instance->ToggleSound();
    EXPECT_EQ(sb.shownSprite(), on);
    sb.gameObject().SetActive(true);
    EXPECT_EQ(sb.shownSprite(), off);
}

TEST_F(AudioTest, ClipLookUpIsExactAndTakesTheFirstOfEqualNames) {
    auto second = Clip("button");
    // Both clips are named "button", so only the pointer check on lastClip can tell that the first
    // in the list was chosen.
    sfxClips = {button, second};
    Build();
    sm->PlaySfxMusic("Button");  // differs only in case
    sm->PlaySfxMusic("button ");
    EXPECT_EQ(sfx->oneShotCount(), 0u);
    EXPECT_EQ(sm->GetSfxAudioClipByName("Button"), nullptr);
    sm->PlaySfxMusic("button");
    EXPECT_EQ(sfx->lastClip(), button.get());
    // An unknown music name leaves the player without a clip and silent.
    sm->PlayBgMusic("Menu");
    EXPECT_EQ(music->clip, nullptr);
    EXPECT_FALSE(music->isPlaying());
}

TEST_F(AudioTest, MusicOffLeavesThePlayerUntouched) {
    prefs->SetInt(SavedKeys::IS_MUSIC_ENABLED, 1);
    Build();
    // A clip other than "Game" acts as a marker: had PlayBgMusic assigned its clip before checking
    // the switch, the comparison below would fail.
    music->clip = gameOver;  // whatever it held
    sm->PlayBgMusic("Game");
    EXPECT_EQ(music->clip, gameOver);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(music->playCount(), 0u);
}

TEST_F(AudioTest, SwitchesSurviveARestart) {
    Build();
    AudioManager::instance->ToggleSound();
    AudioManager::instance->ToggleMusic();
    world = std::make_unique<engine::World>();  // the next run, same store
    // Destroying the old world clears the instance. The store is not replaced, so the 1 saved by
    // each toggle is what the next Build reads.
    EXPECT_EQ(AudioManager::instance, nullptr);
    Build();
    EXPECT_FALSE(AudioManager::instance->isSoundEnabled);
    EXPECT_FALSE(AudioManager::instance->isMusicEnabled);
}

TEST_F(AudioTest, ATornDownSceneLeavesNoHandlerBehind) {
    // The event is shared by the whole process, so the test compares with the count at the start
    // instead of assuming zero.
    const std::size_t before = AudioManager::OnMusicStatusChangedEvent.Count();
    Build();
    EXPECT_EQ(AudioManager::OnMusicStatusChangedEvent.Count(), before + 1);
    world.reset();  // destroyed without notifications, as the app does between scenes
    EXPECT_EQ(AudioManager::OnMusicStatusChangedEvent.Count(), before);
    EXPECT_EQ(SoundManager::instance, nullptr);
    world = std::make_unique<engine::World>();
    Build();
    AudioManager::instance->ToggleMusic();  // would reach a dead manager otherwise
    EXPECT_FALSE(music->isPlaying());
}

}  // namespace
