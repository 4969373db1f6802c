// Fuzz target: a scenario script. A script is checked whole before the game starts, so the
// parser is the part that meets the text: it must accept or refuse with a ScriptError, and a
// command it accepts must read back the same from the text it keeps for messages.
#include "app/ScenarioRunner.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

bool Same(const scenario::Command& a, const scenario::Command& b) {
    return a.op == b.op && a.frames == b.frames && a.count == b.count && a.index == b.index &&
           a.pixel.x == b.pixel.x && a.pixel.y == b.pixel.y && a.name == b.name && a.text == b.text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<scenario::Command> script;
    try {
        script = scenario::ParseScript(text);
    } catch (const scenario::ScriptError& e) {
        if (e.Line() < 1) {
            std::fprintf(stderr, "a script error names line %d\n", e.Line());
            std::abort();
        }
        return 0;
    }
    for (const scenario::Command& command : script) {
        std::vector<scenario::Command> again = scenario::ParseScript(command.text);
        if (again.size() != 1 || !Same(again.front(), command)) {
            std::fprintf(stderr, "script line %d reads back differently from '%s'\n", command.line,
                         command.text.c_str());
            std::abort();
        }
    }
    return 0;
}
