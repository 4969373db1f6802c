// SDL's software rectangle copy, redone over the visible part only. SDL stretches the whole
// destination rectangle into a new surface first (all of it, when it reaches past the target:
// a full-screen background of 1600 x 2800 canvas units is 4.5 million pixels), then blends that
// over the target with SDL_Blit_ARGB8888_ARGB8888_Modulate_Blend. Each destination pixel only
// depends on its own place in the rectangle, so the same integer arithmetic gives the same
// bytes for the pixels that show. On top: clear texels are skipped (blending them changes
// nothing) and source rows of one colour make runs of one colour.
#include "SdlRenderBackendBlit.h"

#include <SDL.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>
#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <vector>

namespace engine::sdl {

namespace {

// SDL's stretch: 16.16 fixed-point positions, interpolation weights of 7 bits.
constexpr int kWeightBits = 7;
constexpr std::uint32_t kWeightOne = 1u << kWeightBits;
constexpr int kMaxStretchSide = 32767;  // keeps SDL's fixed-point sums inside an int

StretchMath DetectStretchMath() {
#if defined(__x86_64__) || defined(__i386__)
    return SDL_HasSSE2() ? StretchMath::Sse2 : StretchMath::Plain;
#else
    return StretchMath::Unknown;  // SDL's NEON stretch (and others) not redone here
#endif
}

// One axis of the stretch (SDL's get_scaler_datas): the first sample position, the step, and
// how many destination pixels fall before the first texel centre or past the second-to-last.
struct Axis {
    int start = 0, step = 0, leftPad = 0, rightPad = 0;
};

Axis ScalerData(int srcN, int dstN) {
    Axis a;
    a.step = static_cast<int>((static_cast<std::uint32_t>(srcN) << 16) /
                              static_cast<std::uint32_t>(dstN));
    int x0 = 1 << 15;  // the first pixel's centre
    const std::int64_t high = static_cast<std::int64_t>(a.step) * (x0 >> 16);
    const std::int64_t low = static_cast<std::int64_t>(a.step) * (x0 & 0xFFFF);
    x0 = static_cast<int>(high + ((low + 0x8000) >> 16));
    a.start = x0 - (1 << 15);
    int fp = a.start;
    for (int i = 0; i < dstN; ++i, fp += a.step) {
        if (fp < 0)
            ++a.leftPad;
        else if (static_cast<int>(static_cast<std::uint32_t>(fp) >> 16) > srcN - 2)
            ++a.rightPad;
    }
    return a;
}

int IndexOf(int fp) { return static_cast<int>(static_cast<std::uint32_t>(fp) >> 16); }
std::uint32_t WeightOf(int fp) {
    return static_cast<std::uint32_t>(fp >> (16 - kWeightBits)) & (kWeightOne - 1);
}

std::uint32_t Load(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

std::uint32_t Channel(std::uint32_t rgba, int shift) { return (rgba >> shift) & 255u; }

// Four texels or pixels at a time where that is plain (SSE2 on x86-64, scalar elsewhere).
using Quad32 = std::uint32_t __attribute__((vector_size(16)));

Quad32 LoadQuad(const void* p) {
    Quad32 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// std::fill of 32-bit values is a loop of single stores; this stores four at once.
void FillPixels(std::uint32_t* px, int count, std::uint32_t value) {
    const Quad32 four = {value, value, value, value};
    int i = 0;
    for (; i + 4 <= count; i += 4) std::memcpy(px + i, &four, sizeof four);
    for (; i < count; ++i) px[i] = value;
}

// The bilinear sample of all four channels at once, each in a lane of its own: 16 bits a lane
// hold the vertical mix (at most 255 * 128), 32 bits the horizontal one.
#if !defined(__SSE2__)
std::uint64_t Spread16(std::uint32_t t) {
    std::uint64_t x = t;
    x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
    return (x | (x << 8)) & 0x00FF00FF00FF00FFull;
}
#endif

std::uint32_t Sample(std::uint32_t t00, std::uint32_t t01, std::uint32_t t10, std::uint32_t t11,
                     std::uint32_t fw, std::uint32_t fh, bool sse) {
#if defined(__SSE2__)
    // The same in 16-bit lanes: the left and the right texel's vertical mixes side by side,
    // then the horizontal mix of each channel as one multiply-add into 32 bits.
    const __m128i zero = _mm_setzero_si128();
    const __m128i top =
        _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(t01), static_cast<int>(t00)), zero);
    const __m128i bottom =
        _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(t11), static_cast<int>(t10)), zero);
    __m128i v =
        _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(static_cast<short>(kWeightOne - fh))),
                      _mm_mullo_epi16(bottom, _mm_set1_epi16(static_cast<short>(fh))));
    if (!sse) v = _mm_srli_epi16(v, kWeightBits);
    const __m128i pairs = _mm_unpacklo_epi16(v, _mm_unpackhi_epi64(v, v));
    const __m128i weights = _mm_set1_epi32(static_cast<int>((fw << 16) | (kWeightOne - fw)));
    const __m128i mixed =
        _mm_srli_epi32(_mm_madd_epi16(pairs, weights), sse ? 2 * kWeightBits : kWeightBits);
    return static_cast<std::uint32_t>(
        _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(mixed, zero), zero)));
