// The scenario runner's interruption storm: random bursts of taps, back presses, app pauses,
// focus losses and moves over whatever screen is up, each followed by checks at rest.
#include "app/ScenarioRunner.h"

#include "app/StateDump.h"
#include "board/GameController.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "engine/sdl/SdlApp.h"
#include "flow/CommandHandler.h"
#include "flow/GameManager.h"
#include "fx/UITweenRectPosition.h"
#include "progress/GameConfig.h"
#include "progress/GameData.h"
#include "rules/Search.h"
#include "services/AdManager.h"
#include "services/AdvertisingSdk.h"
#include "ui/UIController.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace scenario {

namespace {

// Buttons the storm never taps: they end the app or hand something to the system outside it.
const std::set<std::string> kUntapped = {"QuitYes", "MailButton", "GamesButton", "StoreButton",
                                         "ShareButton"};

// The panels and popups that the blocker stands behind.
const std::vector<std::string> kOverBlocker = {
    "pauseMenu", "settingsMenu", "shop", "hammerBonus", "undoBonus", "hintBonus", "continueForAds",
    "quitRequest", "tutorial_menu", "help", "skipTutorialRequest", "openNewField",
    // In the pause menu's place, before a game with moves is restarted or left.
    "restartRequest", "homeRequest"};

// The coins a watched video pays at most (the shop's button).
constexpr int kMostVideoReward = 100;

// What the storm watches while it runs, subscribed for its length.
class Watch {
public:
    Watch(engine::World& world, std::vector<engine::Button*> buttons)
        : buttons_(std::move(buttons)) {
        previousSink_ = engine::SetLogSink([this](engine::LogLevel level, const std::string& line) {
            if (level == engine::LogLevel::Error) errors.push_back(line);
            if (previousSink_) {
                previousSink_(level, line);
            } else {
                const char* prefix = level == engine::LogLevel::Error     ? "error: "
                                     : level == engine::LogLevel::Warning ? "warning: "
                                                                          : "";
                std::fprintf(stderr, "%s%s\n", prefix, line.c_str());
            }
        });
        lastCoins_ = GameData::coins();
        coinsKey_ = GameData::OnCoinsChange.Add([this] { CoinsChanged(); });
        gainKey_ = GameData::OnCoinsUp.Add([this] { owed += GameData::CoinsUp(); });
        scoreKey_ = GameData::onScoresChanged.Add([this] { scoreChanged = true; });
        if (GameManager* manager = GameManager::instance) {
            advertKey_ = manager->OnInterstitialWanted.Add([this, manager] {
                const State now = manager->stateMachine.CurrentState();
                // A lose sequence starts in play alone; one started in the shop put its advert
                // over the game-over screen's buttons.
                if (now != State::IN_GAME && now != State::PAUSED)
                    found.push_back(std::string("a lose sequence began in ") + ToString(now));
            });
            gameOverKey_ = manager->stateMachine.Configure(State::GAME_OVER).onEnter.Add([this] {
                ++gameOvers;
            });
            // The shop opened over the game-over screen: that screen's exit comes just before.
            for (State st : kStates) {
                auto& config = manager->stateMachine.Configure(st);
                if (st == State::GAME_OVER)
                    stateKeys_.push_back(config.onExit.Add([this] { leavingGameOver_ = true; }));
                stateKeys_.push_back(config.onEnter.Add([this, st] {
                    if (st == State::SHOP && leavingGameOver_) ++shopsOverGameOver;
                    leavingGameOver_ = false;
                }));
            }
        }
        if (AdManager* ads = world.FindObjectOfType<AdManager>(); ads && ads->sdk) {
            sdk_ = ads->sdk;
            rewardKey_ = sdk_->onRewardVideoClosed.Add([this](bool granted) {
                if (granted) owed += kMostVideoReward, ++videos;
            });
        }
        for (engine::Button* b : buttons_)
            clickKeys_.push_back(b->onClick.Add([this, b] { ++clicks[b]; }));
    }
    ~Watch() {
        for (std::size_t k = 0; k < buttons_.size(); ++k)
            buttons_[k]->onClick.Remove(clickKeys_[k]);
        if (sdk_) sdk_->onRewardVideoClosed.Remove(rewardKey_);
        if (GameManager* manager = GameManager::instance) {
            manager->OnInterstitialWanted.Remove(advertKey_);
            manager->stateMachine.Configure(State::GAME_OVER).onEnter.Remove(gameOverKey_);
            std::size_t k = 0;
            for (State st : kStates) {
                auto& config = manager->stateMachine.Configure(st);
                if (st == State::GAME_OVER) config.onExit.Remove(stateKeys_.at(k++));
                config.onEnter.Remove(stateKeys_.at(k++));
            }
        }
        GameData::onScoresChanged.Remove(scoreKey_);
        GameData::OnCoinsUp.Remove(gainKey_);
        GameData::OnCoinsChange.Remove(coinsKey_);
        engine::SetLogSink(std::move(previousSink_));
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // Gains announced (a merge's coins, a video watched) and not yet paid out.
    long long owed = 0;
    // Falls (spending) in the current burst.
    std::vector<int> spent;
    bool scoreChanged = false;
    int gameOvers = 0;
    int shopsOverGameOver = 0;
    int videos = 0;
    std::vector<std::string> errors;
    std::vector<std::string> found;
    std::map<const engine::Button*, int> clicks;

private:
    void CoinsChanged() {
        const int now = GameData::coins();
        const int delta = now - lastCoins_;
        lastCoins_ = now;
        if (delta < 0) {
            spent.push_back(-delta);
        } else if (delta > 0) {
            owed -= delta;
            // A merge pays when its action returns, before its coins are announced; it also
            // scores.
            if (owed < 0 && !scoreChanged)
                found.push_back("the coins rose by " + std::to_string(delta) +
                                " with nothing earned");
            owed = std::max(owed, 0LL);
        }
    }

    std::vector<engine::Button*> buttons_;
    std::vector<engine::HandlerKey> clickKeys_;
    engine::LogSink previousSink_;
    int lastCoins_ = 0;
    static constexpr State kStates[] = {State::MAIN_MENU, State::IN_GAME,   State::PLAY,
                                        State::PAUSED,    State::GAME_OVER, State::SHOP,
                                        State::TUTORIAL};
    engine::HandlerKey coinsKey_, gainKey_, scoreKey_, advertKey_, gameOverKey_, rewardKey_;
    std::vector<engine::HandlerKey> stateKeys_;
    bool leavingGameOver_ = false;
    AdvertisingSdk* sdk_ = nullptr;
};

// What can be bought and what it costs, before and after an action.
struct Purse {
    int undoPrice, hammerPrice, undoLevel, hammerLevel, continues;
    // A hammer paid for falls a moment later, and only then counts its level up.
    bool hammerFalling;
    // The hint's count is the model's alone.
    int hintPrice, hintLevel;
    static Purse Now(const CommandHandler* commands) {
        const GameController* board = GameController::instance;
        return {GameData::UndoPrice(),
                GameData::HummerPrice(),
                GameData::UndoBonusLevel(),
                GameData::HummerBonusLevel(),
                GameData::continueCounter(),
                commands && commands->IsInvoking("Hammer"),
                commands ? commands->HintPrice() : 0,
                board && board->game ? board->game->HintLevel() : 0};
    }
    // Whether `paid` is the price of some of what was bought between this and `after` (a
    // continue by video costs nothing).
    bool Explains(int paid, const Purse& after) const {
        if (paid == 0) return true;
        std::vector<int> prices;
        if (after.undoLevel > undoLevel) prices.push_back(undoPrice);
        // Another may be falling already: each paid one falls.
        if (after.hammerLevel > hammerLevel || after.hammerFalling) prices.push_back(hammerPrice);
        if (after.continues > continues) prices.push_back(GameConfig::continueForCoinsPrice);
        if (after.hintLevel > hintLevel) prices.push_back(hintPrice);
        for (unsigned mask = 1; mask < (1u << prices.size()); ++mask) {
            int sum = 0;
            for (std::size_t k = 0; k < prices.size(); ++k)
                if (mask & (1u << k)) sum += prices[k];
            if (sum == paid) return true;
        }
        return false;
    }
};

bool Shown(const engine::World& world, const std::string& name) {
    return FindActiveObject(world, name) != nullptr;
}

// Every button of that name in the tree, shown or not.
void CollectButtons(engine::GameObject& object, const std::string& name,
                    std::vector<engine::Button*>& out) {
    if (object.Name() == name)
        if (auto* button = object.GetComponent<engine::Button>()) out.push_back(button);
    for (std::size_t k = 0; k < object.ChildCount(); ++k)
        CollectButtons(object.Child(k), name, out);
}

}  // namespace

bool ScenarioRunner::ButtonTakesTap(const engine::GameObject& object) const {
    engine::Graphic* hit = World().HitTest(World().CanvasToScreen(CanvasCentre(object)));
    for (engine::GameObject* o = hit ? &hit->gameObject() : nullptr; o; o = o->Parent()) {
        auto* button = o->GetComponent<engine::Button>();
        if (button && button->Enabled()) return o == &object && button->IsInteractable();
    }
    return false;
}

void ScenarioRunner::SettleScreens(float limitSeconds) {
    const UIController* ui = World().FindObjectOfType<UIController>();
    const int limit = FramesFor(limitSeconds);
    for (int k = 0; k < limit && !app_.Ended(); ++k) {
        const bool sliding = ui && ui->tweenPos && ui->tweenPos->isPlaying();
        if (!sliding && !BoardBusy() && !FindActiveObject(World(), "HouseAdCard")) return;
        Advance(1);
    }
}

void ScenarioRunner::Storm(unsigned seed, int steps) {
    if (!GameManager::instance) throw std::runtime_error("the scene has no game manager");
    GameManager& manager = *GameManager::instance;
    std::mt19937 random(seed);
    auto between = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };

    // Every button the state line knows, found once: the scene keeps them for its life.
    std::map<std::string, engine::GameObject*> named;
    std::vector<engine::Button*> buttons;
    std::vector<std::string> order;
    for (const std::string& name : WatchedObjectNames()) {
        for (std::size_t r = 0; r < World().RootCount(); ++r)
            CollectButtons(World().Root(r), name, buttons);
        order.resize(buttons.size(), name);
    }
    Watch watch(World(), buttons);
    const CommandHandler* commands = World().FindObjectOfType<CommandHandler>();
    int taps = 0, backs = 0, pauses = 0, focus = 0, moves = 0, checks = 0;
    const State initial = manager.stateMachine.CurrentState();
    std::set<std::string> states = {ToString(initial)};

    auto fail = [&](int step, const std::string& what) {
        watch.found.push_back("step " + std::to_string(step) + " (" +
                              ToString(manager.stateMachine.CurrentState()) + "): " + what);
    };
    // What a tap at the centre of the first shown button of that name reaches instead.
    auto coveredBy = [&](const std::string& name) -> std::string {
        engine::GameObject* object = FindActiveObject(World(), name);
        if (!object) return "it is not shown";
        engine::Graphic* hit = World().HitTest(World().CanvasToScreen(CanvasCentre(*object)));
        if (!hit) return "the tap reaches nothing";
        const engine::GameObject& o = hit->gameObject();
        return "the tap reaches " + (o.Parent() ? o.Parent()->Name() + "/" : "") + o.Name();
    };
    auto reachable = [&](const std::string& name) {
        for (std::size_t k = 0; k < buttons.size(); ++k)
            if (order[k] == name && buttons[k]->gameObject().ActiveInHierarchy() &&
                ButtonTakesTap(buttons[k]->gameObject()))
                return true;
        return false;
    };

