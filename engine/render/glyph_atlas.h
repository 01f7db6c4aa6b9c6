#pragma once
// Printable ASCII of one font at one pixel size, packed into one white+alpha image.
// Built once per (font, size bucket); drawing then only reads the tables.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::render {

struct Glyph {
    int srcX = 0, srcY = 0, srcW = 0,
        srcH = 0;     ///< in the atlas image; includes a transparent 1px border
    int offsetX = 0;  ///< left of src relative to the pen
    int offsetY = 0;  ///< top of src relative to the baseline (y down, so usually negative)
    int advance = 0;
};

class GlyphAtlas {
  public:
    static constexpr int kFirst = 32;
    static constexpr int kLast = 126;
    static constexpr int kCount = kLast - kFirst + 1;

    /// Rasterises the font (a whole font file's bytes, kept by the caller) at `pixelSize`
    /// into `pixels` (ARGB, white, alpha = ink).
    bool Build(const std::vector<std::uint8_t>& font, int pixelSize);

    int PixelSize() const { return pixelSize_; }
    int CapHeight() const { return capHeight_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    /// Released by the caller after uploading.
    std::vector<std::uint32_t>& Pixels() { return pixels_; }

    /// Characters outside printable ASCII draw as '?'.
    static int Index(char c) {
        const int u = static_cast<unsigned char>(c);
        return (u < kFirst || u > kLast) ? ('?' - kFirst) : u - kFirst;
    }
    const Glyph& At(int index) const { return glyphs_[static_cast<std::size_t>(index)]; }
    int Kerning(int prevIndex, int index) const {
        return kerning_[static_cast<std::size_t>(prevIndex * kCount + index)];
    }
    /// Sum of advances and kerning in atlas pixels.
    int TextWidth(const char* text, std::size_t length) const;

  private:
    int pixelSize_ = 0;
    int capHeight_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::array<Glyph, kCount> glyphs_{};
    std::vector<std::int16_t> kerning_;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace engine::render