#else
    const std::uint64_t up = kWeightOne - fh, left = kWeightOne - fw;
    std::uint64_t l = Spread16(t00) * up + Spread16(t10) * fh;
    std::uint64_t r = Spread16(t01) * up + Spread16(t11) * fh;
    int shift = 2 * kWeightBits;
    if (!sse) {
        l = (l >> kWeightBits) & 0x00FF00FF00FF00FFull;
        r = (r >> kWeightBits) & 0x00FF00FF00FF00FFull;
        shift = kWeightBits;
    }
    // Red and blue, then green and alpha, in 32-bit lanes.
    constexpr std::uint64_t kEven = 0x0000FFFF0000FFFFull;
    const std::uint64_t even = (l & kEven) * left + (r & kEven) * fw;
    const std::uint64_t odd = ((l >> 16) & kEven) * left + ((r >> 16) & kEven) * fw;
    constexpr std::uint64_t kByte = 0x000000FF000000FFull;
    const std::uint64_t out = ((even >> shift) & kByte) | (((odd >> shift) & kByte) << 8);
    return static_cast<std::uint32_t>(out | (out >> 16));
#endif
}

struct Mod {
    std::uint32_t r, g, b, a;
    // The texel's alpha once modulated is 0: blending it leaves the pixel as it is.
    bool Clears(std::uint32_t alpha) const { return alpha * a < 255; }
    // The least alpha that shows (256 when none does).
    std::uint32_t FirstShown() const { return a == 0 ? 256 : (255 + a - 1) / a; }
};

// How many of the `count` RGBA texels from `src` on are too faint to show, counted four at a
// time: text and glow pictures are mostly clear.
int ClearRun(const std::uint8_t* src, int count, std::uint32_t firstShown) {
    int i = 0;
    const Quad32 limit = {firstShown, firstShown, firstShown, firstShown};
    for (; i + 4 <= count; i += 4) {
        const auto shows = (LoadQuad(src + 4 * i) >> 24) >= limit;
        std::uint64_t half[2];
        std::memcpy(half, &shows, sizeof half);
        if (half[0] | half[1]) break;
    }
    for (; i < count && src[4 * i + 3] < firstShown; ++i) {
    }
    return i;
}

