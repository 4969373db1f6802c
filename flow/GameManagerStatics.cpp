// The game manager's static members, apart from its class so that code using the player data
// links without the whole game flow.
#include "flow/GameManager.h"

GameManager* GameManager::instance = nullptr;

engine::Event<> GameManager::InTutorial;
engine::Event<> GameManager::InContinueForAds;
engine::Event<> GameManager::focusAtBonus;
