#include "engine/render/glyph_atlas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace engine::render {
namespace {

struct InkBox {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; empty when right < left
};

InkBox FindInk(const SDL_Surface* s) {
    InkBox box{s->w, s->h, -1, -1};
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            if ((row[x] >> 24) == 0) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

struct Rendered {
    SDL_Surface* surface = nullptr;  // ARGB8888
    InkBox ink;
};

}  // namespace

bool GlyphAtlas::Build(const std::vector<std::uint8_t>& fontBytes, int pixelSize) {
    // From memory: FreeType reads a glyph in many small pieces, each a file read otherwise
    // (and on the web each of those a trip out of the wasm and back).
    SDL_RWops* source = SDL_RWFromConstMem(fontBytes.data(), static_cast<int>(fontBytes.size()));
    TTF_Font* font = source ? TTF_OpenFontRW(source, 1, pixelSize) : nullptr;
    if (!font) return false;
    // Light hinting keeps shapes true when the atlas is scaled down a little.
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    pixelSize_ = pixelSize;
    const int ascent = TTF_FontAscent(font);

    std::array<Rendered, kCount> rendered{};
    long long area = 0;
    int widest = 0;
    for (int i = 0; i < kCount; ++i) {
        const auto ch = static_cast<Uint16>(kFirst + i);
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        TTF_GlyphMetrics(font, ch, &minx, &maxx, &miny, &maxy, &advance);
        Glyph& g = glyphs_[static_cast<std::size_t>(i)];
        g.advance = advance;
        if (ch == 'H') capHeight_ = maxy;
        if (ch == ' ') continue;
        SDL_Surface* raw = TTF_RenderGlyph_Blended(font, ch, SDL_Color{255, 255, 255, 255});
        if (!raw) continue;
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(raw);
        if (!argb) continue;
        Rendered& r = rendered[static_cast<std::size_t>(i)];
        r.surface = argb;
        r.ink = FindInk(argb);
        if (r.ink.right < r.ink.left) continue;
        // The glyph surface puts the pen at x = max(0, -minx) and the baseline at the ascent.
        const int penX = std::max(0, -minx);
        g.offsetX = r.ink.left - 1 - penX;
        g.offsetY = r.ink.top - 1 - ascent;
        g.srcW = r.ink.right - r.ink.left + 3;
        g.srcH = r.ink.bottom - r.ink.top + 3;
        area += static_cast<long long>(g.srcW) * g.srcH;
        widest = std::max(widest, g.srcW);
    }

    // Shelf packing, rows in character order: simple and compact enough for 95 glyphs.
    int width = 64;
    while (static_cast<long long>(width) * width < area * 5 / 4 && width < 4096) width *= 2;
    width = std::max(width, widest);
    int x = 0, y = 0, rowHeight = 0;
    for (Glyph& g : glyphs_) {
        if (g.srcW == 0) continue;
        if (x + g.srcW > width) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        g.srcX = x;
        g.srcY = y;
        x += g.srcW;
        rowHeight = std::max(rowHeight, g.srcH);
    }
    width_ = width;
    height_ = std::max(1, y + rowHeight);

    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_),
                   0x00FFFFFFu);
    for (int i = 0; i < kCount; ++i) {
        Rendered& r = rendered[static_cast<std::size_t>(i)];
        const Glyph& g = glyphs_[static_cast<std::size_t>(i)];
        if (r.surface && g.srcW > 0) {
            for (int gy = 0; gy < g.srcH - 2; ++gy) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(
                    static_cast<const std::uint8_t*>(r.surface->pixels) +
                    (r.ink.top + gy) * r.surface->pitch);
                std::uint32_t* dst =
                    &pixels_[static_cast<std::size_t>((g.srcY + 1 + gy) * width_ + g.srcX + 1)];
                for (int gx = 0; gx < g.srcW - 2; ++gx) {
                    // Keep the colour white everywhere so filtering never darkens the edges.
                    dst[gx] = (row[r.ink.left + gx] & 0xFF000000u) | 0x00FFFFFFu;
                }
            }
        }
        if (r.surface) SDL_FreeSurface(r.surface);
    }

    kerning_.assign(static_cast<std::size_t>(kCount * kCount), 0);
#ifndef PLINKSTONE_FONTS_WITHOUT_KERNING  // the page's fonts are cut without a kern table
    if (TTF_GetFontKerning(font)) {
        for (int a = 0; a < kCount; ++a) {
            for (int b = 0; b < kCount; ++b) {
                kerning_[static_cast<std::size_t>(a * kCount + b)] =
                    static_cast<std::int16_t>(TTF_GetFontKerningSizeGlyphs(
                        font, static_cast<Uint16>(kFirst + a), static_cast<Uint16>(kFirst + b)));
            }
        }
    }
#endif
    TTF_CloseFont(font);
    return true;
}

int GlyphAtlas::TextWidth(const char* text, std::size_t length) const {
    int width = 0;
    int prev = -1;
    for (std::size_t i = 0; i < length; ++i) {
        const int index = Index(text[i]);
        if (prev >= 0) width += Kerning(prev, index);
        width += At(index).advance;
        prev = index;
    }
    return width;
}

}  // namespace engine::render