// SDL_Blit_ARGB8888_ARGB8888_Modulate_Blend on one pixel; `texel` is RGBA, `dst` ARGB.
std::uint32_t Over(std::uint32_t dst, std::uint32_t texel, const Mod& m) {
    std::uint32_t sR = Channel(texel, 0) * m.r / 255;
    std::uint32_t sG = Channel(texel, 8) * m.g / 255;
    std::uint32_t sB = Channel(texel, 16) * m.b / 255;
    const std::uint32_t sA = Channel(texel, 24) * m.a / 255;
    if (sA == 255) return 0xFF000000u | (sR << 16) | (sG << 8) | sB;  // covers what was there
    sR = sR * sA / 255;
    sG = sG * sA / 255;
    sB = sB * sA / 255;
    const std::uint32_t keep = 255 - sA;
    const std::uint32_t dR = sR + keep * Channel(dst, 16) / 255;
    const std::uint32_t dG = sG + keep * Channel(dst, 8) / 255;
    const std::uint32_t dB = sB + keep * Channel(dst, 0) / 255;
    const std::uint32_t dA = sA + keep * Channel(dst, 24) / 255;
    return (dA << 24) | (dR << 16) | (dG << 8) | dB;
}

// Over on two pixels at once, every channel in a 16-bit lane (products of two bytes fit).
// The same arithmetic without its one branch: multiplying by an alpha of 255 and dividing by
// 255 changes nothing, and a texel that ends up clear leaves the pixel as it was.
using Bytes8 = std::uint8_t __attribute__((vector_size(8)));
using Lanes8 = std::uint16_t __attribute__((vector_size(16)));

Lanes8 Div255(Lanes8 x) { return (x + 1 + (x >> 8)) >> 8; }

class PairOver {
public:
    explicit PairOver(const Mod& m) {
        // Kept in the target's byte order (blue, green, red, alpha).
        for (int i = 0; i < 8; i += 4) {
            mod_[i] = static_cast<std::uint16_t>(m.b),
            mod_[i + 1] = static_cast<std::uint16_t>(m.g);
            mod_[i + 2] = static_cast<std::uint16_t>(m.r);
            mod_[i + 3] = static_cast<std::uint16_t>(m.a);
        }
    }
    // Two RGBA texels from `texels` over the two pixels at `px`.
    void Put(std::uint32_t* px, const void* texels) const {
        Bytes8 raw, under;
        std::memcpy(&raw, texels, sizeof raw);
        std::memcpy(&under, px, sizeof under);
        const Lanes8 full = {255, 255, 255, 255, 255, 255, 255, 255};
        const Lanes8 rgba = __builtin_convertvector(raw, Lanes8);
        Lanes8 s = Div255(__builtin_shufflevector(rgba, rgba, 2, 1, 0, 3, 6, 5, 4, 7) * mod_);
        const Lanes8 alpha = __builtin_shufflevector(s, full, 3, 3, 3, 8, 7, 7, 7, 8);
        const Lanes8 keep = full - __builtin_shufflevector(s, s, 3, 3, 3, 3, 7, 7, 7, 7);
        s = Div255(s * alpha) + Div255(__builtin_convertvector(under, Lanes8) * keep);
        const Bytes8 out = __builtin_convertvector(s, Bytes8);
        std::memcpy(px, &out, sizeof out);
    }

private:
    Lanes8 mod_;
};

// `count` RGBA texels over as many pixels.
void OverRun(std::uint32_t* px, const std::uint8_t* texels, int count, const Mod& m,
             const PairOver& pair) {
    int i = 0;
    for (; i + 2 <= count; i += 2) pair.Put(px + i, texels + 4 * i);
    for (; i < count; ++i) px[i] = Over(px[i], Load(texels + 4 * i), m);
}

// Blends texels over a run of pixels, remembering the last pixel's result: neighbours often
// blend the same texel over the same colour.
class Blender {
public:
    explicit Blender(const Mod& mod) : mod_(mod) {}
    void Put(std::uint32_t* px, std::uint32_t texel) {
        if (mod_.Clears(texel >> 24)) return;
        if (texel != lastTexel_ || *px != lastDst_) {
            lastTexel_ = texel;
            lastDst_ = *px;
            lastOut_ = Over(*px, texel, mod_);
        }
        *px = lastOut_;
    }
    // The same texel over `count` pixels.
    void Fill(std::uint32_t* px, int count, std::uint32_t texel) {
        if (mod_.Clears(texel >> 24)) return;
        if (Channel(texel, 24) * mod_.a / 255 == 255) {
            // Opaque: the result does not depend on what was there.
            if (texel != opaqueTexel_) opaqueTexel_ = texel, opaqueOut_ = Over(0, texel, mod_);
            FillPixels(px, count, opaqueOut_);
            return;
        }
        for (int i = 0; i < count; ++i) Put(px + i, texel);
    }

private:
    Mod mod_;
    std::uint32_t lastTexel_ = 0, lastDst_ = 0, lastOut_ = Over(0, 0, mod_);
    std::uint32_t opaqueTexel_ = 0, opaqueOut_ = Over(0, 0, mod_);
};

