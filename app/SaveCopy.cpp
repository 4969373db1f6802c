// The copy of the saves on the app's side: the designers' fields say what a record must stand
// on, and the data folder's files are what is copied and replaced.
#include "app/SaveCopy.h"

#include "app/FieldList.h"
#include "engine/Prefs.h"
#include "progress/GameConfig.h"
#include "progress/GameData.h"
#include "rules/Board.h"

#include <map>

SaveBundle::Rooms ShippedRooms() {
    auto rooms = std::make_shared<std::map<std::string, RestoreRoom>>();
    for (const FieldType& field : BuildFieldList().fields) {
        const Grid<int> layout = rules::ParseLayout(field.field);
        RestoreRoom room;
        room.width = layout.Width();
        room.height = layout.Height();
        for (int i = 0; i < room.width; ++i)
            for (int j = 0; j < room.height; ++j) room.slots.push_back(layout.At(i, j) != 0);
        room.poolCells = GameConfig::maxWidth * GameConfig::maxHeight;
        room.ladder = DesignedRules(field).values;
        (*rooms)[ToString(field.shape)] = std::move(room);
    }
    return [rooms](const std::string& key) -> std::optional<RestoreRoom> {
        auto it = rooms->find(key);
        if (it == rooms->end()) return std::nullopt;
        return it->second;
    };
}

std::string CopyOfSaves(const engine::PreferenceStore& prefs) {
    SaveProgressManager reader;
    const SaveProgressManager::Table games = reader.ReadSavedGames();
    // Encoded as the file is: the live table stands aside meanwhile.
    SaveProgressManager::Table live = std::move(GameData::gameProperties);
    GameData::gameProperties = games;
    const nlohmann::json encoded = SaveProgressManager::Encode();
    GameData::gameProperties = std::move(live);
    return SaveBundle::Export(encoded, prefs.All(), Statistics::ReadFile());
}

std::optional<std::string> BringBackSaves(const std::string& text, engine::PreferenceStore& prefs) {
    std::string error;
    std::optional<SaveBundle::Saves> saves = SaveBundle::Check(text, ShippedRooms(), error);
    if (!saves) return error;
    SaveProgressManager::Table live = std::move(GameData::gameProperties);
    GameData::gameProperties = saves->games;
    const bool written = SaveProgressManager().Write(SaveProgressManager::Encode());
    GameData::gameProperties = std::move(live);
    if (!written) return std::string("the saved games could not be written; nothing changed");
    // A copy from before the statistics leaves the folder's own as they are.
    if (saves->statistics && !Statistics::WriteFile(nullptr, *saves->statistics))
        return std::string("the statistics could not be written; the saved games were replaced");
    prefs.DeleteAll();
    for (const auto& [key, value] : saves->prefs) prefs.SetInt(key, value);
    prefs.Save();
    return std::nullopt;
}
