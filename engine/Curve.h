// Keyframe curves that designers draw for tweens: keys of time, value and tangents, cubic
// Hermite between neighbouring keys, held at the end keys outside their range.
#pragma once

#include <vector>

namespace engine {

// Tangents are slopes (value per unit of time); an infinite tangent holds the key's value
// until the next key (a step).
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class AnimationCurve {
public:
    // Keys (0, 0) and (1, 1) with flat tangents: 3t² − 2t³ on 0..1.
    AnimationCurve();
    // Keys may come in any order; two keys at one time, or a time that is not finite, are
    // refused with std::invalid_argument.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line from (time0, value0) to (time1, value1).
    static AnimationCurve Linear(float time0 = 0, float value0 = 0, float time1 = 1,
                                 float value1 = 1);
    // Flat at both ends: the default curve's shape between any two points.
    static AnimationCurve EaseInOut(float time0 = 0, float value0 = 0, float time1 = 1,
                                    float value1 = 1);

    // Inserts in time order and returns the key's index; -1 (nothing added) when a key already
    // sits at that time or the time is not finite.
    int AddKey(Keyframe key);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }

    // 0 for a curve without keys; a NaN time gives NaN.
    float Evaluate(float time) const;

    const std::vector<Keyframe>& keys() const { return keys_; }

private:
    std::vector<Keyframe> keys_;  // rising times, no two equal
};

}  // namespace engine