// Blends texels of one colour, differing in alpha alone: per alpha, the result over the pixel
// last seen, looked up again while the pixels under the run stay the same.
class AlphaBlender {
public:
    AlphaBlender(std::uint32_t texel, const Mod& mod) : colour_(texel & 0xFFFFFFu), mod_(mod) {}
    // A texel too faint to show gives back the pixel under it: no test needed.
    void Put(std::uint32_t* px, std::uint32_t alpha) {
        if (*px != under_) {
            under_ = *px;
            if (++stamp_ == 0) {
                std::fill(std::begin(made_), std::end(made_), 0);
                stamp_ = 1;
            }
        }
        if (made_[alpha] != stamp_) {
            made_[alpha] = stamp_;
            out_[alpha] = Over(under_, colour_ | (alpha << 24), mod_);
        }
        *px = out_[alpha];
    }
    void Fill(std::uint32_t* px, int count, std::uint32_t alpha) {
        for (int i = 0; i < count; ++i) Put(px + i, alpha);
    }

private:
    std::uint32_t colour_;
    Mod mod_;
    std::uint32_t under_ = 0;
    std::uint32_t stamp_ = 1;
    std::uint32_t made_[256] = {};
    std::uint32_t out_[256] = {};
};

// Whether each source row is one colour across the rectangle, found out when first asked.
class UniformRows {
public:
    explicit UniformRows(const RectBlit& b)
        : blit_(b), known_(static_cast<std::size_t>(b.srcH), -1) {}
    const std::uint8_t* Row(int y) const { return blit_.source->At(blit_.srcX, blit_.srcY + y); }
    bool IsUniform(int y) {
        signed char& k = known_[static_cast<std::size_t>(y)];
        if (k < 0) {
            const std::uint8_t* row = Row(y);
            const std::uint32_t first = Load(row);
            k = 1;
            for (int x = 1; x < blit_.srcW && k; ++x) k = Load(row + 4 * x) == first;
        }
        return k != 0;
    }

private:
    const RectBlit& blit_;
    std::vector<signed char> known_;
};

struct Clip {
    int x0, y0, x1, y1;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

Clip ClipTo(const BlitTarget& t, const RectBlit& b) {
    return {std::max(0, b.dstX), std::max(0, b.dstY), std::min(t.width, b.dstX + b.dstW),
            std::min(t.height, b.dstY + b.dstH)};
}

std::uint32_t* TargetRow(const BlitTarget& t, int y) {
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(t.pixels) +
                                            static_cast<std::ptrdiff_t>(y) * t.pitchBytes);
}

// The parts of a rectangle's rows that nothing drawn later covers opaquely: only they are drawn.
class Uncovered {
public:
    Uncovered(std::span<const PixelRect> covers, const Clip& c) : c_(c) {
        for (const PixelRect& r : covers) {
            const Clip cut{std::max(r.x0, c.x0), std::max(r.y0, c.y0), std::min(r.x1, c.x1),
                           std::min(r.y1, c.y1)};
            if (cut.Empty()) continue;
            if (cut.x0 == c.x0 && cut.y0 == c.y0 && cut.x1 == c.x1 && cut.y1 == c.y1) all_ = true;
            cuts_.push_back(cut);
        }
        std::sort(cuts_.begin(), cuts_.end(),
                  [](const Clip& a, const Clip& b) { return a.x0 < b.x0; });
    }
    bool All() const { return all_; }
    // fn(from, to) for each uncovered run of row y, in columns counted from the clip's left.
    template <class Fn>
    void Row(int y, Fn&& fn) const {
        int x = c_.x0;
        for (const Clip& cut : cuts_) {
            if (y < cut.y0 || y >= cut.y1) continue;
            if (cut.x0 > x) fn(x - c_.x0, cut.x0 - c_.x0);
            x = std::max(x, cut.x1);
        }
        if (x < c_.x1) fn(x - c_.x0, c_.x1 - c_.x0);
    }

private:
    Clip c_;
    std::vector<Clip> cuts_;
    bool all_ = false;
};

