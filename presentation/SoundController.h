// A scene component around the one audio source on its object, for sounds bound to scene events
// rather than played through the sound manager.
#pragma once

#include <memory>

#include "engine/Audio.h"
#include "engine/Component.h"

class SoundController : public engine::Component {
public:
    // The last created controller, or nullptr.
    static SoundController* Instance() { return _instance; }

    // The source on this object, looked up on first use; throws std::logic_error without one.
    engine::AudioSource& audioSource();

    // Sets the pitch, the looping flag and the clip, in that order, then starts the source.
    void Play(const std::shared_ptr<engine::AudioClip>& sound, bool loop, float pitch);
    void Stop();
    // Sets the pitch and plays the clip once over whatever the source plays.
    void PlaySound(const std::shared_ptr<engine::AudioClip>& sound, float pitch);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline SoundController* _instance = nullptr;
    engine::AudioSource* _audioSource = nullptr;
};
