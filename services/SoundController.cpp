// The sound controller: one audio source driven from scene events.
#include "services/SoundController.h"

#include <stdexcept>

#include "engine/GameObject.h"

// Drives the one audio source on the component's object; the other methods all reach it through
// this lookup. The pointer is kept after the first success, while a failed lookup is tried again
// on the next call.
engine::AudioSource& SoundController::audioSource() {
    if (!_audioSource) _audioSource = gameObject().GetComponent<engine::AudioSource>();
    if (!_audioSource) throw std::logic_error(DebugName() + " has no audio source on its object");
    return *_audioSource;
}

void SoundController::Play(const std::shared_ptr<engine::AudioClip>& sound, bool loop,
                           float pitch) {
    engine::AudioSource& source = audioSource();
    source.pitch = pitch;
    source.loop = loop;
    source.clip = sound;
    source.Play();
}

void SoundController::Stop() { audioSource().Stop(); }

// Leaves the source's looping flag and clip as the last Play set them.
void SoundController::PlaySound(const std::shared_ptr<engine::AudioClip>& sound, float pitch) {
    engine::AudioSource& source = audioSource();
    source.pitch = pitch;
    source.PlayOneShot(sound);
}