[[gnu::flatten]] void BlendUnscaled(const BlitTarget& target, const RectBlit& b, const Clip& c,
                                    const Mod& mod, const Uncovered& open) {
    const std::uint32_t shown = mod.FirstShown();
    if (b.oneColour) {
        AlphaBlender blender(Load(b.source->At(b.srcX, b.srcY)), mod);
        for (int y = c.y0; y < c.y1; ++y) {
            const std::uint8_t* src = b.source->At(b.srcX + c.x0 - b.dstX, b.srcY + y - b.dstY);
            std::uint32_t* px = TargetRow(target, y) + c.x0;
            open.Row(y, [&](int from, int to) {
                for (int x = from; x < to;) {
                    x += ClearRun(src + 4 * x, to - x, shown);
                    for (; x < to && src[4 * x + 3] >= shown; ++x)
                        blender.Put(px + x, src[4 * x + 3]);
                }
            });
        }
        return;
    }
    UniformRows rows(b);
    Blender blender(mod);
    const PairOver pair(mod);
    for (int y = c.y0; y < c.y1; ++y) {
        const int sy = y - b.dstY;
        const std::uint8_t* src = rows.Row(sy) + 4 * (c.x0 - b.dstX);
        std::uint32_t* px = TargetRow(target, y) + c.x0;
        const bool uniform = rows.IsUniform(sy);
        open.Row(y, [&](int from, int to) {
            if (uniform) {
                blender.Fill(px + from, to - from, Load(src));
                return;
            }
            for (int x = from; x < to;) {
                x += ClearRun(src + 4 * x, to - x, shown);
                int end = x;
                while (end < to && src[4 * end + 3] >= shown) ++end;
                OverRun(px + x, src + 4 * x, end - x, mod, pair);
                x = end;
            }
        });
    }
}

// Where destination column i of the stretch samples: its left texel and the right one's weight.
struct Column {
    int texel;
    std::uint32_t weight;
};
Column ColumnAt(const Axis& ax, const RectBlit& b, int i) {
    if (i < ax.leftPad) return {0, 0};
    if (i >= b.dstW - ax.rightPad) return {b.srcW - 2, kWeightOne};
    const int fp = ax.start + i * ax.step;
    return {IndexOf(fp), WeightOf(fp)};
}

// Which texel rows destination row j mixes, and the lower one's weight.
struct RowPair {
    int top, bottom;
    std::uint32_t weight;
};
RowPair RowAt(const Axis& ay, const RectBlit& b, int j) {
    if (j < ay.leftPad) return {0, 0, 0};
    if (j > b.dstH - 1 - ay.rightPad) return {b.srcH - 1, b.srcH - 1, 0};
    const int fp = ay.start + j * ay.step;
    return {IndexOf(fp), IndexOf(fp) + 1, WeightOf(fp)};
}

// The columns that sample the same pair of texel columns, left to right.
struct Span {
    int texel, k0, k1;
};

// The first texel column in [from, end) where either row's alpha reaches `firstShown`
// (`end` when none does), four columns at a time.
int NextShownColumn(const std::uint8_t* row0, const std::uint8_t* row1, int from, int end,
                    std::uint32_t firstShown) {
    const Quad32 limit = {firstShown, firstShown, firstShown, firstShown};
    int x = from;
    for (; x + 4 <= end; x += 4) {
        const auto shows =
            ((LoadQuad(row0 + 4 * x) >> 24) >= limit) | ((LoadQuad(row1 + 4 * x) >> 24) >= limit);
        std::uint64_t half[2];
        std::memcpy(half, &shows, sizeof half);
        if (half[0] | half[1]) break;
    }
    for (; x < end; ++x)
        if (row0[4 * x + 3] >= firstShown || row1[4 * x + 3] >= firstShown) return x;
    return end;
}

