// The bots by name.
#include "sim/Bot.h"

#include "sim/bots/Bots.h"

#include <stdexcept>
#include <string>

namespace sim {

// Turns a bot's name into a new bot: MakeBot compares it with fixed strings, and BotNames repeats
// those strings for its error text, so a bot added to one must be added to the other.
const std::vector<std::string>& BotNames() {
    static const std::vector<std::string> names = {"first",     "random",     "greedy",
                                                   "lookahead", "lookahead2", "search"};
    return names;
}

std::unique_ptr<Bot> MakeBot(const std::string& name, const SearchOptions& search) {
    if (name == "first") return std::make_unique<FirstBot>();
    if (name == "random") return std::make_unique<RandomBot>();
    if (name == "greedy") return std::make_unique<GreedyBot>();
    if (name == "lookahead") return std::make_unique<LookaheadBot>(1);
    if (name == "lookahead2") return std::make_unique<LookaheadBot>(2);
    if (name == "search") return std::make_unique<SearchBot>(search);
    std::string names;
    // The separator is left out while the text is empty, so the list begins "first, random"
    // without a leading comma.
    for (const std::string& n : BotNames()) names += (names.empty() ? "" : ", ") + n;
    throw std::invalid_argument("unknown bot '" + name + "'; choose one of " + names);
}

}  // namespace sim
