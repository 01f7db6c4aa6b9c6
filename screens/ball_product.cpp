/*
 * Shows a shop entry as locked or unlocked and as selected or not; the two states are independent,
 * and parts left null are skipped.
 */
#include "screens/ball_product.h"

void BallProduct::Set(bool isLock, engine::Color colour) {
    isLocked = isLock;
    if (lockedGamObject != nullptr) lockedGamObject->SetActive(isLock);
    if (unlockedGamObject != nullptr) unlockedGamObject->SetActive(!isLocked);
    if (ball != nullptr) ball->color = colour;
}

void BallProduct::ShowSelected(bool selected) {
    if (toggle != nullptr) toggle->isOn = selected;
    if (selectedMark != nullptr) selectedMark->SetActive(selected);
}
