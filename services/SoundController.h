// A scene component around the one audio source on its object, for sounds bound to scene events
// rather than played through the sound manager. No game code calls it: it is kept as a part
// designers attach to an object and bind to its events.
#pragma once

#include <memory>

#include "engine/Audio.h"
#include "engine/Component.h"

class SoundController : public engine::Component {
public:
    // The source on this object, looked up on first use; throws std::logic_error without one.
    engine::AudioSource& audioSource();

    // Sets the pitch, the looping flag and the clip, in that order, then starts the source.
    void Play(const std::shared_ptr<engine::AudioClip>& sound, bool loop, float pitch);
    void Stop();
    // Sets the pitch and plays the clip once over whatever the source plays.
    void PlaySound(const std::shared_ptr<engine::AudioClip>& sound, float pitch);

private:
    engine::AudioSource* _audioSource = nullptr;
};
