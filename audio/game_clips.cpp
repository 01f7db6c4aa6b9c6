#include "audio/game_clips.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace Ferrowind::Glimra {

namespace {

constexpr float kRate = static_cast<float>(engine::AudioClip::kSampleRate);
constexpr float kTwoPi = 6.28318530718f;

float Midi(float note) {
    return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

/// A float mix buffer; notes past the end wrap round when it is a loop.
struct Mix {
    std::vector<float> s;
    bool loop = false;
    explicit Mix(float seconds, bool isLoop = false)
        : s(static_cast<std::size_t>(seconds * kRate), 0.0f), loop(isLoop) {}
    void Add(std::size_t i, float v) {
        if (i < s.size()) {
            s[i] += v;
        } else if (loop) {
            s[i % s.size()] += v;
        }
    }
};

/// One voice: a few harmonic partials, a pitch glide, a short attack and an exponential
/// decay. Everything the effects are made of.
struct Voice {
    float start = 0.0f;   // seconds
    float length = 0.2f;  // seconds sounded (the tail fades to silence by then)
    float freq = 440.0f;
    float glideTo = 0.0f;  // end frequency (0: none)
    float glideTime = 0.05f;
    float amp = 0.3f;
    float attack = 0.003f;
    float decay = 0.1f;     // time constant of the fall, seconds
    float partial2 = 0.0f;  // level of the octave
    float partial3 = 0.0f;  // level of the twelfth
    float ratio3 = 3.0f;
};

/// A sine from a table, with the phase as a 32-bit fraction of a turn that wraps by itself:
/// synthesis at start-up must stay quick (tens of millions of samples).
class SineTable {
  public:
    SineTable() {
        for (int i = 0; i <= kSize; ++i)
            table_[i] = std::sin(kTwoPi * static_cast<float>(i) / kSize);
    }
    float operator()(std::uint32_t phase) const {
        const std::uint32_t i = phase >> (32 - kBits);
        const float f =
            static_cast<float>(phase & kFracMask) * (1.0f / static_cast<float>(kFracMask + 1));
        return table_[i] + f * (table_[i + 1] - table_[i]);
    }
    /// The phase step of a frequency.
    static std::uint32_t Step(float hz) {
        return static_cast<std::uint32_t>(static_cast<double>(hz) / kRate * 4294967296.0);
    }
    /// A phase a fraction of a turn in.
    static std::uint32_t Turns(float t) {
        return static_cast<std::uint32_t>(static_cast<double>(t) * 4294967296.0);
    }

  private:
    static constexpr int kBits = 12;
    static constexpr int kSize = 1 << kBits;
    static constexpr std::uint32_t kFracMask = (1u << (32 - kBits)) - 1;
    float table_[kSize + 1];
};
const SineTable& Sin() {
    static const SineTable table;
    return table;
}

void Render(Mix& m, const Voice& v) {
    const SineTable& sine = Sin();
    const std::size_t first = static_cast<std::size_t>(v.start * kRate);
    const std::size_t count = static_cast<std::size_t>(v.length * kRate);
    const std::size_t attack = std::max<std::size_t>(1, static_cast<std::size_t>(v.attack * kRate));
    const std::size_t fade = std::max<std::size_t>(
        1, static_cast<std::size_t>(std::min(0.02f, v.length * 0.25f) * kRate));
    const std::size_t glide = static_cast<std::size_t>(v.glideTime * kRate);
    // Glides are even in pitch: the frequency is multiplied by the same step each sample.
    const float glideStep = v.glideTo > 0.0f && glide > 0
                                ? std::pow(v.glideTo / v.freq, 1.0f / static_cast<float>(glide))
                                : 1.0f;
    const float decayStep = std::exp(-1.0f / (v.decay * kRate));
    float f = v.freq;
    std::uint32_t p1 = 0;
    std::uint32_t p3 = 0;
    float env = 1.0f;
    for (std::size_t n = 0; n < count; ++n) {
        p1 += SineTable::Step(f);
        p3 += SineTable::Step(f * v.ratio3);
        if (n < glide) f *= glideStep;
        float e = env;
        if (n < attack) e *= static_cast<float>(n) / static_cast<float>(attack);
        if (count - n < fade) e *= static_cast<float>(count - n) / static_cast<float>(fade);
        env *= decayStep;
        // Doubling the phase wraps exactly: the octave needs no accumulator of its own.
        const float wave = sine(p1) + v.partial2 * sine(p1 * 2u) + v.partial3 * sine(p3);
        m.Add(first + n, v.amp * e * wave);
    }
}

/// A sustained, slightly detuned pad note with slow swells (for the music).
void RenderPad(Mix& m, float start, float hold, float release, float freq, float amp) {
    const SineTable& sine = Sin();
    const std::size_t first = static_cast<std::size_t>(start * kRate);
    const std::size_t count = static_cast<std::size_t>((hold + release) * kRate);
    const std::size_t attack = static_cast<std::size_t>(1.2f * kRate);
    const std::size_t holdEnd = static_cast<std::size_t>(hold * kRate);
    const float releaseLen = static_cast<float>(count - holdEnd);
    const std::uint32_t s1 = SineTable::Step(freq * 1.0015f);
    const std::uint32_t s2 = SineTable::Step(freq * 0.9985f);
    std::uint32_t p1 = 0;
    std::uint32_t p2 = 0;
    for (std::size_t n = 0; n < count; ++n) {
        p1 += s1;
        p2 += s2;
        // Raised-cosine swells in and out, read from the same table.
        float env = 1.0f;
        if (n < attack) {
            env = 0.5f - 0.5f * sine(SineTable::Turns(0.25f + 0.5f * static_cast<float>(n) /
                                                                  static_cast<float>(attack)));
        }
        if (n > holdEnd) {
            env *= 0.5f + 0.5f * sine(SineTable::Turns(
                                     0.25f + 0.5f * static_cast<float>(n - holdEnd) / releaseLen));
        }
        m.Add(first + n, amp * env * (sine(p1) + sine(p2) + 0.45f * sine(p1 * 2u)));
    }
}

/// Soft warmth: a one-pole low-pass (run twice over a loop so its start matches its end).
void LowPass(Mix& m, float cutoff) {
    const float a = 1.0f - std::exp(-kTwoPi * cutoff / kRate);
    float y = 0.0f;
    const int passes = m.loop ? 2 : 1;
    for (int p = 0; p < passes; ++p) {
        for (float& x : m.s) {
            y += a * (x - y);
            if (p == passes - 1) x = y;
        }
    }
}

std::vector<std::int16_t> Finish(Mix& m, float peak) {
    float most = 0.0f;
    for (float x : m.s) most = std::max(most, std::fabs(x));
    const float gain = most > 0.0f ? peak / most : 0.0f;
    std::vector<std::int16_t> out(m.s.size());
    for (std::size_t i = 0; i < m.s.size(); ++i) {
        out[i] = static_cast<std::int16_t>(
            std::lround(std::clamp(m.s[i] * gain, -1.0f, 1.0f) * 32767.0f));
    }
    return out;
}

// A rounded pop: a sine that drops a fifth in a few milliseconds.
std::vector<std::int16_t> Button() {
    Mix m(0.12f);
    Render(m, Voice{0.0f, 0.12f, Midi(81), Midi(74), 0.03f, 0.5f, 0.002f, 0.035f, 0.25f, 0.0f});
    Render(m, Voice{0.0f, 0.05f, Midi(93), 0.0f, 0.0f, 0.12f, 0.001f, 0.01f, 0.0f, 0.0f});
    return Finish(m, 0.55f);
}

// A soft wooden tock, short enough for dozens a second.
std::vector<std::int16_t> HitBrick() {
    Mix m(0.09f);
    Render(m, Voice{0.0f, 0.09f, Midi(72), Midi(69), 0.02f, 0.5f, 0.0015f, 0.022f, 0.0f, 0.35f,
                    2.76f});
    return Finish(m, 0.40f);
}

// Two quick rising notes: something good was picked up.
std::vector<std::int16_t> HitPickable() {
    Mix m(0.22f);
    Render(m, Voice{0.0f, 0.12f, Midi(84), 0.0f, 0.0f, 0.4f, 0.002f, 0.05f, 0.2f, 0.0f});
    Render(m, Voice{0.06f, 0.16f, Midi(91), 0.0f, 0.0f, 0.4f, 0.002f, 0.06f, 0.2f, 0.0f});
    return Finish(m, 0.42f);
}

// A quick falling sweep with a bright edge: the beam fires.
std::vector<std::int16_t> DestroyerPower() {
    Mix m(0.24f);
    Render(m,
           Voice{0.0f, 0.24f, Midi(96), Midi(64), 0.18f, 0.45f, 0.002f, 0.09f, 0.0f, 0.18f, 3.0f});
    Render(m, Voice{0.0f, 0.2f, Midi(103), Midi(71), 0.16f, 0.12f, 0.002f, 0.06f, 0.0f, 0.0f});
    LowPass(m, 5000.0f);
    return Finish(m, 0.40f);
}

// Four bell notes falling gently to rest.
std::vector<std::int16_t> GameOver() {
    Mix m(2.4f);
    const float notes[] = {79, 76, 72, 67};
    const float starts[] = {0.0f, 0.26f, 0.52f, 0.86f};
    for (int i = 0; i < 4; ++i) {
        const bool last = i == 3;
        Render(m, Voice{starts[i], last ? 1.5f : 1.1f, Midi(notes[i]), 0.0f, 0.0f, 0.35f, 0.004f,
                        last ? 0.55f : 0.32f, 0.3f, 0.08f, 2.76f});
    }
    LowPass(m, 6000.0f);
    return Finish(m, 0.6f);
}

// The music: 16 seconds, four chords of four seconds at 60 beats a minute, a slow pad, a
// low bass and a quiet plucked arpeggio. Every tail wraps round, so the loop has no seam.
// It is made one note at a time (Step) so a start-up can spread it over frames; made in one
// go or in steps, the samples are the same.
class MusicScore {
  public:
    /// Adds the next note, or filters and levels the finished mix; false once all is done.
    bool Step() {
        if (done_) return false;
        if (next_ < kNotes) {
            AddNote(next_ / kNotesPerChord, next_ % kNotesPerChord);
            ++next_;
            return true;
        }
        LowPass(mix_, 4500.0f);
        samples_ = Finish(mix_, 0.55f);
        std::vector<float>().swap(mix_.s);
        done_ = true;
        return true;
    }
    std::vector<std::int16_t> Take() {
        while (Step()) {
        }
        return std::move(samples_);
    }

  private:
    static constexpr float kChord = 4.0f;
    static constexpr int kPads = 4;
    static constexpr int kBassNotes = 2;
    static constexpr int kArpNotes = 8;
    static constexpr int kNotesPerChord = kPads + kBassNotes + kArpNotes;
    static constexpr int kNotes = 4 * kNotesPerChord;
    struct Chord {
        float bass;
        float pad[4];
    };
    static constexpr Chord kChords[] = {
        {38, {62, 66, 69, 73}},  // D major 7
        {35, {59, 62, 66, 69}},  // B minor 7
        {43, {59, 62, 66, 67}},  // G major 7
        {45, {61, 64, 69, 71}},  // A with an added ninth
    };
    static constexpr int kArp[kArpNotes] = {0, 2, 1, 3, 2, 1, 3, 2};

    void AddNote(int c, int k) {
        const Chord& chord = kChords[c];
        const float t0 = static_cast<float>(c) * kChord;
        if (k < kPads) {
            // Pad notes under E4 go up an octave: phone speakers barely play them down there.
            const float note = chord.pad[k];
            const float voiced = note < 64.0f ? note + 12.0f : note;
            RenderPad(mix_, t0, kChord - 0.4f, 1.6f, Midi(voiced), 0.03f);
            return;
        }
        k -= kPads;
        if (k < kBassNotes) {
            const int half = k;
            Render(mix_, Voice{t0 + 2.0f * static_cast<float>(half), 2.4f, Midi(chord.bass + 12),
                               0.0f, 0.0f, half == 0 ? 0.07f : 0.05f, 0.01f, 0.9f, 0.6f, 0.3f});
            return;
        }
        k -= kBassNotes;
        const float note = chord.pad[kArp[k]] + 12.0f;
        Render(mix_, Voice{t0 + 0.5f * static_cast<float>(k), 1.6f, Midi(note), 0.0f, 0.0f,
                           k % 2 == 0 ? 0.09f : 0.065f, 0.004f, 0.38f, 0.3f, 0.0f});
    }

    Mix mix_{4 * kChord, true};
    int next_ = 0;
    bool done_ = false;
    std::vector<std::int16_t> samples_;
};

// The one score the music clip is made from, begun by SynthesiseSome or made whole when the
// music is first needed.
MusicScore& TheScore() {
    static MusicScore score;
    return score;
}

std::vector<std::int16_t> Music() {
    return TheScore().Take();
}

engine::AudioClipPtr Clip(const char* name, engine::AudioClip::Synthesis synthesis) {
    return std::make_shared<engine::AudioClip>(name, synthesis);
}

}  // namespace

const GameClips& GameClips::Get() {
    static const GameClips clips{Clip("button", Button),
                                 Clip("Game_Over", GameOver),
                                 Clip("Game", Music),
                                 Clip("hitBrick", HitBrick),
                                 Clip("hitPickable", HitPickable),
                                 Clip("DestroyerPowerPickable", DestroyerPower)};
    return clips;
}

void GameClips::Synthesise() const {
    for (const engine::AudioClipPtr* clip :
         {&button, &gameOver, &game, &hitBrick, &hitPickable, &destroyerPowerPickable})
        (*clip)->samples();
}

bool GameClips::SynthesiseSome(double budgetSeconds) const {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(budgetSeconds));
    // The button first (the first tap clicks), then the music, then what a match plays.
    const engine::AudioClipPtr* order[] = {
        &button, &game, &hitBrick, &hitPickable, &destroyerPowerPickable, &gameOver};
    bool stepped = false;
    for (const engine::AudioClipPtr* clip : order) {
        if ((*clip)->synthesised()) continue;
        if (stepped && Clock::now() >= end) return false;
        if (clip == &game) {
            // The music takes far longer than a frame: a note at a time.
            while (TheScore().Step()) {
                stepped = true;
                if (Clock::now() >= end) return false;
            }
        }
        (*clip)->samples();
        stepped = true;
    }
    return true;
}

}  // namespace Ferrowind::Glimra
