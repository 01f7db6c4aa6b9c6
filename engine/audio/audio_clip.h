#pragma once
// A sound in memory: mono 16-bit samples at a fixed rate, with the name the game looks it
// up by. Clips are made once and shared by reference. A synthesised clip makes its samples
// the first time they are read, so a run without sound never spends the time; the device
// copy the mixer plays is made the first time a clip is played on an open device.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
  public:
    static constexpr int kSampleRate = 44100;

    /// Makes the samples when first asked for them.
    using Synthesis = std::vector<std::int16_t> (*)();

    AudioClip(std::string name, std::vector<std::int16_t> samples, int sampleRate = kSampleRate);
    AudioClip(std::string name, Synthesis synthesis, int sampleRate = kSampleRate);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    const std::vector<std::int16_t>& samples() const;
    /// False until the samples of a synthesised clip have been made.
    bool synthesised() const { return synthesis_ == nullptr; }
    int sampleRate() const { return sampleRate_; }
    float lengthSeconds() const {
        return static_cast<float>(samples().size()) / static_cast<float>(sampleRate_);
    }

    /// The mixer's copy in the device format; null when no device is open or it failed.
    void* DeviceChunk() const;
    /// Drops the device copy (the device is closing).
    void ReleaseDeviceChunk() const;

  private:
    std::string name_;
    mutable std::vector<std::int16_t> samples_;
    mutable Synthesis synthesis_ = nullptr;
    int sampleRate_;
    mutable void* chunk_ = nullptr;                // Mix_Chunk*
    mutable std::vector<std::uint8_t> converted_;  // the bytes the chunk points at
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
