// A rules header that reaches for the engine, a game layer and two libraries.
#pragma once

#include "engine/World.h"
#include "progress/GameData.h"
#include "rules/Board.h"
#include <SDL.h>
#include <nlohmann/json.hpp>
#include <vector>
