// The two-state buttons: mute switches redrawn by their channel's event, the plain face, the
// games badge, the mail and store links, and the button sound added to any button's action.
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "ui/SingleButton.h"
#include "services/SoundManager.h"
#include "progress/Config.h"
#include "progress/GameConfig.h"
#include "progress/GameData.h"
#include "progress/ProjectConfig.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Clicks buttons in a small world and reads back what each click changed: the face, the stored
// preferences, the opened addresses, the log or the playing audio sources. ButtonScene builds the
// world and collects error lines; the fixtures derived from it add the games badge or the click
// sound. A test sets up a face after AddButton and before the first Step, because the face reads
// its settings when it starts in that frame. The sound events, the configured addresses and the
// preferences behind GameData are static, so they are put back after use.
constexpr float kFrame = 1.0f / 60;
// The tints ShowsOn expects. No test hands them to a face, so they must match the colours the face
// components use by themselves.
constexpr Color kOn{1, 1, 1, 1};
constexpr Color kOff{0.5f, 0.5f, 0.5f, 1};

// A scene with a sound manager on the simulated audio device; buttons are added to it with
// their tinted image and their sprite image, each face telling on from off.
class ButtonScene : public ::testing::Test {
protected:
    // The platform and the preferences stand before the world, which keeps pointers to them:
    // members are destroyed in reverse order, so both outlive it.
    NullPlatform platform;
    PreferenceStore prefs;
    World world{&platform, &prefs};
    SoundManager* sound = nullptr;
    // Two empty sprites are enough, since faces are told apart by which object they show and not
    // by its content.
    std::shared_ptr<Sprite> onSprite = std::make_shared<Sprite>();
    std::shared_ptr<Sprite> offSprite = std::make_shared<Sprite>();
    std::vector<std::string> errors;
    LogSink previousSink;

    ButtonScene() {
        // Takes the place of the previous sink and keeps only error lines, for TearDown to report.
        previousSink = SetLogSink([this](LogLevel level, const std::string& line) {
            if (level == LogLevel::Error) errors.push_back(line);
        });
        World::BuildScope scope(world);
        GameObject& object = world.CreateObject("SoundManager");
        auto& mixer = object.AddComponent<AudioMixer>();
        mixer.AddGroup("Sfx");
        mixer.AddGroup("Music");
        sound = &object.AddComponent<SoundManager>();
        // Each channel has a snapshot at 1 and one at 0 that name its own group only, so muting
        // the music leaves the sounds as they were.
        sound->sfxDefault = mixer.AddSnapshot("SfxDefault", {{"Sfx", 1}});
        sound->sfxMuted = mixer.AddSnapshot("SfxMuted", {{"Sfx", 0}});
        sound->musicDefault = mixer.AddSnapshot("MusicDefault", {{"Music", 1}});
        sound->musicMuted = mixer.AddSnapshot("MusicMuted", {{"Music", 0}});
        sound->musicSource = &world.CreateObject("Music", &object).AddComponent<AudioSource>();
    }

    ~ButtonScene() override {
        // The events outlive the world, so a handler left here would reach into the next test with
        // a button that is gone.
        SoundManager::OnSoundsChange.Clear();
        SoundManager::OnMusicChange.Clear();
        // The installed sink captures this fixture and must not stay behind after it.
        SetLogSink(std::move(previousSink));
    }

    void TearDown() override {
        // An error logged during the test fails it even when every expectation in its body held.
        for (const std::string& line : errors) ADD_FAILURE() << "error logged: " << line;
    }

    // A button object with the face component T; both targets start in a colour and sprite
    // that neither face uses, so a missed redraw shows.
    template <class T>
    T& AddButton(const std::string& name, bool withTargets = true) {
        World::BuildScope scope(world);
        GameObject& object = world.CreateObject(name);
        object.AddComponent<Button>();
        T& face = object.AddComponent<T>();
        // Without targets the face has nothing to redraw, and ShowsOn must not be asked about it.
        if (withTargets) {
            auto& tint = object.AddComponent<Image>();
            tint.SetColor({0, 0, 1, 1});
            auto& icon = world.CreateObject("Icon", &object).AddComponent<Image>();
            icon.SetSprite(std::make_shared<Sprite>());
            face.colorTarget = &tint;
            face.imageTarget = &icon;
            face.onSprite = onSprite;
            face.offSprite = offSprite;
        }
        return face;
    }

    static Button& ButtonOf(const Component& face) {
        return face.gameObject().RequireComponent<Button>();
    }