// Walks a row's spans whose four texels may show, jumping over the runs that cannot: the
// sample's alpha is at most the largest of its texels'.
class ShownSpans {
public:
    ShownSpans(const std::vector<Span>& spans, std::uint32_t firstShown)
        : spans_(spans), firstShown_(firstShown) {
        first_ = spans.front().texel;
        end_ = spans.back().texel + 2;
        at_.resize(static_cast<std::size_t>(end_ - first_ + 1));
        std::size_t i = 0;
        for (int x = first_; x <= end_; ++x) {
            while (i < spans.size() && spans[i].texel < x) ++i;
            at_[static_cast<std::size_t>(x - first_)] = i;
        }
        for (std::size_t k = 0; k < spans.size(); ++k)
            spanOf_.insert(spanOf_.end(), static_cast<std::size_t>(spans[k].k1 - spans[k].k0), k);
    }
    // fn(span) for each span that may show, left to right, cut to the columns [from, to).
    template <class Fn>
    void Walk(const std::uint8_t* row0, const std::uint8_t* row1, int from, int to, Fn&& fn) const {
        auto shown = [&](int x) {
            return row0[4 * x + 3] >= firstShown_ || row1[4 * x + 3] >= firstShown_;
        };
        std::size_t i = spanOf_[static_cast<std::size_t>(from)];
        while (i < spans_.size()) {
            const Span& s = spans_[i];
            if (s.k0 >= to) return;
            if (shown(s.texel) || shown(s.texel + 1)) {
                fn(Span{s.texel, std::max(s.k0, from), std::min(s.k1, to)});
                ++i;
                continue;
            }
            const int column = NextShownColumn(row0, row1, s.texel + 2, end_, firstShown_);
            if (column == end_) return;
            // The pair that ends at that column is the first that may show.
            i = at_[static_cast<std::size_t>(column - 1 - first_)];
        }
    }

private:
    const std::vector<Span>& spans_;
    std::uint32_t firstShown_;
    int first_ = 0, end_ = 0;
    std::vector<std::size_t> at_;      // the first span at or after each texel column
    std::vector<std::size_t> spanOf_;  // the span of each column
};

