// The game's sounds, designed here and synthesised when they are first heard: the effects of the
// board and the buttons, and the music loop. Every clip peaks well below full scale.
#pragma once

#include <memory>

#include "engine/Audio.h"
#include "engine/AudioSynth.h"

namespace SoundDesign {

engine::AudioClip Appear();   // a cell spawns on the board
engine::AudioClip Tap();      // a cell is selected
engine::AudioClip Move();     // a cell sets off along its path
engine::AudioClip Blocked();  // no free path to the tapped slot
engine::AudioClip Merge();    // a group flows into the arriving cell
engine::AudioClip Clear();    // the hammer (and the second chance) blows cells away
engine::AudioClip Undo();     // the last move is taken back
engine::AudioClip GameOver();
engine::AudioClip Button();
// A gentle pentatonic loop, stereo, 32 beats at 90 per minute; its end joins its start.
// Streamed: made a piece at a time as it plays.
engine::AudioClip Music();
// The loop behind Music, to be rendered in pieces in order.
std::unique_ptr<engine::AudioSynth::LoopScore> MusicScore();

struct Sounds {
    std::shared_ptr<engine::AudioClip> appear, tap, move, blocked, merge, clear, undo, gameOver,
        button, music;
};
// Every clip, none of them made yet.
Sounds MakeAll();

}  // namespace SoundDesign
