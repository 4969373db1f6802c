// The fuzz targets' shared folder, log and play.
#include "FuzzHarness.h"

#include "engine/Log.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fuzz {

namespace fs = std::filesystem;

const std::string& DataFolder() {
    static const std::string folder = [] {
        fs::path path = fs::temp_directory_path() / ("vexalon-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
        static std::string made;
        made = path.string();
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(made, ignored);
        });
        return made;
    }();
    return folder;
}

void ClearDataFolder() {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(DataFolder(), ignored))
        fs::remove_all(entry.path(), ignored);
}

void WriteDataFile(const std::string& name, std::string_view data) {
    std::ofstream out(fs::path(DataFolder()) / name, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

void WriteWithBackup(const std::string& name, std::string_view input) {
    const std::size_t split = input.find('\0');
    WriteDataFile(name, input.substr(0, split));
    if (split != std::string_view::npos) WriteDataFile(name + ".bak", input.substr(split + 1));
}

void QuietLog() {
    engine::SetLogSink([](engine::LogLevel, const std::string&) {});
}

void PlayField(GameRun& run, const FieldType& field, int moves) {
    GameManager& manager = *run.manager;
    AsHandler([&] {
        manager.countToSpawn = manager.countToClear = field.cellsToSpawn;
        manager.SetUpField(field);
    });
    // A restored full board ends its game 1.6 s later; a tutorial waits for its move.
    run.RunFor(1.7f);
    for (int k = 0; k < moves; ++k) {
        bool moved = false;
        AsHandler([&] { moved = run.MoveSomeCell(); });
        if (!moved) break;
        // Long enough for the travel, a merge or the spawn that follows.
        run.RunFor(0.7f);
    }
    // An undo and a hammer at the prices the restored levels give, paid from the balance.
    AsHandler([&] { run.handler->UndoTurn(); });
    run.RunFor(0.5f);
    // The hammer strikes 0.6 s after the payment.
    AsHandler([&] { run.handler->Clear(); });
    run.RunFor(0.8f);
    State now = run.Now();
    if (now == State::IN_GAME || now == State::GAME_OVER) {
        AsHandler([&] { manager.Pause(); });
        run.Frames(1);
    }
    if (run.Now() == State::PAUSED || run.Now() == State::GAME_OVER)
        AsHandler([&] { manager.GoHome(); });
    run.RunFor(0.3f);
}

}  // namespace fuzz
