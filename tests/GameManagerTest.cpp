// The game manager's creation step (the transition table in its order, the refusals) and the
// lose sequence's sounds; and the board's sounds reaching the sound manager.
#include "BoardFixture.h"
#include "TransitionTable.h"
#include "engine/Audio.h"
#include "services/SoundManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Transition = StateMachine<State, Trigger>::Transition;

TEST_F(BoardFixture, TheGameManagerBuildsTheWholeTransitionTableInItsSearchOrder) {
    for (const TransitionRow& row : ExpectedTransitions()) {
        const auto& actual = manager->stateMachine.Configure(row.from).transitions();
        ASSERT_EQ(actual.size(), row.transitions.size()) << ToString(row.from);
        for (std::size_t k = 0; k < actual.size(); ++k) {
            EXPECT_EQ(actual[k].trigger, row.transitions[k].first)
                << ToString(row.from) << " #" << k;
            EXPECT_EQ(actual[k].state, row.transitions[k].second)
                << ToString(row.from) << " #" << k;
        }
    }
}

TEST_F(BoardFixture, ATriggerTheStateHasNoTransitionForIsRefusedByName) {
    ASSERT_EQ(manager->stateMachine.CurrentState(), State::IN_GAME);
    try {
        manager->stateMachine.SetTrigger(Trigger::Resume);
        FAIL() << "Resume was accepted in IN_GAME";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "No Resume trigger!");
    }
    EXPECT_EQ(manager->stateMachine.CurrentState(), State::IN_GAME);
    EXPECT_STREQ(ToString(State::GAME_OVER), "GAME_OVER");
    EXPECT_STREQ(ToString(Trigger::PlayButtonPressed), "PlayButtonPressed");
}

// The board with a sound manager on the simulated audio device.
class BoardWithSound : public BoardFixture {
protected:
    SoundManager* sound = nullptr;
    engine::AudioSource* musicSource = nullptr;
    engine::NullAudioDevice& device = static_cast<engine::NullAudioDevice&>(world.Audio());

    static std::shared_ptr<engine::AudioClip> Clip(const std::string& name, float seconds = 0.2f) {
        auto frames =
            static_cast<std::size_t>(std::lround(seconds * engine::AudioClip::kSampleRate));
        return std::make_shared<engine::AudioClip>(name, 1, std::vector<float>(frames, 0.1f));
    }

    BoardWithSound() {
        {
            engine::World::BuildScope scope(world);
            engine::GameObject& object = world.CreateObject("SoundManager");
            auto& mixer = object.AddComponent<engine::AudioMixer>();
            mixer.AddGroup("Sfx");
            mixer.AddGroup("Music");
            sound = &object.AddComponent<SoundManager>();
            sound->sfxOutput = mixer.FindGroup("Sfx");
            sound->sfxDefault = mixer.AddSnapshot("SfxDefault", {{"Sfx", 1}});
            sound->sfxMuted = mixer.AddSnapshot("SfxMuted", {{"Sfx", 0}});
            sound->musicDefault = mixer.AddSnapshot("MusicDefault", {{"Music", 1}});
            sound->musicMuted = mixer.AddSnapshot("MusicMuted", {{"Music", 0}});
            musicSource = &world.CreateObject("Music", &object).AddComponent<engine::AudioSource>();
            musicSource->loop = true;
            musicSource->outputAudioMixerGroup = mixer.FindGroup("Music");
            sound->musicSource = musicSource;
            sound->music = Clip("music", 5);
        }
        world.Step(kStep);  // the music starts
    }

    bool Sounding(const std::shared_ptr<engine::AudioClip>& clip) const {
        for (engine::VoiceId v : device.PlayingVoices())
            if (device.VoiceClip(v) == clip) return true;
        return false;
    }
};

TEST_F(BoardWithSound, GameOverStopsTheMusicAndPlaysItsOwnSound) {
    manager->gameOver = Clip("game over");
    ASSERT_TRUE(musicSource->isPlaying());
    manager->GameOver();
    EXPECT_FALSE(musicSource->isPlaying());
    EXPECT_TRUE(Sounding(manager->gameOver));
    EXPECT_TRUE(manager->IsInvoking("Lose"));
}

TEST_F(BoardWithSound, ABlockedMovePlaysTheCellsBlockedPathSound) {
    Build(R"(. 1 . .
             5 # 5 5
             . . . .)");
    auto blocked = Clip("blocked");
    At(0, 1)->blockedPathSfx = blocked;
    Move(0, 1, 2, 2);
    EXPECT_TRUE(Sounding(blocked));
}

}  // namespace