    // Whether the button shows its on face (and its off face otherwise), checked on both targets.
    ::testing::AssertionResult ShowsOn(const SingleButton& face, bool on) const {
        // Both targets are dereferenced, so the face must come from AddButton with its targets.
        Color color = face.colorTarget->color();
        const auto& sprite = face.imageTarget->sprite();
        // Colour and sprite must agree: a white tint with the off sprite counts as neither face,
        // so a half-done redraw fails whichever face is asked for.
        if (color == (on ? kOn : kOff) && sprite == (on ? onSprite : offSprite))
            return ::testing::AssertionSuccess();
        // The red part alone names the colour: 1 is on, 0.5 is off, and 0 is the blue that
        // AddButton started with.
        return ::testing::AssertionFailure()
               << face.gameObject().Name() << " does not show its " << (on ? "on" : "off")
               << " face (colour " << color.r << ", sprite "
               << (sprite == onSprite    ? "on"
                   : sprite == offSprite ? "off"
                                         : "other")
               << ")";
    }
};

TEST_F(ButtonScene, AClickOnAMuteButtonRedrawsEveryMuteButtonOfItsChannelOnly) {
    auto& music = AddButton<MuteButton>("Music A");
    music.type = AudioType::MUSIC;
    auto& otherMusic = AddButton<MuteButton>("Music B");
    otherMusic.type = AudioType::MUSIC;
    auto& sfx = AddButton<MuteButton>("Sounds");
    sfx.type = AudioType::SOUNDS;
    world.Step(kFrame);
    EXPECT_TRUE(ShowsOn(music, true));
    EXPECT_TRUE(ShowsOn(otherMusic, true));

    // Only Music A is clicked, so Music B can turn off only through the channel's change event.
    ButtonOf(music).Click();
    EXPECT_FALSE(sound->MusicOn());
    EXPECT_TRUE(ShowsOn(music, false));
    EXPECT_TRUE(ShowsOn(otherMusic, false));
    EXPECT_TRUE(ShowsOn(sfx, true));
    EXPECT_TRUE(sound->SfxOn());

    // The other button switches the music back on, which shows that both work on one shared switch
    // and keep no state of their own.
    ButtonOf(otherMusic).Click();
    EXPECT_TRUE(ShowsOn(music, true));
    EXPECT_TRUE(ShowsOn(otherMusic, true));

    ButtonOf(sfx).Click();
    EXPECT_TRUE(ShowsOn(sfx, false));
    EXPECT_TRUE(ShowsOn(music, true));
}

TEST_F(ButtonScene, AMuteButtonShowsTheStoredSwitchWhenItStarts) {
    // Stored before the first frame, so the face has to read the switch at its start instead of
    // assuming it is on.
    prefs.SetInt("SfxOn", 0);
    auto& sfx = AddButton<MuteButton>("Sounds");
    sfx.type = AudioType::SOUNDS;
    world.Step(kFrame);
    EXPECT_TRUE(ShowsOn(sfx, false));
}

TEST_F(ButtonScene, ADestroyedMuteButtonLeavesTheChangeEvent) {
    auto& kept = AddButton<MuteButton>("Kept");
    kept.type = AudioType::MUSIC;
    auto& gone = AddButton<MuteButton>("Gone");
    gone.type = AudioType::MUSIC;
    world.Step(kFrame);
    // One handler for each of the two music buttons; the exact count is what makes the drop to 1
    // below meaningful.
    ASSERT_EQ(SoundManager::OnMusicChange.Count(), 2u);
    world.Destroy(gone.gameObject());
    world.Step(kFrame);
    EXPECT_EQ(SoundManager::OnMusicChange.Count(), 1u);
    // A handler left behind would redraw a destroyed button here.
    ButtonOf(kept).Click();
    EXPECT_TRUE(ShowsOn(kept, false));
}

TEST_F(ButtonScene, APlainButtonAlwaysShowsItsOnFaceAndOneWithoutTargetsJustWorks) {
    auto& plain = AddButton<SingleButton>("Plain");
    auto& bare = AddButton<SingleButton>("Bare", false);
    world.Step(kFrame);
    EXPECT_TRUE(ShowsOn(plain, true));
    ButtonOf(plain).Click();
    ButtonOf(bare).Click();
    // Neither button follows the music, so this change must leave the plain face on. The bare
    // button passes by getting through its click without a crash or an error line.
    sound->SetMusicOn(false);
    EXPECT_TRUE(ShowsOn(plain, true));
}

// --- Games badge ---

class GamesButtonTest : public ButtonScene {
protected:
    // The badge of the button that Games made last.
    GameObject* badge = nullptr;

    // The address is static, so the destructor empties it again for the tests that expect none.
    GamesButtonTest() { Config::websiteLink = "https://vexalon.example/games"; }
    ~GamesButtonTest() override { Config::websiteLink.clear(); }

