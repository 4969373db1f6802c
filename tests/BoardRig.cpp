// The test scene of tests/BoardRig.h.
#include "BoardRig.h"

#include "app/Assets.h"
#include "app/BoardTemplates.h"
#include "board/ButtonController.h"
#include "board/GenerateField.h"
#include "board/Pool.h"
#include "fx/CellExplosionAnimation.h"
#include "fx/UITweenPosition.h"
#include "progress/GameConfig.h"
#include "progress/GameData.h"
#include "progress/SaveProgressManager.h"

#include <unistd.h>

#include <cmath>
#include <set>
#include <stdexcept>

namespace rig {

// The name joins the tag, the process id and a counter shared by all tags, so folders of one
// process and of test processes running side by side do not collide: the third folder made by
// process 4021 with tag "rig" ends in "rig-4021-3". A folder of that name can still be left from
// an earlier process with the same id, hence the removal before the creation.
TempFolder::TempFolder(const std::string& tag) {
    static int made = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("vexalon-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

// The overload with an error code reports a failed removal there instead of throwing, since an
// exception leaving a destructor would end the process.
TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// The sink holds `this`, so the capture must stay where it was made, which is why copying is
// deleted. The former sink is kept for the destructor; nested captures therefore have to end in
// the reverse order of their creation.
LogCapture::LogCapture() {
    previous_ = engine::SetLogSink([this](engine::LogLevel level, const std::string& line) {
        lines_.emplace_back(level, line);
    });
}

LogCapture::~LogCapture() { engine::SetLogSink(std::move(previous_)); }

// Without a level any line qualifies. Lines before `from` are skipped: if Mark() gave 5, the
// search starts at the sixth line, and a `from` at or past the end finds nothing.
bool LogCapture::Has(std::string_view part, std::optional<engine::LogLevel> level,
                     std::size_t from) const {
    for (std::size_t k = from; k < lines_.size(); ++k)
        if ((!level || lines_[k].first == *level) &&
            lines_[k].second.find(part) != std::string::npos)
            return true;
    return false;
}

// Compares the whole line, and does not look at its level.
bool LogCapture::HasExactly(std::string_view line, std::size_t from) const {
    for (std::size_t k = from; k < lines_.size(); ++k)
        if (lines_[k].second == line) return true;
    return false;
}

std::vector<std::string> LogCapture::Errors() const {
    std::vector<std::string> out;
    for (const auto& [level, line] : lines_)
        if (level == engine::LogLevel::Error) out.push_back(line);
    return out;
}

// The length is rounded, not cut, because a product such as 0.2f times the rate may come out just
// under a whole number and would lose a frame. Every sample is the same 0.1, so clips made here
// differ by name and length only.
std::shared_ptr<engine::AudioClip> Clip(const std::string& name, float seconds) {
    auto frames = static_cast<std::size_t>(std::lround(seconds * engine::AudioClip::kSampleRate));
    return std::make_shared<engine::AudioClip>(name, 1, std::vector<float>(frames, 0.1f));
}

// A set drops repeats: a pool of a, b, a has three entries but only two objects, so the sizes
// differ. An empty pool passes.
bool EachOnce(const std::deque<engine::GameObject*>& pool) {
    std::set<engine::GameObject*> seen(pool.begin(), pool.end());
    return seen.size() == pool.size();
}

// Slots are read from backField and numbers from cells, in the format of picture::Draw, so the
// drawing of a live board can be compared with that of a rules board. The slot test comes first: a
// cell standing where there is no slot would be drawn as `#`.
std::string PictureOf(const GameController& board) {
    std::string out;
    for (int i = 0; i < board.width; ++i) {
        for (int j = 0; j < board.height; ++j) {
            if (j) out += ' ';
            if (!board.backField.At(i, j))
                out += '#';
            else if (HexagonController* cell = board.cells.At(i, j))
                out += std::to_string(cell->CellValue());
            else
                out += '.';
        }
        out += '\n';
    }
    return out;
}

// Keeps the order of nextCells, so a test can compare it with the list it gave to Build.
std::vector<int> NextValuesOf(const GameController& board) {
    std::vector<int> out;
    for (HexagonController* cell : board.nextCells) out.push_back(cell->CellValue());
    return out;
}

bool TakesTaps(engine::Component& onButton) {
    return onButton.gameObject().RequireComponent<engine::Button>().IsInteractable();
}

// Counts by exact name, so a copy is found only while it bears the name asked for.
int Explosions(const engine::World& world, const std::string& name) {
    int n = 0;
    for (CellExplosionAnimation* e : world.FindObjectsOfType<CellExplosionAnimation>(true))
        if (e->gameObject().Name() == name) ++n;
    return n;
}

// Decode works on the static table, so the running game's table is moved aside and put back after
// the file's records are taken out. The clear is needed because a moved-from map is not guaranteed
// to be empty, and old entries would mix with those from the file.
std::map<std::string, SaveProgress> ReadSavedFile(const std::string& path) {
    auto before = std::move(GameData::gameProperties);
    GameData::gameProperties.clear();
    SaveProgressManager().Decode(path);
    auto read = std::move(GameData::gameProperties);
    GameData::gameProperties = std::move(before);
    return read;
}

namespace {

// The scene's clips, made once per process: a clip does not change once made. The music
// loops, so half a second of it plays for as long as any test runs.
struct SceneClips {
    std::shared_ptr<engine::AudioClip> music = Clip("music", 0.5f);
    std::shared_ptr<engine::AudioClip> gameOver = Clip("game over");
    std::shared_ptr<engine::AudioClip> clearCells = Clip("clear cells");
    std::shared_ptr<engine::AudioClip> undo = Clip("undo");
};

// Made on first use and shared by all rigs of the process, so the same clip pointer is seen in
// each of them; Sounding compares pointers.
const SceneClips& Clips() {
    static const SceneClips clips;
    return clips;
}

// The cell and slot pictures, drawn once per process: no test changes a sprite, and drawing
// them is most of what building a scene costs.
const BoardTemplates::Art& Art() {
    static const BoardTemplates::Art art = BoardTemplates::MakeArt();
    return art;
}

// `own` is filled only when no folder was given. The rig then removes that folder at its end,
// while a folder passed in stays and can serve a second run. `own` must already be constructed
// when this is called.
std::string FolderFor(const BoardRig::Options& options, std::optional<TempFolder>& own) {
    if (!options.dataFolder.empty()) return options.dataFolder;
    own.emplace("rig");
    return own->str();
}

// Runs at both ends of a rig's life, so numbers that a test wrote outside any rig do not reach the
// next one either.
void ResetPlayerNumbers() {
    GameData::gameProperties.clear();
    GameData::statistics.clear();
    GameData::score = GameData::topScore = GameData::maxCellValue = 0;
    GameData::coinsUp = GameData::comboCounter = 0;
}

}  // namespace

// The tutorial progress goes straight into the store before the world exists, so start-up already
// finds it. An empty value writes nothing and leaves what a preference file brought along.
BoardRig::Statics::Statics(const std::string& folder, engine::PreferenceStore& prefs,
                           std::optional<int> tutorialProgress) {
    GameConfig::SetDataFolder(folder);
    GameData::UsePreferences(&prefs);
    if (tutorialProgress) prefs.SetInt(GameData::tutorialProgressKey, *tutorialProgress);
    ResetPlayerNumbers();
}

// The store is a member declared before this object and dies after it, so the game has to let go
// of the pointer here, while it is still valid.
BoardRig::Statics::~Statics() {
    GameData::UsePreferences(nullptr);
    ResetPlayerNumbers();
}

// Members are initialised in the order of their declaration, not of this list, and each step leans
// on earlier ones: the folder on ownFolder_, the preferences on folder and writer, the world on
// platform, preferences and writer. Moving a declaration in the header can break this. Without a
// seed option `seed` is 1, used by UseLayout, while the world's stream is not reseeded here.
BoardRig::BoardRig(Options options)
    : options_(std::move(options)),
      folder(FolderFor(options_, ownFolder_)),
      files(std::make_unique<engine::FileWriter>(options_.writes)),
      prefs(options_.preferenceFile ? engine::PreferenceStore(folder + "/prefs.json", files.get())
                                    : engine::PreferenceStore()),
      statics_(folder, prefs, options_.tutorialProgress),
      world(&platform, &prefs, files.get()),
      seed(options_.seed.value_or(1)) {
    platform.dataPath = folder;
    if (options_.seed) world.Rng().Seed(*options_.seed);
    BuildScene();
    // Added before the first step, so requests raised during start-up are counted too.
    manager->OnInterstitialWanted.Add([this] { ++interstitials; });
    world.Step(options_.step);  // start-up
    if (options_.inGame) {
        manager->stateMachine.SetTrigger(Trigger::Shop);
        manager->stateMachine.SetTrigger(Trigger::InGame);
    }
}

// Members go in reverse order: the world first, while preferences and writer still exist, then the
// statics, the preferences and the writer, and the rig's own folder after them, when none of these
// can write into it any more.
BoardRig::~BoardRig() = default;

// The tutorial progress defaults to empty here, unlike the 1 in Options, so a second run on the
// same folder keeps what the first one stored. Screens and inGame stay off.
BoardRig::Options BoardRig::RunOn(std::string dataFolder, std::optional<int> tutorialProgress,
                                  std::uint64_t seed, engine::FileWriter::Mode writes,
                                  std::optional<std::string> tutorialText) {
    Options o;
    o.seed = seed;
    o.tutorialProgress = tutorialProgress;
    o.dataFolder = std::move(dataFolder);
    o.preferenceFile = true;
    o.writes = writes;
    o.tutorialText = std::move(tutorialText);
    o.sound = true;
    o.commands = true;
    return o;
}

void BoardRig::Frames(int n, float dt) {
    for (int k = 0; k < n; ++k) world.Step(dt);
}

// Ends on the first step at which the world's clock has reached the end, so it can run past it by
// part of a step. It relies on a step that moves the clock forward; with a step of 0 it would not
// end.
void BoardRig::RunFor(float seconds) {
    float end = world.Time() + seconds;
    while (world.Time() < end) world.Step(options_.step);
}

// The condition is asked before the first step, so one that already holds costs no frame, and
// again after the last step before the time is checked, so one met in the final frame still
// counts.
bool BoardRig::RunUntil(const std::function<bool()>& condition, float maxSeconds) {
    float end = world.Time() + maxSeconds;
    while (!condition()) {
        if (world.Time() >= end) return false;
        world.Step(options_.step);
    }
    return true;
}

// The press is only queued, so the step is what lets the game handle it before this returns.
void BoardRig::PressBack() {
    world.QueueBack();
    world.Step(options_.step);
}

// The order matters: the layout must be current before SetUpField makes the slots, and the slots
// must exist before cells are placed on them. A first row `. 1 1 #` gives Place(0, 1, 1) and
// Place(0, 2, 1). MaxCellValue is set after the placing, so it is 2 whatever values the picture
// holds.
void BoardRig::Build(std::string_view picture, std::vector<int> next, int cellsToSpawn) {
    std::vector<std::vector<std::string>> rows = UseLayout(picture, cellsToSpawn);
    GameData::ResetOnStart();
    board->SetUpField();
    for (const picture::Cell& cell : picture::Cells(rows)) Place(cell.i, cell.j, cell.value);
    GameData::SetMaxCellValue(2);
    board->UndoNextField(next);
    world.Step(options_.step);
}

// Seeding on each call makes the same picture and seed play out alike, however many random numbers
// were drawn before. An uneven picture throws in Tokens, before the field is touched.
std::vector<std::vector<std::string>> BoardRig::UseLayout(std::string_view picture,
                                                          int cellsToSpawn) {
    world.Rng().Seed(seed);
    board->gameplayRandom.Seed(seed);
    std::vector<std::vector<std::string>> rows = picture::Tokens(picture);
    // Numbers and free slots both become 1, so the row `. 1 1 #` turns into 1110; the values
    // survive only in the returned rows.
    field.field = picture::Layout(rows);
    field.length = static_cast<float>(rows.size());
    field.nextCellStartPosition = {-30, 0, 0};
    field.cellsToSpawn = cellsToSpawn;
    // The manager keeps this address, so the field is a member of the rig; a local one would be
    // gone after the return. The next UseLayout overwrites it in place.
    manager->currentField = &field;
    manager->countToSpawn = manager->countToClear = cellsToSpawn;
    board->UseField(field, cellsToSpawn);
    return rows;
}

HexagonController& BoardRig::Place(int i, int j, int value) {
    return board->PlaceCell(i, j, value);
}

void BoardRig::SetScore(int score) {
    board->game->SetScore(score);
    GameData::SetScore(score);
}

// Null on a free slot. The indices are not checked here, which is why TapCell tests the bounds
// before it calls this.
HexagonController* BoardRig::At(int i, int j) const { return board->cells.At(i, j); }

// The place must be a slot, as the tile is used without a null check.
float BoardRig::TileAlpha(int i, int j) const {
    return board->backField.At(i, j)
        ->gameObject()
        .GetComponentInChildren<engine::Image>(true)
        ->color()
        .a;
}

// Counts what the grid holds, so a cell already taken out of the grid is not counted even if its
// object is still visible.
int BoardRig::Standing() const {
    int n = 0;
    for (int i = 0; i < board->cells.Width(); ++i)
        for (int j = 0; j < board->cells.Height(); ++j)
            if (board->cells.At(i, j)) ++n;
    return n;
}

// Meant for failure messages: with the seed and the picture, a failing board can be built again.
std::string BoardRig::SeedNote() const {
    return "seed " + std::to_string(seed) + ", board:\n" + Picture();
}

// Clips are matched by pointer, so another clip of the same name does not count. The cast is
// unchecked and holds as long as the world runs on the simulated device.
bool BoardRig::Sounding(const std::shared_ptr<engine::AudioClip>& clip) const {
    auto& device = static_cast<engine::NullAudioDevice&>(world.Audio());
    for (engine::VoiceId v : device.PlayingVoices())
        if (device.VoiceClip(v) == clip) return true;
    return false;
}

// The bounds are tested first, so At is asked only about places on the board. A wrong place in a
// test then fails with its coordinates instead of on a null pointer.
void BoardRig::TapCell(int i, int j) {
    if (!board->cells.InBounds(i, j) || !At(i, j))
        throw std::logic_error("TapCell: no cell at (" + std::to_string(i) + ", " +
                               std::to_string(j) + ")");
    At(i, j)->gameObject().RequireComponent<engine::Button>().Click();
}

// Unlike TapCell this checks nothing: (i, j) must be a slot.
void BoardRig::TapSlot(int i, int j) {
    board->backField.At(i, j)->gameObject().RequireComponent<engine::Button>().Click();
}

// The first tap picks the cell, the second names its goal. No frame is stepped here, so the caller
// runs frames, for instance with Settle, to see the move through.
void BoardRig::Move(int iFrom, int jFrom, int iTo, int jTo) {
    TapCell(iFrom, jFrom);
    TapSlot(iTo, jTo);
}

// Searches in a fixed order, by i then j for the cell and again for the goal, so the same board
// gives the same move. It returns after one move, because the taps may change the very grids being
// searched.
bool BoardRig::MoveSomeCell() {
    for (int i = 0; i < board->width; ++i)
        for (int j = 0; j < board->height; ++j) {
            if (!At(i, j)) continue;
            for (int a = 0; a < board->width; ++a)
                for (int b = 0; b < board->height; ++b) {
                    if (!board->backField.At(a, b) || At(a, b)) continue;
                    // A free slot can still be cut off by other cells; an empty path means just
                    // that, and the search goes on.
                    if (board->FindShortcut(i, j, a, b).empty()) continue;
                    Move(i, j, a, b);
                    return true;
                }
        }
    return false;
}

// The reference points into the list that lives for the whole process, so it stays valid after the
// rig is gone.
const FieldType& BoardRig::FieldOf(Shape shape) const {
    for (const FieldType& f : ShippedFields().fields)
        if (f.shape == shape) return f;
    throw std::invalid_argument("no field of that shape");
}

// The counts are set before SetUpField, so whatever it sets up already finds the counts of the
// chosen field.
void BoardRig::Choose(Shape shape) {
    const FieldType& chosen = FieldOf(shape);
    manager->countToSpawn = manager->countToClear = chosen.cellsToSpawn;
    manager->SetUpField(chosen);
}

// Values run from 1 to 7. One step in i changes the sum by 1, one in j by 3, a diagonal one by 4
// or 2; none is a multiple of 7, so touching places never hold equal values. For example (2, 1)
// gets 6, (3, 1) gets 7 and (2, 2) gets 2.
SaveProgress BoardRig::FullRecord(Shape shape) const {
    Grid<int> layout = GenerateField::Parse(FieldOf(shape).field);
    SaveProgress record;
    for (int i = 0; i < layout.Width(); ++i)
        for (int j = 0; j < layout.Height(); ++j)
            if (layout.At(i, j) != 0) record.cells.emplace_back(i, j, 1 + (i + 3 * j) % 7);
    record.nextCells = {1, 2, 1};
    // The score is kept below the top score, so a test can tell the two apart after loading.
    record.score = 120;
    record.topScore = 300;
    return record;
}

const Field& BoardRig::ShippedFields() {
    static const Field list = BuildFieldList();
    return list;
}

// Returns a copy, because the shipped list is shared by all rigs. Moving the name inside the loop
// is fine, as the loop is left right after it.
FieldType BoardRig::SquareField(int cellsToSpawn, std::string name) {
    for (const FieldType& f : ShippedFields().fields) {
        if (f.shape != Shape::Square) continue;
        FieldType copy = f;
        copy.cellsToSpawn = cellsToSpawn;
        copy.name = std::move(name);
        return copy;
    }
    throw std::logic_error("the shipped field list has no Square field");
}

// Components are added after this returns, so those of an object made inactive are added while it
// is already switched off.
engine::GameObject& BoardRig::Make(const char* name, engine::GameObject* parent, bool active) {
    engine::GameObject& o = world.CreateObject(name, parent);
    o.SetActive(active);
    return o;
}

// The build scope lasts to the end of this function and so covers BuildSound and BuildScreens too.
// The constructor takes its first step only after this returns, so no frame sees a half-wired
// scene.
void BoardRig::BuildScene() {
    const BoardTemplates::Art& art = Art();
    engine::World::BuildScope scope(world);
    engine::GameObject& scene = Make("Scene", nullptr);

    if (options_.sound) BuildSound(scene);

    // The board's canvas, laid out as the app lays it out.
    canvas = &Make("BoardCanvas", &scene).AddComponent<engine::CanvasGroup>();
    // Tiles and cells both hang under this object, while the next cells have a branch of their own
    // on the canvas, so switching this one off leaves the next cells alone.
    fieldHolders = &Make("OnFieldHolders", &canvas->gameObject());
    holder = &Make("holder", fieldHolders);
    engine::GameObject& tiles = Make("fieldHolder", holder);
    cellHolder = &Make("cellHolder", holder);
    nextHolder = &Make("nextFieldHolder", &canvas->gameObject());
    engine::GameObject& poolHolder = Make("poolHolder", &scene);

    manager = &Make("GameManager", &scene).AddComponent<GameManager>();
    manager->OnFieldHolders = fieldHolders;
    // An empty string still counts as given and replaces the shipped board; only an unset option
    // reads the asset.
    manager->tutorial = options_.tutorialText ? *options_.tutorialText
                                              : std::string(AssetText("tutorial.json").value());
    if (options_.sound) manager->gameOver = Clips().gameOver;

    auto& pool = Make("Pool", &scene).AddComponent<Pool>();
    pool.cell = BoardTemplates::Cell(art, BoardTemplates::DefaultPalette());
    pool.ground = BoardTemplates::Ground(art);
    pool.fielHolder = &tiles;
    // Not the board's cellHolder: this one lies outside the canvas, the other inside it.
    pool.cellsHolder = &poolHolder;

    // The screens hold the in-game buttons; the bare board keeps them beside it.
    ScreenParts screens;
    if (options_.screens) {
        screens.root = &Make("Screens", &scene);
        screens.mainScreen = &Make("mainScreen", screens.root);
        screens.buttonsGrid = &Make("buttonsGrid", screens.mainScreen);
        gridSpot = &Make("buttonsGridPositionOnline", screens.root);
        gridSpot->SetLocalPosition({0, -240, 0});
        engine::GameObject& modeObject = Make("modeSquare", screens.buttonsGrid);
        modeButton = &modeObject.AddComponent<engine::Button>();
        auto& squareButton = modeObject.AddComponent<ModeButton>();
        squareButton.thisShape = Shape::Square;
        modes = &Make("ModeController", &scene).AddComponent<ModeController>();
        modes->fields.fields = {SquareField()};
        squareButton.modes = modes;
        screens.inGame = &Make("inGame", screens.root, false);
        screens.inGameUI = &Make("inGameUI", screens.root, false);
        screens.inGameButtons = &Make("inGameButtons", screens.inGameUI);
    } else {
        // Without screens the other parts stay null, so BuildScreens must run only under the same
        // option as the branch above.
        screens.inGameButtons = &Make("inGameButtons", &scene);
    }
    inGameButtons = &screens.inGameButtons->AddComponent<engine::CanvasGroup>();

    board = &Make("GameController", &scene).AddComponent<GameController>();
    board->pool = &pool;
    board->nextFieldHolder = nextHolder;
    board->cellHolder = cellHolder;
    board->inGameButtons = inGameButtons;
    // Each pair holds the address of one of the board's pointers, which the loop fills with an
    // inactive object carrying an image. A further marker needs only a further pair.
    for (auto [marker, name] : {std::pair{&board->blockedCell, "blockedCell"},
                                std::pair{&board->blockedLine, "blockedLine"},
                                std::pair{&board->blockedImage, "blockedImage"},
                                std::pair{&board->tutorialCell, "tutorialCell"},
                                std::pair{&board->lockedImage, "lockedImage"}}) {
        *marker = &Make(name, &scene, false);
        (*marker)->AddComponent<engine::Image>();
    }
    board->explosion = BoardTemplates::Explosion(art);
    board->explosion_simple = BoardTemplates::ExplosionSimple(art);
    board->holder = holder;
    // Both lists have nine entries; a change to the length of one calls for the same change to the
    // other.
    board->values = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    board->probabilities = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    if (options_.sound) {
        board->clearCells = Clips().clearCells;
        board->undoTurn = Clips().undo;
    }

    if (options_.screens) BuildScreens(scene, screens);
    if (options_.commands) handler = &Make("CommandHandler", &scene).AddComponent<CommandHandler>();
}

// The groups come first, because the outputs look them up by name. Each snapshot names one group
// only, so those for effects say nothing about the music level and the other way round.
void BoardRig::BuildSound(engine::GameObject& scene) {
    engine::GameObject& object = Make("SoundManager", &scene);
    auto& mixer = object.AddComponent<engine::AudioMixer>();
    mixer.AddGroup("Sfx");
    mixer.AddGroup("Music");
    sound = &object.AddComponent<SoundManager>();
    sound->sfxOutput = mixer.FindGroup("Sfx");
    sound->sfxDefault = mixer.AddSnapshot("SfxDefault", {{"Sfx", 1}});
    sound->sfxMuted = mixer.AddSnapshot("SfxMuted", {{"Sfx", 0}});
    sound->musicDefault = mixer.AddSnapshot("MusicDefault", {{"Music", 1}});
    sound->musicMuted = mixer.AddSnapshot("MusicMuted", {{"Music", 0}});
    musicSource = &Make("Music", &object).AddComponent<engine::AudioSource>();
    musicSource->loop = true;
    musicSource->outputAudioMixerGroup = mixer.FindGroup("Music");
    sound->musicSource = musicSource;
    sound->music = Clips().music;
}

// Expects every part in `made` to be set. The widget, the panels and the combo banner are made
// before the UI controller, which is then given their addresses.
void BoardRig::BuildScreens(engine::GameObject& scene, const ScreenParts& made) {
    engine::GameObject& screens = *made.root;
    engine::GameObject& inGameUI = *made.inGameUI;
    auto label = [this](const char* name, engine::GameObject* parent) -> engine::Text& {
        return Make(name, parent).AddComponent<engine::Text>();
    };

    // The game-over screen and its widget.
    engine::GameObject& gameOverScreen = Make("gameOverScreen", &screens, false);
    widget = &gameOverScreen.AddComponent<GameOverUI>();
    widget->topText = &Make("topText", &gameOverScreen).AddComponent<engine::Image>();
    // Two separate sprites, so a test can tell by pointer which one the widget shows.
    widget->bestScoreText = bestSprite;
    widget->simpleText = plainSprite;
    widget->crown = &Make("crown", &gameOverScreen, false);
    widget->particles = &Make("particles", &gameOverScreen, false);
    widget->continueForAds = &Make("offer", &gameOverScreen, false);
    widget->adsButton = &Make("offerAds", widget->continueForAds);
    widget->coinsButton = &Make("offerCoins", widget->continueForAds, false);
    widget->movableGroup = &Make("movableGroup", &gameOverScreen, false);
    widget->adsOn = &Make("adsOn", &gameOverScreen);
    // This marker and adsOff stand at different heights, so a position shows which of the two was
    // used.
    widget->adsOn->SetLocalPosition({0, -300, 0});
    widget->adsOff = &Make("adsOff", &gameOverScreen);
    widget->adsOff->SetLocalPosition({0, -100, 0});
    widget->animTime = 0.5f;
    widget->scoreText = &label("scoreText", &gameOverScreen);
    widget->topScoreText = &label("topScoreText", &gameOverScreen);
    widget->coinsText = &label("coinsText", &gameOverScreen);

    engine::GameObject& panels = Make("panels", &screens);
    // Everything made under `panels` moves with this one tween. No beginPlay is set here, unlike
    // on the combo and coin tweens. At the default step its 0.25 seconds take about 15 frames.
    panelTween = &panels.AddComponent<UITweenRectPosition>();
    panelTween->local = false;
    panelTween->from = {0, -1280, 0};
    panelTween->to = {0, 0, 0};
    panelTween->duration = kTweenSeconds;

    engine::GameObject& comboObject = Make("comboText", &inGameUI, false);
    auto& comboTween = comboObject.AddComponent<UITweenRectPosition>();
    // The object starts inactive, so the tween plays when the banner is switched on, not at
    // start-up.
    comboTween.beginPlay = UITweenBase::BeginPlay::ON_ENABLE_FORWARD;
    comboTween.duration = kTweenSeconds;
    comboTween.to = {0, 40, 0};
    combo = &comboObject.AddComponent<ComboText>();
    combo->sprites = comboSprites;
    combo->textImage = &comboObject.AddComponent<engine::Image>();
    combo->tweenPosition = &comboTween;

    ui = &Make("UIController", &scene).AddComponent<UIController>();
    ui->gameCanvas = canvas;
    ui->mainScreen = made.mainScreen;
    ui->buttonsGrid = made.buttonsGrid;
    ui->inGameUI = &inGameUI;
    ui->inGame = made.inGame;
    ui->inGameButtons = made.inGameButtons;
    ui->gameOverScreen = &gameOverScreen;
    ui->pauseMenu = &Make("pauseMenu", &panels, false);
    ui->settingsMenu = &Make("settingsMenu", &panels, false);
    ui->hammerBonus = &Make("hammerBonus", &panels, false);
    ui->undoBonus = &Make("undoBonus", &panels, false);
    ui->tutorial_menu = &Make("tutorial_menu", &panels, false);
    ui->help = &Make("help", &panels, false);
    ui->openNewField = &Make("openNewField", &panels, false);
    ui->shop = &Make("shop", &panels, false);
    // Separate from the widget's own offer above, with its own pair of buttons; here too the ads
    // button starts active and the coins button inactive.
    ui->continueForAds = &Make("continueForAds", &panels, false);
    ui->adsButton = &Make("adsButton", ui->continueForAds);
    ui->coinsButton = &Make("coinsButton", ui->continueForAds, false);
    ui->quitRequest = &Make("quitRequest", &panels, false);
    ui->skipTutorialRequest = &Make("skipTutorialRequest", &panels, false);
    // A child of inGameUI, so Shown is true for it only while inGameUI is active as well.
    ui->bonusTip = &Make("bonusTip", &inGameUI, false);
    ui->lockedButton = &Make("lockedButton", &inGameUI, false);
    ui->comboText = &comboObject;
    ui->blocked = &Make("blocked", &inGameUI, false);
    ui->lockImage = &Make("lockImage", &screens, false);
    ui->tutorial_1 = &Make("tutorial_1", &inGameUI, false);
    ui->tutorial_2 = &Make("tutorial_2", &inGameUI, false);
    ui->lockedInTutorial = {&Make("lockedA", ui->buttonsGrid), &Make("lockedB", ui->buttonsGrid)};
    ui->buttonsGridPositionOnline = gridSpot;
    ui->tweenPos = panelTween;
    // A function instead of an object: each call makes a new notice in the world it is given,
    // whose tween plays once enabled. It captures nothing, so it does not depend on the rig.
    ui->coinsUpText = [](engine::World& w) -> engine::GameObject& {
        engine::GameObject& o = w.CreateObject("coinsUpText");
        auto& tween = o.AddComponent<UITweenPosition>();
        tween.beginPlay = UITweenBase::BeginPlay::ON_ENABLE_FORWARD;
        tween.duration = kTweenSeconds;
        tween.to = {0, 60, 0};
        auto& text = o.AddComponent<CoinText>();
        text.coinsText = &o.AddComponent<engine::Text>();
        text.positionTween = &tween;
        return o;
    };
}

}  // namespace rig