[[gnu::flatten]] void BlendStretched(const BlitTarget& target, const RectBlit& b, const Clip& c,
                                     const Mod& mod, bool sse, const Uncovered& open) {
    const Axis ax = ScalerData(b.srcW, b.dstW), ay = ScalerData(b.srcH, b.dstH);
    // Where each visible column samples: its left texel and the weight of the right one.
    const int columns = c.x1 - c.x0;
    std::vector<int> texelX(static_cast<std::size_t>(columns));
    std::vector<std::uint32_t> weightX(static_cast<std::size_t>(columns));
    std::vector<Span> spans;
    for (int x = c.x0; x < c.x1; ++x) {
        const auto k = static_cast<std::size_t>(x - c.x0);
        const Column at = ColumnAt(ax, b, x - b.dstX);
        texelX[k] = at.texel, weightX[k] = at.weight;
        if (spans.empty() || spans.back().texel != texelX[k])
            spans.push_back({texelX[k], static_cast<int>(k), static_cast<int>(k)});
        ++spans.back().k1;
    }
    const int shift = sse ? 2 * kWeightBits : kWeightBits;
    std::optional<AlphaBlender> alphaBlender;
    if (b.oneColour) alphaBlender.emplace(Load(b.source->At(b.srcX, b.srcY)), mod);
    const ShownSpans walker(spans, mod.FirstShown());
    UniformRows rows(b);
    Blender blender(mod);
    const PairOver pair(mod);
    std::vector<std::uint32_t> samples(b.oneColour ? 0 : static_cast<std::size_t>(columns));
    for (int y = c.y0; y < c.y1; ++y) {
        const RowPair mixed = RowAt(ay, b, y - b.dstY);
        const int top = mixed.top, bottom = mixed.bottom;
        const std::uint32_t fh = mixed.weight;
        const std::uint8_t* row0 = rows.Row(top);
        const std::uint8_t* row1 = rows.Row(bottom);
        std::uint32_t* px = TargetRow(target, y) + c.x0;
        if (alphaBlender) {
            const std::uint32_t up = kWeightOne - fh;
            const int drop = sse ? 0 : kWeightBits;
            auto mix = [&](int x) { return (row0[4 * x + 3] * up + row1[4 * x + 3] * fh) >> drop; };
            open.Row(y, [&](int from, int to) {
                walker.Walk(row0, row1, from, to, [&](const Span& s) {
                    const std::uint32_t m0 = mix(s.texel), m1 = mix(s.texel + 1);
                    if (m0 == m1) {
                        alphaBlender->Fill(px + s.k0, s.k1 - s.k0, (m0 * kWeightOne) >> shift);
                        return;
                    }
                    for (int k = s.k0; k < s.k1; ++k) {
                        const std::uint32_t fw = weightX[static_cast<std::size_t>(k)];
                        alphaBlender->Put(px + k, (m0 * (kWeightOne - fw) + m1 * fw) >> shift);
                    }
                });
            });
            continue;
        }
        if (rows.IsUniform(top) && rows.IsUniform(bottom)) {
            const std::uint32_t t0 = Load(row0 + 4 * texelX.front());
            const std::uint32_t t1 = Load(row1 + 4 * texelX.front());
            const std::uint32_t texel = t0 == t1 ? t0 : Sample(t0, t0, t1, t1, 0, fh, sse);
            open.Row(y, [&](int from, int to) { blender.Fill(px + from, to - from, texel); });
            continue;
        }
        // The row's samples, blended a run of neighbouring spans that may show at a time.
        int run = 0, end = 0;
        auto flush = [&] {
            OverRun(px + run, reinterpret_cast<const std::uint8_t*>(samples.data() + run),
                    end - run, mod, pair);
        };
        open.Row(y, [&](int from, int to) {
            walker.Walk(row0, row1, from, to, [&](const Span& s) {
                if (s.k0 != end) {
                    flush();
                    run = s.k0;
                }
                end = s.k1;
                const std::uint8_t* p0 = row0 + 4 * s.texel;
                const std::uint8_t* p1 = row1 + 4 * s.texel;
                const std::uint32_t t00 = Load(p0), t01 = Load(p0 + 4), t10 = Load(p1),
                                    t11 = Load(p1 + 4);
                std::uint32_t* out = samples.data();
                // Columns alike: the sample does not depend on the weight across.
                if (t00 == t01 && t10 == t11) {
                    std::fill(out + s.k0, out + s.k1,
                              t00 == t10 ? t00 : Sample(t00, t01, t10, t11, 0, fh, sse));
                    return;
                }
                for (int k = s.k0; k < s.k1; ++k)
                    out[k] =
                        Sample(t00, t01, t10, t11, weightX[static_cast<std::size_t>(k)], fh, sse);
            });
        });
        flush();
    }
}

