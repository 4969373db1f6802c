// Keyframe curve evaluation.
#include "Curve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace engine {

// Evaluates a piecewise cubic through keys_, which stay in strictly rising time. The default curve
// writes its two ordered keys directly, while the other ways of building one go through AddKey,
// which sorts and refuses duplicates. Evaluate relies on that order for its binary search and for
// a segment length that is never zero.
AnimationCurve::AnimationCurve() : keys_{{0, 0, 0, 0}, {1, 1, 0, 0}} {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    for (const Keyframe& key : keys)
        if (AddKey(key) < 0)
            throw std::invalid_argument("AnimationCurve: keys need distinct, finite times");
}

AnimationCurve AnimationCurve::Linear(float time0, float value0, float time1, float value1) {
    float dt = time1 - time0;
    // From (0, 0) to (2, 6) the slope is 3. Equal times get 0 to avoid the division, and the
    // constructor then throws.
    float slope = dt == 0 ? 0 : (value1 - value0) / dt;
    return AnimationCurve({{time0, value0, slope, slope}, {time1, value1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float time0, float value0, float time1, float value1) {
    return AnimationCurve({{time0, value0, 0, 0}, {time1, value1, 0, 0}});
}

int AnimationCurve::AddKey(Keyframe key) {
    if (!std::isfinite(key.time)) return -1;
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (at != keys_.end() && at->time == key.time) return -1;
    auto index = at - keys_.begin();  // before the insert, which may move the keys
    keys_.insert(at, key);
    return static_cast<int>(index);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    // NaN would fail both range tests below and make upper_bound return the end, leaving no next
    // key to read.
    if (std::isnan(time)) return std::numeric_limits<float>::quiet_NaN();
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;

    // front < time < back, so the segment [next - 1, next] exists.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k0 = *(next - 1);
    const Keyframe& k1 = *next;
    // Either infinite tangent makes the segment a step; put into the sum below, it could give NaN
    // or infinity.
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;

    float dt = k1.time - k0.time;
    float s = (time - k0.time) / dt;
    float s2 = s * s;
    float s3 = s2 * s;
    // Hermite weights: at s = 0.5 the values weigh 0.5 each and the tangents 0.125 and -0.125.
    // Multiplying by dt turns slopes per unit of time into slopes over s.
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace engine
