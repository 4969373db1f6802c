// Clips, the mixer and its fades, audio sources, and the simulated device.
#include "Audio.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <stdexcept>

#include "Log.h"
#include "World.h"

namespace engine {

// --- AudioClip ---

// What a clip holds behind its name and shape. `made` is published last (release), so a reader
// that sees a frame made also sees its samples.
struct AudioClip::Store {
    std::mutex mutex;                 // held while frames are made
    std::function<AudioClip()> make;  // a deferred clip until made
    std::unique_ptr<Stream> stream;   // a streamed clip until its last frame is made
    std::vector<Sample> samples;      // a clip made whole
    // A streamed clip's samples, the whole length from the first read on, left unset so that
    // pages are only taken as the stream fills them.
    std::unique_ptr<Sample[]> streamed;
    const Sample* data = nullptr;  // either of them
    std::atomic<std::size_t> made{0};
};

namespace {
// The channel count is tested first because the frame test divides by it. Callers that know only a
// frame count pass 0 samples, which leaves just the channel test; an empty clip is accepted.
void CheckShape(const std::string& name, int channels, std::size_t samples) {
    if (channels != 1 && channels != 2)
        throw std::invalid_argument("audio clip '" + name + "': " + std::to_string(channels) +
                                    " channels");
    if (samples % static_cast<std::size_t>(channels) != 0)
        throw std::invalid_argument("audio clip '" + name + "': samples are not whole frames");
}
}  // namespace

AudioClip::AudioClip(std::string name, int channels, std::size_t frames,
                     std::unique_ptr<Store> store)
    : name_(std::move(name)), channels_(channels), frames_(frames), store_(std::move(store)) {}

std::unique_ptr<AudioClip::Store> AudioClip::MadeStore(std::vector<Sample> samples,
                                                       std::size_t frames) {
    auto st = std::make_unique<Store>();
    st->samples = std::move(samples);
    // Taken after the move, so it points at the buffer the store now owns. That buffer stays put
    // when the unique_ptr to the store changes hands.
    st->data = st->samples.data();
    st->made.store(frames);
    return st;
}

AudioClip::AudioClip(std::string name, int channels, const std::vector<float>& samples)
    : name_(std::move(name)), channels_(channels) {
    CheckShape(name_, channels, samples.size());
    // s - s is 0 for every finite sample and NaN for infinities and NaNs.
    const float* s = samples.data();
    // One bad sample turns the sum into NaN, which stays NaN through later additions and compares
    // unequal to 0, so a single test after the loop covers the whole clip.
    float check = 0;
    for (std::size_t n = 0, count = samples.size(); n < count; ++n) check += s[n] - s[n];
    if (check != 0)
        throw std::invalid_argument("audio clip '" + name_ + "': a sample is not finite");
    std::vector<Sample> pcm(samples.size());
    std::transform(samples.begin(), samples.end(), pcm.begin(), ToSample);
    frames_ = samples.size() / static_cast<std::size_t>(channels);
    store_ = MadeStore(std::move(pcm), frames_);
}

AudioClip AudioClip::FromInt16(std::string name, int channels, std::vector<Sample> samples) {
    CheckShape(name, channels, samples.size());
    // Counted before the return statement, where samples is moved from.
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    return AudioClip(std::move(name), channels, frames, MadeStore(std::move(samples), frames));
}

AudioClip AudioClip::Deferred(std::string name, int channels, std::size_t frames,
                              std::function<AudioClip()> make) {
    CheckShape(name, channels, 0);
    if (!make) throw std::invalid_argument("deferred audio clip '" + name + "' without a maker");
    auto st = std::make_unique<Store>();
    st->make = std::move(make);
    return AudioClip(std::move(name), channels, frames, std::move(st));
}

AudioClip::AudioClip(std::string name, int channels, std::size_t frames,
                     std::unique_ptr<Stream> stream)
    : name_(std::move(name)),
      channels_(channels),
      frames_(frames),
      store_(std::make_unique<Store>()) {
    // Reads name_, not name, which the initialiser list has already moved from.
    CheckShape(name_, channels, 0);
    if (!stream)
        throw std::invalid_argument("streamed audio clip '" + name_ + "' without a stream");
    // A clip of no frames drops its stream at once: MakeThrough returns early for 0 frames and
    // would never reach the line that releases it.
    if (frames > 0) store_->stream = std::move(stream);
}

AudioClip::AudioClip(AudioClip&&) noexcept = default;
AudioClip& AudioClip::operator=(AudioClip&&) noexcept = default;
AudioClip::~AudioClip() = default;

// Ensures that frames [0, frames) exist; the argument is an end position, not an amount to add.
// Finished frames are served without the lock, and the lock makes sure that two threads never make
// the same ones.
void AudioClip::MakeThrough(std::size_t frames) const {
    if (!store_) throw std::logic_error("audio clip '" + name_ + "' was moved away");
    if (frames > frames_)
        throw std::out_of_range("audio clip '" + name_ + "': frame " + std::to_string(frames) +
                                " of " + std::to_string(frames_));
    Store& st = *store_;
    // The acquire pairs with the release stores below: a thread that sees the new count also sees
    // the samples and the data pointer written before it.
    if (st.made.load(std::memory_order_acquire) >= frames) return;
    std::lock_guard lock(st.mutex);
    // Asked again under the lock, since another thread may have made these frames while this one
    // waited. Relaxed is enough here because the mutex already orders the two threads.
    std::size_t made = st.made.load(std::memory_order_relaxed);
    if (made >= frames) return;
    const auto channels = static_cast<std::size_t>(channels_);
    // A deferred clip is made whole, however few frames were asked for. The maker runs with the
    // mutex held, so it must not read this same clip, or it would wait on itself.
    if (st.make) {
        // A maker that throws is tried again on the next read.
        AudioClip clip = st.make();
        if (clip.channels() != channels_ || clip.FrameCount() != frames_)
            throw std::logic_error("audio clip '" + name_ + "' made " +
                                   std::to_string(clip.FrameCount()) + " frames of " +
                                   std::to_string(clip.channels()) + " channels, not " +
                                   std::to_string(frames_) + " of " + std::to_string(channels_));
        const std::span<const Sample> pcm = clip.Pcm();
        st.samples.assign(pcm.begin(), pcm.end());
        st.data = st.samples.data();
        // Frees whatever the maker captured. It is cleared only once the samples are in place, so
        // a failed shape check also leaves it there for another try.
        st.make = nullptr;
        st.made.store(frames_, std::memory_order_release);
        return;
    }
    if (!st.streamed) {
        st.streamed.reset(new Sample[frames_ * channels]);  // left unset on purpose
        st.data = st.streamed.get();
    }
    // Only the gap is rendered, and the target offset counts samples, not frames. With 1000 stereo
    // frames made and 1500 wanted, the stream gets first frame 1000, count 500 and a pointer 2000
    // samples into the buffer.
    st.stream->Render(made, frames - made, st.streamed.get() + made * channels);
    st.made.store(frames, std::memory_order_release);
    if (frames == frames_) st.stream.reset();  // nothing is left to make
}

const AudioClip::Sample* AudioClip::Read(std::size_t firstFrame, std::size_t frameCount) const {
    // Written as a subtraction because firstFrame + frameCount could wrap round to a small number
    // and slip past the range check in MakeThrough.
    if (frameCount > std::numeric_limits<std::size_t>::max() - firstFrame)
        throw std::out_of_range("audio clip '" + name_ + "': read past the end");
    MakeThrough(firstFrame + frameCount);
    return store_->data + firstFrame * static_cast<std::size_t>(channels_);
}

// On a streamed clip this renders all remaining frames in one go on the calling thread, so Peak
// and EncodeWav, which both come through here, cost the full clip.
std::span<const AudioClip::Sample> AudioClip::Pcm() const {
    return {Read(0, frames_), frames_ * static_cast<std::size_t>(channels_)};
}

std::size_t AudioClip::MadeFrames() const {
    // A clip that was moved from has no store and reports 0 here, while reading it throws.
    return store_ ? store_->made.load(std::memory_order_acquire) : 0;
}

float AudioClip::Peak() const {
    int peak = 0;
    // Widened to int first, because 32768, the magnitude of the lowest sample, does not fit in 16
    // bits. That sample gives a peak of exactly 1; the highest, 32767, stays just below.
    for (Sample s : Pcm()) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return static_cast<float>(peak) / 32768.0f;
}

namespace {
// Lowest byte first, as RIFF wants it: 44100 is 0xAC44, so four bytes come out as 44 AC 00 00.
void PutLE(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
}  // namespace

std::string AudioClip::EncodeWav() const {
    const auto pcm = Pcm();
    const auto dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    const auto blockAlign = static_cast<std::uint32_t>(channels() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size leaves out its own eight leading bytes: 44 header bytes plus the data, minus
    // 8.
    PutLE(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);  // integer PCM
    PutLE(out, static_cast<std::uint32_t>(channels()), 2);
    PutLE(out, kSampleRate, 4);
    // Bytes per second: a stereo frame takes 4 bytes, so 44100 * 4 = 176400.
    PutLE(out, kSampleRate * blockAlign, 4);
    PutLE(out, blockAlign, 2);
    PutLE(out, 16, 2);
    out += "data";
    PutLE(out, dataBytes, 4);
    // The cast to unsigned keeps the bit pattern, so -1 is written as FF FF.
    for (Sample s : pcm) PutLE(out, static_cast<std::uint16_t>(s), 2);
    return out;
}

// --- Mixer ---

AudioMixerGroup::AudioMixerGroup(std::string name, float volume)
    : name_(std::move(name)), volume_(std::clamp(volume, 0.0f, 1.0f)) {}

AudioMixerSnapshot::AudioMixerSnapshot(std::string name, std::vector<Target> targets,
                                       AudioMixer& mixer)
    : name_(std::move(name)), targets_(std::move(targets)), mixer_(&mixer) {}

void AudioMixerSnapshot::TransitionTo(float seconds) const {
    // Snapshots are handed out as shared pointers and can outlive their mixer, hence the weak
    // reference and this check.
    AudioMixer* mixer = mixer_.Get();
    if (!mixer) throw std::logic_error("snapshot '" + name_ + "': its mixer is gone");
    mixer->TransitionTo(*this, seconds);
}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(std::string name, float volume) {
    if (name.empty()) throw std::invalid_argument("mixer group without a name");
    if (FindGroup(name)) throw std::invalid_argument("mixer group '" + name + "' exists already");
    groups_.push_back(std::make_shared<AudioMixerGroup>(std::move(name), volume));
    return groups_.back();
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(std::string_view name) const {
    for (auto& g : groups_)
        if (g->name() == name) return g;
    return nullptr;
}

std::shared_ptr<AudioMixerSnapshot> AudioMixer::AddSnapshot(
    std::string name, const std::vector<std::pair<std::string, float>>& targets) {
    if (name.empty()) throw std::invalid_argument("mixer snapshot without a name");
    if (FindSnapshot(name))
        throw std::invalid_argument("mixer snapshot '" + name + "' exists already");
    // Targets are gathered here first, so an unknown group throws before the mixer's own list has
    // changed.
    std::vector<AudioMixerSnapshot::Target> staged;
    for (auto& [groupName, volume] : targets) {
        auto group = FindGroup(groupName);
        if (!group)
            throw std::invalid_argument("mixer snapshot '" + name + "': no group '" + groupName +
                                        "'");
        staged.push_back({std::move(group), std::clamp(volume, 0.0f, 1.0f)});
    }
    // The constructor is private to the mixer, hence no make_shared.
    snapshots_.push_back(std::shared_ptr<AudioMixerSnapshot>(
        new AudioMixerSnapshot(std::move(name), std::move(staged), *this)));
    return snapshots_.back();
}

std::shared_ptr<AudioMixerSnapshot> AudioMixer::FindSnapshot(std::string_view name) const {
    for (auto& s : snapshots_)
        if (s->name() == name) return s;
    return nullptr;
}

void AudioMixer::TransitionTo(const AudioMixerSnapshot& snapshot, float seconds) {
    // The fade fields are advanced by the mixer that owns the groups, so a foreign snapshot would
    // start fades that this mixer never moves.
    if (snapshot.mixer_.Get() != this)
        throw std::invalid_argument("snapshot '" + snapshot.name() + "' belongs to another mixer");
    for (auto& target : snapshot.targets()) {
        AudioMixerGroup& g = *target.group;
        Advance(g);  // a fade interrupted mid-way starts again from where it stands
        if (seconds <= 0) {
            g.volume_ = target.volume;
            // Ends any running fade too; otherwise the next Advance would overwrite the volume
            // just set.
            g.fading_ = false;
            continue;
        }
        // The new fade starts from the gain reached so far. A fade from 0 to 1 over 2 seconds,
        // interrupted after 0.5, goes on from 0.25 without a jump.
        g.fadeFrom_ = g.volume_;
        g.fadeTo_ = target.volume;
        g.fadeStart_ = Time();
        g.fadeSeconds_ = seconds;
        g.fading_ = true;
    }
}

// Works out the gain from the start time rather than adding a step per call, so the frame rate
// does not alter the curve and an extra call within a frame does no harm.
void AudioMixer::Advance(AudioMixerGroup& g) const {
    if (!g.fading_) return;
    // A tenth of a millisecond of slack, so frame times that add up to the fade end it exactly.
    const double elapsed = Time() - g.fadeStart_;
    const double t = elapsed / g.fadeSeconds_;
    if (elapsed >= g.fadeSeconds_ - 1e-4) {
        // The target is assigned, not calculated, so the final gain carries no rounding error.
        g.volume_ = g.fadeTo_;
        g.fading_ = false;
    } else {
        // From 0.2 to 1.0 over 2 seconds, 0.5 seconds in: t is 0.25 and the gain 0.2 + 0.8 * 0.25
        // = 0.4. The lower bound on t holds the gain at its start if the time reads earlier than
        // the fade's start.
        g.volume_ = g.fadeFrom_ + (g.fadeTo_ - g.fadeFrom_) * static_cast<float>(std::max(0.0, t));
    }
}

double AudioMixer::IdleSeconds() const {
    for (const auto& g : groups_)
        if (g->fading_) return 0;
    return std::numeric_limits<double>::infinity();
}

void AudioMixer::Update() {
    for (auto& g : groups_) Advance(*g);
}

// Acts on the whole device, so voices of sources that are not routed to this mixer are held as
// well.
void AudioMixer::OnApplicationPause(bool paused) { world().Audio().PauseAll(paused); }

// --- Devices ---

VoiceId AudioDevice::NextVoiceId() {
    static std::atomic<VoiceId> next{0};
    // Incremented before it is returned, so the first id is 1 and 0 stays free to mean no voice.
    return ++next;
}

NullAudioDevice::NullAudioDevice(Clock clock) : clock_(std::move(clock)) {}

double NullAudioDevice::Now() const {
    if (paused_) return pausedAt_;
    return clock_ ? clock_() : 0.0;
}

// Nothing marks a voice as finished; it is worked out from the clock on each query. A one-second
// clip started at 3 plays up to, but not including, 4.
bool NullAudioDevice::Playing(const Voice& v) const {
    return v.loop || Now() - v.start < static_cast<double>(v.clip->length());
}

// Finished voices stay in the map until the next StartVoice calls this, which is why the queries
// below test Playing and not just presence.
void NullAudioDevice::Prune() {
    std::erase_if(voices_, [this](const auto& entry) { return !Playing(entry.second); });
}

VoiceId NullAudioDevice::StartVoice(std::shared_ptr<const AudioClip> clip, bool loop,
                                    float volume) {
    if (!clip) throw std::invalid_argument("StartVoice without a clip");
    Prune();
    VoiceId id = NextVoiceId();
    voices_.emplace(id, Voice{std::move(clip), loop, std::clamp(volume, 0.0f, 1.0f), Now()});
    ++started_;
    return id;
}

void NullAudioDevice::StopVoice(VoiceId voice) { voices_.erase(voice); }

bool NullAudioDevice::IsVoicePlaying(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it != voices_.end() && Playing(it->second);
}

void NullAudioDevice::SetVoiceVolume(VoiceId voice, float volume) {
    auto it = voices_.find(voice);
    if (it != voices_.end()) it->second.volume = std::clamp(volume, 0.0f, 1.0f);
}

void NullAudioDevice::PauseAll(bool paused) {
    // Without this, a second resume would push every start forward again, by the time since the
    // old pausedAt_.
    if (paused == paused_) return;
    if (paused) {
        // Read before paused_ is set, because Now returns pausedAt_ itself once the device is
        // paused.
        pausedAt_ = Now();
        paused_ = true;
        return;
    }
    // Cleared before Now is read again, so that it gives the running clock and not the held time.
    paused_ = false;
    // The clock ran on while paused; every voice resumes where it was held.
    double held = Now() - pausedAt_;
    // A voice started at 10, paused at 12 and resumed at 20 gets start 18 and so is still 2
    // seconds in. One started during the pause has start 12, moves to 20 and begins on resume.
    for (auto& [id, v] : voices_) v.start += held;
}

std::size_t NullAudioDevice::PlayingCount() const {
    return static_cast<std::size_t>(std::count_if(
        voices_.begin(), voices_.end(), [this](const auto& e) { return Playing(e.second); }));
}

std::vector<VoiceId> NullAudioDevice::PlayingVoices() const {
    std::vector<VoiceId> ids;
    for (auto& [id, v] : voices_)
        if (Playing(v)) ids.push_back(id);
    // The map has no order; since ids rise, sorting lists the voices in the order they were
    // started.
    std::sort(ids.begin(), ids.end());
    return ids;
}

float NullAudioDevice::VoiceVolume(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it != voices_.end() && Playing(it->second) ? it->second.volume : -1.0f;
}

std::shared_ptr<const AudioClip> NullAudioDevice::VoiceClip(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it != voices_.end() && Playing(it->second) ? it->second.clip : nullptr;
}

// --- AudioSource ---

AudioSource::~AudioSource() { StopAll(); }

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { StopAll(); }

double AudioSource::IdleSeconds() const {
    // An exact comparison works because pushedVolume_ holds an earlier result of the same
    // calculation. A source that has not played yet has no device and asks for no frame.
    if (device_ && EffectiveVolume() != pushedVolume_) return 0;
    return std::numeric_limits<double>::infinity();
}

void AudioSource::Update() {
    if (!device_) return;
    // One-shots that have ended are dropped here, before the gain goes out. The main clip's voice_
    // is kept after its end, so isPlaying has to ask the device about it.
    std::erase_if(oneShots_,
                  [this](const OneShot& s) { return !device_->IsVoicePlaying(s.voice); });
    float v = EffectiveVolume();
    if (v == pushedVolume_) return;
    pushedVolume_ = v;
    if (voice_) device_->SetVoiceVolume(voice_, v);
    // pushedVolume_ leaves out the one-shot's own scale, which is applied for each voice here. A
    // gain of 0.5 with scale 3 gives 1.5 and is sent as 1.
    for (auto& s : oneShots_)
        device_->SetVoiceVolume(s.voice, std::clamp(v * s.volumeScale, 0.0f, 1.0f));
}

void AudioSource::OnDestroy() { StopAll(); }

bool AudioSource::CanPlay() const {
    if (Enabled() && gameObject().ActiveInHierarchy()) return true;
    LogWarning("cannot play disabled audio source " + DebugName());
    return false;
}

float AudioSource::EffectiveVolume() const {
    // Only the source's own volume needs clamping; the mixer already keeps group gains within
    // 0..1.
    float group = outputAudioMixerGroup ? outputAudioMixerGroup->volume() : 1.0f;
    return std::clamp(volume, 0.0f, 1.0f) * group;
}

AudioDevice& AudioSource::Device() {
    AudioDevice& device = world().Audio();
    if (device_ != &device) {
        // The world's device was replaced: the old voices belong to the old one.
        StopAll();
        // Set after StopAll, which sends its stops to the device still held in device_. The old
        // device must therefore still exist at the first play after a replacement.
        device_ = &device;
    }
    return device;
}

void AudioSource::Play() {
    if (!CanPlay()) return;
    AudioDevice& device = Device();
    // The id is zeroed as it is handed over, so if there is no clip to start, the source does not
    // keep the id of a stopped voice.
    if (voice_) device.StopVoice(std::exchange(voice_, 0));
    if (!clip) return;
    pushedVolume_ = EffectiveVolume();
    voice_ = device.StartVoice(clip, loop, pushedVolume_);
    startFrame_ = world().FrameCount();
}

void AudioSource::Stop() {
    StopAll();
    startFrame_ = kNoFrame;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!oneShot) throw std::invalid_argument("PlayOneShot on " + DebugName() + " without a clip");
    if (!CanPlay()) return;
    AudioDevice& device = Device();
    // Kept without an upper limit, and only the product is capped, so later gain changes stay in
    // proportion. At scale 2 a gain of 0.25 sounds at 0.5, and a rise to 0.8 is capped at 1.
    float scale = std::max(0.0f, volumeScale);
    pushedVolume_ = EffectiveVolume();
    oneShots_.push_back(
        {device.StartVoice(std::move(oneShot), false, std::min(1.0f, pushedVolume_ * scale)),
         scale});
    startFrame_ = world().FrameCount();
}

bool AudioSource::isPlaying() const {
    bool any = voice_ || !oneShots_.empty();
    if (!any || !device_) return false;
    // Checked before the device is asked, so a very short clip still counts for the frame it
    // started in. Stop clears the ids, so a stopped source has already returned false above.
    if (startFrame_ == world().FrameCount()) return true;
    if (voice_ && device_->IsVoicePlaying(voice_)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(),
                       [this](const OneShot& s) { return device_->IsVoicePlaying(s.voice); });
}

// Runs on disable, on destroy and in the destructor, so it must bear repeating: after the first
// run there are no ids left to send. startFrame_ is left alone; only Stop resets it.
void AudioSource::StopAll() {
    if (device_) {
        if (voice_) device_->StopVoice(voice_);
        for (auto& s : oneShots_) device_->StopVoice(s.voice);
    }
    voice_ = 0;
    oneShots_.clear();
}

}  // namespace engine