    GamesButton& Games(int version) {
        auto& games = AddButton<GamesButton>("Games");
        games.gamesUpdateVersion = version;
        // A child of the button, so destroying the button takes its badge along; a second call to
        // Games points the member at the new one.
        badge = &world.CreateObject("Badge", &games.gameObject());
        games.notification = badge;
        return games;
    }
    void SetOnline(bool online) {
        platform.reachability = online ? NetworkReachability::ReachableViaCarrierDataNetwork
                                       : NetworkReachability::NotReachable;
    }
};

// One start of the games button: `version` is the announced page, and an empty `stored` leaves the
// preference key absent, as before any visit.
struct BadgeCase {
    const char* name;
    int version;
    std::optional<int> stored;
    bool online;
    bool shown;
};

// GoogleTest finds this by its name and prints the case name in place of the raw bytes of the
// struct.
void PrintTo(const BadgeCase& c, std::ostream* os) { *os << c.name; }

class GamesBadgeTest : public GamesButtonTest, public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(GamesBadgeTest, TheBadgeShowsANewerPageOnlyWhenOnline) {
    const BadgeCase& c = GetParam();
    // Written before the button exists, so that it is there when the badge is decided at the
    // start.
    if (c.stored) prefs.SetInt(GamesButton::lastGamesUpdateVersionKey, *c.stored);
    SetOnline(c.online);
    Games(c.version);
    world.Step(kFrame);
    EXPECT_EQ(badge->ActiveSelf(), c.shown);
}

