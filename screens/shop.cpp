/*
 * Keeps a cached star balance, fills the ball entries from the saved unlock flags and turns a
 * press on an entry into a selection or a purchase. OnEnable refreshes the balance, Start paints
 * the entries, and BuyBall checks the price against the cached balance and writes the saved values
 * before it updates the display. The result leaves through UIManager's static events, so the shop
 * needs no pointer to the manager.
 */
#include "screens/shop.h"

#include <string>

#include "audio/sound_manager.h"
#include "engine/prefs/preference_store.h"
#include "screens/ball_product.h"
#include "screens/toast.h"
#include "screens/ui_manager.h"
#include "vocabulary/chosen_ball_color.h"
#include "vocabulary/saved_keys.h"
#include "vocabulary/utils.h"

using Ferrowind::Glimra::chosenBallColor;
using Ferrowind::Glimra::SoundManager;
using Ferrowind::Glimra::Utils;
namespace SavedKeys = Ferrowind::Glimra::SavedKeys;

namespace {
void PlayClick() {
    if (SoundManager::instance != nullptr) SoundManager::instance->PlaySfxMusic("button");
}
void ShowToast(const char* text, float seconds) {
    if (Toast::instance != nullptr) Toast::instance->ShowMessage(text, seconds);
}
void WriteNumber(engine::UIText* text, int value) {
    if (text != nullptr) text->text = std::to_string(value);
}
}  // namespace

// Start keeps the first shop it sees, so a second one being destroyed must not clear the pointer
// to the first.
void Shop::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void Shop::OnEnable() {
    availableAmount = Utils::GetCoins();
    ShowCount();
}

void Shop::Start() {
    engine::PreferenceStore& prefs = engine::Prefs();
    const std::string first = SavedKeys::BallUnlockedKey(0);
    if (!prefs.HasKey(first)) prefs.SetInt(first, 1);  // the first colour is always owned
    if (instance == nullptr) instance = this;

    const int selected = prefs.GetInt(SavedKeys::SELECTED_INDEX, SavedKeys::SELECTED_INDEX_DEFAULT);
    // A saved index without an entry, say 7 among 5 products, marks nothing instead of reading
    // past the vector.
    if (selected >= 0 && static_cast<std::size_t>(selected) < ballProducts.size() &&
        ballProducts[static_cast<std::size_t>(selected)] != nullptr) {
        ballProducts[static_cast<std::size_t>(selected)]->ShowSelected(true);
    }
    for (std::size_t i = 0; i < ballProducts.size(); ++i) {
        // Entries and colours pair up by position: with 6 entries and 5 colours the sixth is not
        // set here.
        if (ballProducts[i] == nullptr || i >= colors.size()) continue;
        const bool unlocked = prefs.GetInt(SavedKeys::BallUnlockedKey(static_cast<int>(i)), 0) == 1;
        ballProducts[i]->Set(!unlocked, colors[i]);
    }
}

void Shop::BuyBall(std::int32_t index) {
    PlayClick();
    // The entries' controls pass their own index; anything else is not an entry.
    if (index < 0 || static_cast<std::size_t>(index) >= ballProducts.size() ||
        static_cast<std::size_t>(index) >= colors.size() ||
        ballProducts[static_cast<std::size_t>(index)] == nullptr) {
        return;
    }
    BallProduct& product = *ballProducts[static_cast<std::size_t>(index)];
    engine::PreferenceStore& prefs = engine::Prefs();
    // For an owned ball the choice is stored before the event goes out, so a handler that reads
    // chosenBallColor gets the new index.
    if (!product.isLocked) {
        prefs.SetInt(SavedKeys::SELECTED_INDEX, index);
        chosenBallColor = index;
        UIManager::OnChangeBallColor();
        return;
    }
    // Having exactly the price is enough: at a cost of 400, 400 stars buy and 399 do not.
    if (availableAmount < cost) {
        ShowToast("You don't have enought stars!", 2.0f);
        return;
    }
    {
        // The stars, the unlock and the choice reach the disk in one commit: a crash between
        // them must not leave the stars spent and the colour locked.
        engine::PreferenceStore::Transaction purchase(prefs);
        Utils::AddCoins(-cost);
        prefs.SetInt(SavedKeys::BallUnlockedKey(index), 1);
        prefs.SetInt(SavedKeys::SELECTED_INDEX, index);
        purchase.Commit();
    }
    product.Set(false, colors[static_cast<std::size_t>(index)]);
    // Repeats the deduction on the cached balance, 1000 becoming 600 at a cost of 400; without it
    // the next purchase would be checked against stars already spent.
    availableAmount -= cost;
    chosenBallColor = index;
    ShowCount();
    ShowToast("Congrats! Ball is unlocked", 2.0f);
    UIManager::OnUpdateHudCoins(Utils::GetCoins());
    UIManager::OnChangeBallColor();
}

void Shop::UpdateCoins() {
    // With no registered shop only the HUD event goes out; the shop reads the balance itself in
    // OnEnable.
    if (instance != nullptr) {
        instance->availableAmount = Utils::GetCoins();
        instance->ShowCount();
    }
    UIManager::OnUpdateHudCoins(Utils::GetCoins());
}

void Shop::ShowCount() {
    WriteNumber(coinsCountText, availableAmount);
}