    for (int step = 1; step <= steps && !app_.Ended(); ++step) {
        watch.scoreChanged = false;
        const engine::Button* tapped = nullptr;
        int clicksBefore = 0;

        // A burst: a few actions close together, as a hurried player and a busy phone make them.
        const int actions = between(1, 4);
        for (int a = 0; a < actions && !app_.Ended(); ++a) {
            const Purse before = Purse::Now(commands);
            watch.spent.clear();
            const int roll = between(0, 99);
            const State now = manager.stateMachine.CurrentState();
            if (roll < 45) {
                std::vector<std::size_t> shown;
                for (std::size_t k = 0; k < buttons.size(); ++k)
                    if (!kUntapped.count(order[k]) &&
                        buttons[k]->gameObject().ActiveInHierarchy() &&
                        ButtonTakesTap(buttons[k]->gameObject()))
                        shown.push_back(k);
                if (shown.empty()) continue;
                const std::size_t k =
                    shown[static_cast<std::size_t>(between(0, static_cast<int>(shown.size()) - 1))];
                // Only the first tap of a burst is followed up: later ones may land as it slides.
                if (!tapped) {
                    tapped = buttons[k];
                    clicksBefore = watch.clicks[tapped];
                }
                engine::Log("storm: tap " + order[k]);
                TapCanvas(CanvasCentre(buttons[k]->gameObject()));
                // Dispatched by the next frame: until then the screen is as it was chosen from.
                Advance(1);
                ++taps;
            } else if (roll < 60) {
                engine::Log("storm: back");
                app_.Back();
                ++backs;
            } else if (roll < 70) {
                engine::Log("storm: app pause");
                app_.Pause(true);
                Advance(between(0, 3));
                app_.Pause(false);
                ++pauses;
            } else if (roll < 80) {
                engine::Log("storm: focus lost");
                app_.Focus(false);
                Advance(between(0, 3));
                app_.Focus(true);
                ++focus;
            } else if (now == State::IN_GAME && !BoardBusy() && !Shown(World(), "lockImage") &&
                       GameController::instance) {
                // A few moves at once, so that the board fills and the game-over screen comes.
                const int made = between(1, 12);
                engine::Log("storm: moves");
                for (int m = 0; m < made && manager.stateMachine.CurrentState() == State::IN_GAME;
                     ++m) {
                    std::optional<rules::Move> move =
                        rules::FirstReachableMove(GameController::instance->RulesBoard());
                    if (!move || BoardBusy() || Shown(World(), "lockImage")) break;
                    TapCell(move->from.i, move->from.j);
                    Advance(1);
                    if (SlotTakesTap(move->to.i, move->to.j)) TapSlot(move->to.i, move->to.j);
                    Advance(FramesFor(0.2f));
                    SettleScreens(3);
                    ++moves;
                }
            }
            const int frames = between(0, 12);
            engine::Log("storm: frames " + std::to_string(frames));
            Advance(frames);
            // Falls only by a purchase made in this action (one tap at most), at its price.
            int paid = 0;
            for (int fall : watch.spent) paid += fall;
            if (!before.Explains(paid, Purse::Now(commands)))
                fail(step, "the coins fell by " + std::to_string(paid) + " with nothing bought");
        }
        engine::Log("storm: check " + std::to_string(step));

        // At rest: what the screens show must agree with the state, and answer.
        SettleScreens(8);
        ++checks;
        const State now = manager.stateMachine.CurrentState();
        states.insert(ToString(now));
        for (const std::string& e : watch.errors) fail(step, "a handler failed: " + e);
        watch.errors.clear();
        if (tapped && watch.clicks[tapped] == clicksBefore)
            fail(step, "a tap on the shown " + tapped->gameObject().Name() + " did not reach it");

        const bool locked = Shown(World(), "lockImage");
        bool over = false;
        for (const std::string& name : kOverBlocker) over = over || Shown(World(), name);
        if (locked && !over) fail(step, "the blocker is up with nothing over it");
        auto expect = [&](bool ok, const std::string& what) {
            if (!ok) fail(step, what);
        };
        switch (now) {
            case State::GAME_OVER:
                expect(Shown(World(), "gameOverScreen"), "no game-over screen");
                if (!locked) {
                    expect(reachable("HomeButton"),
                           "Home does not take a tap: " + coveredBy("HomeButton"));
                    expect(reachable("RestartButton"),
                           "Restart does not take a tap: " + coveredBy("RestartButton"));
                }
                break;
            case State::SHOP:
                expect(Shown(World(), "shop"), "no shop");
                expect(reachable("ShopClose"),
                       "the shop's close does not take a tap: " + coveredBy("ShopClose"));
                break;
            case State::PAUSED:
                expect(over, "paused with no panel");
                if (Shown(World(), "pauseMenu"))
                    expect(reachable("ResumeButton"),
                           "Resume does not take a tap: " + coveredBy("ResumeButton"));
                if (Shown(World(), "restartRequest") || Shown(World(), "homeRequest"))
                    expect(reachable("KeepPlaying"),
                           "Stay does not take a tap: " + coveredBy("KeepPlaying"));
                break;
            case State::MAIN_MENU:
                expect(Shown(World(), "mainScreen"), "no main screen");
                if (!locked)
                    expect(reachable("Mode_Hexagon"),
                           "the fields do not take a tap: " + coveredBy("Mode_Hexagon"));
                break;
            case State::IN_GAME:
                expect(Shown(World(), "inGameUI") && !Shown(World(), "mainScreen"),
                       "the game's screens are not up");
                if (!locked && !Shown(World(), "lockedButton") && !Shown(World(), "tutorial_1") &&
                    !manager.IsLosing())
                    expect(reachable("PauseButton"),
                           "Pause does not take a tap: " + coveredBy("PauseButton"));
                break;
            case State::TUTORIAL:
                if (!locked)
                    expect(reachable("SkipTutorial"),
                           "Skip does not take a tap: " + coveredBy("SkipTutorial"));
                break;
            case State::PLAY:
                fail(step, "PLAY seen at rest");
                break;
        }
    }

    nlohmann::ordered_json line = {
        {"storm", seed},
        {"steps", steps},
        {"checks", checks},
        {"taps", taps},
        {"backs", backs},
        {"pauses", pauses},
        {"focusLosses", focus},
        {"moves", moves},
        {"gameOvers", watch.gameOvers},
        {"videos", watch.videos},
        {"shopOverGameOver", watch.shopsOverGameOver},
        {"states", std::vector<std::string>(states.begin(), states.end())},
        {"violations", watch.found}};
    out_ << line.dump() << '\n' << std::flush;
}

}  // namespace scenario