// The whole rectangle stretched as SDL stretches it, without blending.
PixelBuffer StretchInto(const RectBlit& b, bool sse) {
    const Axis ax = ScalerData(b.srcW, b.dstW), ay = ScalerData(b.srcH, b.dstH);
    std::vector<Column> columns(static_cast<std::size_t>(b.dstW));
    for (int i = 0; i < b.dstW; ++i) columns[static_cast<std::size_t>(i)] = ColumnAt(ax, b, i);
    PixelBuffer out(b.dstW, b.dstH);
    for (int j = 0; j < b.dstH; ++j) {
        const RowPair rows = RowAt(ay, b, j);
        const std::uint8_t* row0 = b.source->At(b.srcX, b.srcY + rows.top);
        const std::uint8_t* row1 = b.source->At(b.srcX, b.srcY + rows.bottom);
        std::uint8_t* to = out.At(0, j);
        for (const Column& at : columns) {
            const std::uint32_t t00 = Load(row0 + 4 * at.texel),
                                t01 = Load(row0 + 4 * at.texel + 4);
            const std::uint32_t t10 = Load(row1 + 4 * at.texel),
                                t11 = Load(row1 + 4 * at.texel + 4);
            const std::uint32_t v = t00 == t01 && t00 == t10 && t00 == t11
                                        ? t00
                                        : Sample(t00, t01, t10, t11, at.weight, rows.weight, sse);
            std::memcpy(to, &v, 4);
            to += 4;
        }
    }
    return out;
}

// The kept stretch of the blit's rectangle, made when it is seen the second time; null the
// first time, and for pictures too big to keep.
const PixelBuffer* Stretched(StretchCache& cache, const RectBlit& b, bool sse) {
    constexpr int kMostKeptPixels = 1 << 15, kMostKept = 8;
    if (cache.source != b.source || b.oneColour || b.dstW * b.dstH > kMostKeptPixels)
        return nullptr;
    for (StretchCache::Entry& e : cache.entries) {
        if (e.srcX != b.srcX || e.srcY != b.srcY || e.srcW != b.srcW || e.srcH != b.srcH ||
            e.dstW != b.dstW || e.dstH != b.dstH)
            continue;
        if (e.picture.rgba.empty()) e.picture = StretchInto(b, sse);
        return &e.picture;
    }
    if (cache.entries.size() < kMostKept)
        cache.entries.push_back({b.srcX, b.srcY, b.srcW, b.srcH, b.dstW, b.dstH, {}});
    return nullptr;
}

}  // namespace

StretchMath SdlStretchMath() {
    static const StretchMath math = DetectStretchMath();
    return math;
}

bool CanBlendRect(const RectBlit& b, StretchMath math) {
    if (!b.source || b.srcW <= 0 || b.srcH <= 0 || b.dstW <= 0 || b.dstH <= 0) return false;
    if (b.srcX < 0 || b.srcY < 0 || b.srcX + b.srcW > b.source->width ||
        b.srcY + b.srcH > b.source->height)
        return false;
    if (b.source->rgba.size() != static_cast<std::size_t>(b.source->width) * b.source->height * 4)
        return false;
    if ((b.r & b.g & b.b) == 255 && b.a == 255) return false;  // SDL blits plain white otherwise
    const bool scaled = b.srcW != b.dstW || b.srcH != b.dstH;
    if (!scaled) return true;
    return math != StretchMath::Unknown && b.srcW >= 2 && b.srcH >= 2 &&
           b.srcW <= kMaxStretchSide && b.srcH <= kMaxStretchSide &&
           b.dstW <= std::numeric_limits<std::uint16_t>::max() &&
           b.dstH <= std::numeric_limits<std::uint16_t>::max();
}

void BlendRect(const BlitTarget& target, const RectBlit& b, StretchMath math,
               std::span<const PixelRect> covers, StretchCache* cache) {
    const Clip c = ClipTo(target, b);
    if (c.Empty()) return;
    const Uncovered open(covers, c);
    if (open.All()) return;
    const Mod mod{b.r, b.g, b.b, b.a};
    const bool sse = math == StretchMath::Sse2;
    if (b.srcW == b.dstW && b.srcH == b.dstH) {
        BlendUnscaled(target, b, c, mod, open);
        return;
    }
    if (const PixelBuffer* picture = cache ? Stretched(*cache, b, sse) : nullptr) {
        RectBlit copy = b;
        copy.source = picture;
        copy.srcX = copy.srcY = 0;
        copy.srcW = b.dstW, copy.srcH = b.dstH;
        BlendUnscaled(target, copy, c, mod, open);
        return;
    }
    BlendStretched(target, b, c, mod, sse, open);
}

}  // namespace engine::sdl
