/*
 * Measures a mono float signal in two independent ways: its integrated loudness and the share of
 * its energy inside a frequency band. For loudness, a high-shelf and then a high-pass Biquad run
 * over the samples, whose squares are averaged over overlapping blocks and gated twice. The band
 * share uses no Biquad and sums the power of windowed FFT blocks instead. A signal too short for
 * one block gives minus infinity as loudness and 0 as share.
 */
#pragma once
// Integrated loudness (ITU-R BS.1770: K-weighting, 400 ms blocks with 75 % overlap, the
// absolute and relative gates) and the share of energy in a frequency band, for checking
// how loud the music is as a player hears it.
#include <cmath>
#include <complex>
#include <cstddef>
#include <utility>
#include <vector>

namespace atest {

/// A biquad in direct form I.
struct Biquad {
    // The history below carries over from call to call, so an instance serves one signal, fed in
    // sample order.
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double operator()(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Audio-EQ-cookbook filters at sample rate `fs`.
inline Biquad HighPass(double f, double q, double fs) {
    const double w = 2.0 * M_PI * f / fs, c = std::cos(w), al = std::sin(w) / (2.0 * q);
    // Dividing by a0 lets the filter assume a leading coefficient of one. The three b terms sum to
    // zero, so a constant input settles to nothing.
    const double a0 = 1.0 + al;
    return Biquad{(1.0 + c) / 2.0 / a0, -(1.0 + c) / a0, (1.0 + c) / 2.0 / a0, -2.0 * c / a0,
                  (1.0 - al) / a0};
}
inline Biquad LowPass(double f, double q, double fs) {
    const double w = 2.0 * M_PI * f / fs, c = std::cos(w), al = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + al;
    return Biquad{(1.0 - c) / 2.0 / a0, (1.0 - c) / a0, (1.0 - c) / 2.0 / a0, -2.0 * c / a0,
                  (1.0 - al) / a0};
}
inline Biquad HighShelf(double f, double gainDb, double q, double fs) {
    // The shelf's full gain is A squared: 4 dB gives A = 1.259 and raises the highest frequencies
    // about 1.585 times, while the lowest keep a gain of 1.
    const double A = std::pow(10.0, gainDb / 40.0), w = 2.0 * M_PI * f / fs;
    const double c = std::cos(w), al = std::sin(w) / (2.0 * q), s = 2.0 * std::sqrt(A) * al;
    const double a0 = (A + 1) - (A - 1) * c + s;
    return Biquad{A * ((A + 1) + (A - 1) * c + s) / a0, -2 * A * ((A - 1) + (A + 1) * c) / a0,
                  A * ((A + 1) + (A - 1) * c - s) / a0, 2 * ((A - 1) - (A + 1) * c) / a0,
                  ((A + 1) - (A - 1) * c - s) / a0};
}

/// LUFS of a mono signal (full scale = 1) played identically on `channels` speakers.
inline double IntegratedLoudness(const std::vector<float>& mono, double fs, int channels) {
    Biquad shelf = HighShelf(1681.97, 4.0, 0.7071, fs);
    Biquad hp = HighPass(38.13, 0.5003, fs);
    std::vector<double> sq(mono.size());
    for (std::size_t i = 0; i < mono.size(); ++i) {
        const double y = hp(shelf(mono[i]));
        sq[i] = y * y;
    }
    // At 48000 Hz a block is 19200 samples and a step 4800. A tail shorter than a block is left
    // out.
    const auto block = static_cast<std::size_t>(0.4 * fs);
    const std::size_t step = block / 4;
    std::vector<double> blocks;
    for (std::size_t at = 0; at + block <= sq.size(); at += step) {
        double sum = 0;
        for (std::size_t i = at; i < at + block; ++i) sum += sq[i];
        blocks.push_back(channels * sum / static_cast<double>(block));
    }
    const auto lufs = [](double power) { return -0.691 + 10.0 * std::log10(power); };
    const auto gatedMean = [&](double floor) {
        double sum = 0;
        int n = 0;
        for (double z : blocks) {
            if (lufs(z) > floor) {
                sum += z;
                ++n;
            }
        }
        return n > 0 ? sum / n : 0.0;
    };
    // The first pass drops blocks at or below -70 and sets the second gate 10 below the mean of
    // the rest: a mean of -20 gives a gate of -30.
    const double relative = lufs(gatedMean(-70.0)) - 10.0;
    return lufs(gatedMean(relative));
}

/// The share of the signal's energy between `lo` and `hi` Hz: power spectra of Hann-windowed
/// blocks of 8192 samples (5 Hz bins), summed.
inline double BandShare(const std::vector<float>& mono, double fs, double lo, double hi) {
    constexpr std::size_t kN = 8192;
    std::vector<std::complex<double>> buf(kN);
    double band = 0, total = 0;
    for (std::size_t at = 0; at + kN <= mono.size(); at += kN / 2) {
        for (std::size_t i = 0; i < kN; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / kN);
            buf[i] = mono[at + i] * w;
        }
        // In-place radix-2 FFT.
        for (std::size_t i = 1, j = 0; i < kN; ++i) {
            // Counts j upwards with its bits reversed: i = 1 gives 4096 and i = 2 gives 2048.
            // Swapping only when i < j keeps a pair from being swapped back.
            std::size_t bit = kN >> 1;
            for (; j & bit; bit >>= 1) j ^= bit;
            j ^= bit;
            if (i < j) std::swap(buf[i], buf[j]);
        }
        for (std::size_t len = 2; len <= kN; len <<= 1) {
            const std::complex<double> step =
                std::polar(1.0, -2.0 * M_PI / static_cast<double>(len));
            for (std::size_t i = 0; i < kN; i += len) {
                std::complex<double> w(1.0);
                for (std::size_t k = 0; k < len / 2; ++k, w *= step) {
                    const std::complex<double> u = buf[i + k], v = buf[i + k + len / 2] * w;
                    buf[i + k] = u + v;
                    buf[i + k + len / 2] = u - v;
                }
            }
        }
        // Bin 0 is the constant offset, and for real input the bins above kN / 2 mirror those
        // below, so neither is counted.
        for (std::size_t k = 1; k < kN / 2; ++k) {
            const double p = std::norm(buf[k]);
            const double f = static_cast<double>(k) * fs / kN;
            total += p;
            if (f >= lo && f < hi) band += p;
        }
    }
    return total > 0 ? band / total : 0.0;
}

}  // namespace atest