// Page 3 counts as new after nothing or 2, but not after 3. Being offline hides even a new page,
// and version -1 shows nothing although no visit is stored.
INSTANTIATE_TEST_SUITE_P(
    GamesButton, GamesBadgeTest,
    ::testing::Values(BadgeCase{"NewPageOnline", 3, std::nullopt, true, true},
                      BadgeCase{"NewPageOffline", 3, std::nullopt, false, false},
                      BadgeCase{"PageAlreadySeen", 3, 3, true, false},
                      BadgeCase{"OlderPageSeen", 3, 2, true, true},
                      BadgeCase{"NothingAnnounced", -1, std::nullopt, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GamesButtonTest, AClickOnlineOpensThePageRecordsTheVersionAndHidesTheBadgeForGood) {
    auto& games = Games(3);
    world.Step(kFrame);
    ASSERT_TRUE(badge->ActiveSelf());
    ButtonOf(games).Click();
    EXPECT_EQ(platform.openedUrls, std::vector<std::string>{"https://vexalon.example/games"});
    // Recording the announced version is what keeps the badge hidden: the second button below
    // compares its 3 with this stored 3.
    EXPECT_EQ(prefs.GetInt(GamesButton::lastGamesUpdateVersionKey, 0), 3);
    EXPECT_FALSE(badge->ActiveSelf());

    // The next start with the same configuration keeps it hidden.
    world.Destroy(games.gameObject());
    world.Step(kFrame);
    Games(3);
    world.Step(kFrame);
    EXPECT_FALSE(badge->ActiveSelf());
}

TEST_F(GamesButtonTest, AClickOfflineOrWithNothingAnnouncedOnlyOpensThePage) {
    struct Case {
        const char* name;
        int version;
        bool online;
    };
    // Each case breaks one of the two conditions for recording a visit, and keeps the other.
    for (const Case& c : {Case{"offline", 3, false}, Case{"nothing announced", -1, true}}) {
        SCOPED_TRACE(c.name);
        SetOnline(c.online);
        auto& games = Games(c.version);
        world.Step(kFrame);
        // The platform collects addresses over the whole test, so the first case's entry has to go
        // before the second is counted.
        platform.openedUrls.clear();
        ButtonOf(games).Click();
        EXPECT_EQ(platform.openedUrls, std::vector<std::string>{"https://vexalon.example/games"});
        // Nothing is recorded, so a page announced while offline still counts as unseen at a later
        // start.
        EXPECT_FALSE(prefs.HasKey(GamesButton::lastGamesUpdateVersionKey));
        world.Destroy(games.gameObject());
        world.Step(kFrame);
    }
}

// --- Links ---

// A link with no address configured once launched the system's opener with an empty or
// recipient-less address: it opens nothing and says so in the log.
TEST_F(ButtonScene, LinksWithNoAddressOpenNothingAndLogALine) {
    std::vector<std::string> logged;
    // Stands in for the fixture's sink and keeps lines of every level. It refers to a local
    // vector, so it has to be taken out again before the test returns.
    engine::LogSink previous = engine::SetLogSink(
        [&logged](engine::LogLevel, const std::string& line) { logged.push_back(line); });
    auto& mail = AddButton<MailButton>("Mail");
    auto& store = AddButton<AppLinkButton>("Store");
    auto& games = AddButton<GamesButton>("Games");
    world.Step(kFrame);
    const std::string website = Config::websiteLink;
    Config::websiteLink.clear();
    ButtonOf(mail).Click();
    ButtonOf(store).Click();
    ButtonOf(games).Click();
    EXPECT_TRUE(platform.openedUrls.empty());
    // The whole list is compared: one line for each click, in click order, and none from the start
    // of the buttons.
    EXPECT_EQ(logged,
              (std::vector<std::string>{"feedback mail: no address is configured; nothing opened",
                                        "store page: no address is configured; nothing opened",
                                        "games page: no address is configured; nothing opened"}));

    Config::websiteLink = website;
    Config::emailAdress = "team@vexalon.example";
    ProjectConfig::googlePlayLink = "https://play.example/vexalon";
    ProjectConfig::appStoreLink = "https://apps.example/vexalon";
    ButtonOf(mail).Click();
    ButtonOf(store).Click();
    // Just two entries, since the earlier clicks opened nothing. Both store addresses are set, and
    // the store button takes the Google Play one here.
    EXPECT_EQ(platform.openedUrls,
              (std::vector<std::string>{"mailto:team@vexalon.example?subject=Vexalon&body=Hello, "
                                        "Orvanta Team! I want to say...",
                                        "https://play.example/vexalon"}));
    // The checks above are all EXPECT, which carry on after a failure, so the statics and the sink
    // are put back either way.
    Config::emailAdress.clear();
    ProjectConfig::googlePlayLink.clear();
    ProjectConfig::appStoreLink.clear();
    engine::SetLogSink(std::move(previous));
}

// --- Button sound ---

// The scene with a game manager whose button sound is a short clip, in a data folder of its own.
class ButtonSfxTest : public ButtonScene {
protected:
    // The process id keeps test programs that run at the same time out of each other's folder.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vexalon-buttons-" + std::to_string(::getpid()));
    std::shared_ptr<AudioClip> click =
        std::make_shared<AudioClip>("click", 1, std::vector<float>(4410, 0.1f));

    ButtonSfxTest() {
        std::filesystem::create_directories(dir);
        GameConfig::SetDataFolder(dir.string());
        GameData::UsePreferences(&prefs);
        prefs.SetInt(GameData::tutorialProgressKey, 1);  // no tutorial board at start-up
    }
    ~ButtonSfxTest() override {
        // GameData must let go of the preferences here, because they are a member of the base
        // fixture and are destroyed soon after this body.
        GameData::UsePreferences(nullptr);
        // With an error code the removal reports a failure instead of throwing, which in a
        // destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // Puts the sound on the button's own object, so that one Click sets off both actions. A null
    // clip is allowed.
    SingleButtonSfx& AddSfx(Component& button, std::shared_ptr<AudioClip> sfx) {
        auto& added = button.gameObject().AddComponent<SingleButtonSfx>();
        added.clip = std::move(sfx);
        return added;
    }
    int ClicksPlaying() const {
        int playing = 0;
        // Counts sources and not clicks: the clip is compared by pointer, and a source that has
        // finished no longer counts.
        for (AudioSource* source : sound->sources)
            playing += source->isPlaying() && source->clip == click;
        return playing;
    }
};

TEST_F(ButtonSfxTest, EveryClickPlaysTheButtonSoundBesidesTheButtonsOwnAction) {
    auto& music = AddButton<MuteButton>("Music");
    music.type = AudioType::MUSIC;
    AddSfx(music, click);
    world.Step(kFrame);

    ButtonOf(music).Click();
    EXPECT_EQ(ClicksPlaying(), 1);
    EXPECT_FALSE(sound->MusicOn());
    ButtonOf(music).Click();
    // No frame passes between the clicks, so the first sound is still playing; a count of 2 shows
    // that the second took another source instead of restarting the first.
    EXPECT_EQ(ClicksPlaying(), 2);
    EXPECT_TRUE(sound->MusicOn());
}

TEST_F(ButtonSfxTest, WithoutAClipTheButtonStillDoesItsOwnAction) {
    auto& music = AddButton<MuteButton>("Music");
    music.type = AudioType::MUSIC;
    AddSfx(music, nullptr);
    world.Step(kFrame);
    ButtonOf(music).Click();
    // The missing clip must not stop the mute action, and TearDown also fails the test if it was
    // logged as an error.
    EXPECT_FALSE(sound->MusicOn());
    EXPECT_EQ(ClicksPlaying(), 0);
}

}  // namespace
