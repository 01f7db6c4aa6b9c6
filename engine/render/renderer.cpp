/*
 * Draws shapes and text through SDL onto a fixed-size logical canvas, letterboxed into a window or
 * an offscreen surface. The world and canvas draw calls convert their arguments to output pixels
 * and end in DrawShapeOutput or DrawTextOutput, between BeginFrame and EndFrame. Unrotated mask
 * shapes may wait in a quad queue, so whatever draws directly, changes the clip or reads pixels
 * has to flush that queue first to keep the drawing order. Masks and glyph atlases are made on
 * first use and kept until Shutdown. While a signature is being taken, the same calls hash their
 * arguments and issue no SDL drawing.
 */
#include "engine/render/renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <SDL_image.h>
#endif

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace engine::render {
namespace {

// Rounds to the nearest byte: 0.5 gives 127.5, which becomes 128. Clamping comes first so the
// value fits a Uint8.
Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f));
}

// A capsule borrows the rounded rectangle's mask, so both share one set of textures. They differ
// only in how large the corners are drawn.
int ShapeIndex(Shape s) {
    return static_cast<int>(s == Shape::Capsule ? Shape::RoundedRect : s);
}

// Replaces `bytes` with a copy of the file and frees SDL's own buffer. On failure `bytes` keeps
// its old content and SDL_GetError() has the reason.
bool ReadFontFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::size_t size = 0;
    void* data = SDL_LoadFile(path.c_str(), &size);
    if (data == nullptr) return false;
    const auto* begin = static_cast<const std::uint8_t*>(data);
    bytes.assign(begin, begin + size);
    SDL_free(data);
    return true;
}

}  // namespace

// Remembers the last colour converted, so a run of draws in one colour does the rounding once.
Renderer::Rgba8 Renderer::Bytes(Color c) {
    if (!(c == bytesOf_)) {
        bytesOf_ = c;
        bytes_ = Rgba8{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    }
    return bytes_;
}

// Skips the SDL calls when this texture was the last one tinted and nothing differs. This holds
// only while tinted_ matches what SDL has, so code that alters a texture's tint by another route,
// or frees or creates textures, must reset tinted_.
void Renderer::Tint(SDL_Texture* tex, Rgba8 c, int mode) {
    if (tex == tinted_.texture && c == tinted_.rgba && mode == tinted_.mode) return;
    tinted_ = Tinted{tex, c, mode};
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    SDL_SetTextureBlendMode(tex, static_cast<SDL_BlendMode>(mode));
}

Renderer::~Renderer() {
    Shutdown();
}

// Can be called again, as it first tears down what was there. Every later failure ends in Shutdown
// too, so false leaves no half-built renderer behind. Without a window it draws into a surface of
// exactly the logical size.
bool Renderer::Init(SDL_Window* window, int logicalWidth, int logicalHeight) {
    Shutdown();
    if (logicalWidth <= 0 || logicalHeight <= 0) return false;
    logicalW_ = logicalWidth;
    logicalH_ = logicalHeight;
    window_ = window;
    // Until another view is set, one world unit is one canvas pixel, with y still pointing up:
    // world (0, 0) is the canvas's bottom left corner.
    view_ =
        View{Rect{0.0f, 0.0f, static_cast<float>(logicalWidth), static_cast<float>(logicalHeight)}};
    texturesCreated_ = 0;

    if (window) {
        renderer_ =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    } else {
        target_ = SDL_CreateRGBSurfaceWithFormat(0, logicalWidth, logicalHeight, 32,
                                                 SDL_PIXELFORMAT_ARGB8888);
        if (target_) renderer_ = SDL_CreateSoftwareRenderer(target_);
    }
    if (!renderer_) {
        SDL_Log("renderer: no SDL renderer: %s", SDL_GetError());
        Shutdown();
        return false;
    }
    // A GPU takes a run of copies as one call; the software renderer would only split the
    // batch back into copies, at a cost.
    SDL_RendererInfo info{};
    batchQuads_ =
        SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) == 0;
    if (TTF_Init() != 0) {
        SDL_Log("renderer: SDL_ttf: %s", TTF_GetError());
        Shutdown();
        return false;
    }
    // Set only after TTF_Init succeeded, so that Shutdown pairs each TTF_Quit with a start that
    // took place.
    ttfStarted_ = true;
    fontFiles_[0] = FindFontFile(false);
    fontFiles_[1] = FindFontFile(true);
    if (fontFiles_[0].empty() || fontFiles_[1].empty()) {
        SDL_Log("renderer: no sans font found (install fonts-dejavu-core)");
        Shutdown();
        return false;
    }
    // Both weights are loaded now and stay in memory, because AtlasFor rasterises from these bytes
    // whenever a new size is first drawn.
    for (int i = 0; i < 2; ++i) {
        if (!ReadFontFile(fontFiles_[i], fontBytes_[i])) {
            SDL_Log("renderer: cannot read %s: %s", fontFiles_[i].c_str(), SDL_GetError());
            Shutdown();
            return false;
        }
    }
    if (!CreateSolidTexture()) {
        SDL_Log("renderer: no texture: %s", SDL_GetError());
        Shutdown();
        return false;
    }
    // Gives the coordinate conversions a valid canvas before the first BeginFrame.
    UpdateCanvasRect();
    return true;
}

// Works after a partial Init and when repeated, since each handle is tested and then cleared. The
// order matters: textures go before the renderer that owns them, and the renderer before the
// surface it draws into.
void Renderer::Shutdown() {
    tinted_ = Tinted{};
    for (auto& levels : shapes_) {
        for (SDL_Texture*& t : levels) {
            if (t) SDL_DestroyTexture(t);
            t = nullptr;
        }
    }
    if (solid_) SDL_DestroyTexture(solid_);
    solid_ = nullptr;
    for (auto& buckets : atlases_) {
        for (TextAtlas& a : buckets) {
            if (a.texture) SDL_DestroyTexture(a.texture);
            a = TextAtlas{};
        }
    }
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (target_) SDL_FreeSurface(target_);
    target_ = nullptr;
    if (ttfStarted_) TTF_Quit();
    ttfStarted_ = false;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    for (auto& bytes : fontBytes_) std::vector<std::uint8_t>().swap(bytes);
    window_ = nullptr;
}

// Expects w * h pixels with no gap between rows. Returns null on failure; otherwise the texture
// belongs to the caller's slot, and Shutdown destroys it from there. The const drawing and
// measuring paths come through here as well.
SDL_Texture* Renderer::Upload(int w, int h, const std::uint32_t* argb) const {
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    // A new texture may have a freed one's address: forget what that one was tinted.
    tinted_ = Tinted{};
    ++texturesCreated_;
    SDL_UpdateTexture(t, nullptr, argb, w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

bool Renderer::CreateSolidTexture() {
    // All 16 texels are the same white, so stretching or filtering the texture still gives one
    // flat colour. Rotated rectangles are drawn with it.
    const std::vector<std::uint32_t> white(16, 0xFFFFFFFFu);
    solid_ = Upload(4, 4, white.data());
    return solid_ != nullptr;
}

// Level choice: the smallest mask not smaller than what is drawn, so filtering only ever
// shrinks it by less than half and edges stay smooth.
SDL_Texture* Renderer::ShapeTexture(Shape s, float neededPx, bool byCorner) const {
    // Starts at the last level, which is what a request larger than every mask gets, enlarged.
    // With `byCorner` the needed size is a corner's, so only the kNineSliceCorner share of each
    // mask's side counts. The search relies on the levels being in ascending order.
    std::size_t level = kShapeLevels.size() - 1;
    for (std::size_t i = 0; i < kShapeLevels.size(); ++i) {
        const float capacity =
            static_cast<float>(kShapeLevels[i]) * (byCorner ? kNineSliceCorner : 1.0f);
        if (capacity >= neededPx) {
            level = i;
            break;
        }
    }
    return ShapeMask(s, level);
}

// Made when first drawn: the first frame then waits only for the masks it shows.
SDL_Texture* Renderer::ShapeMask(Shape s, std::size_t level) const {
    const int index = ShapeIndex(s);
    if (index == static_cast<int>(Shape::Rect)) return solid_;
    // A reference into the cache, so the assignment below stores the texture for later draws. If
    // the upload fails the slot stays null and the next draw tries again.
    SDL_Texture*& texture = shapes_[static_cast<std::size_t>(index)][level];
    if (texture == nullptr && renderer_ != nullptr) {
        const int size = kShapeLevels[level];
        std::vector<std::uint8_t> mask;
        RasterizeShapeMask(static_cast<Shape>(index), size, mask);
        // Coverage becomes alpha over plain white: a mask byte of 128 gives 0x80FFFFFF. The colour
        // then comes from the tint alone, and filtering cannot darken the edges.
        std::vector<std::uint32_t> argb(mask.size());
        for (std::size_t i = 0; i < mask.size(); ++i)
            argb[i] = (std::uint32_t{mask[i]} << 24) | 0x00FFFFFFu;
        texture = Upload(size, size, argb.data());
    }
    return texture;
}

void Renderer::UpdateCanvasRect() {
    // With no renderer the size stays 0 by 0 and the canvas becomes an empty rectangle. Asking SDL
    // every frame is what picks up a resized window.
    int ow = 0, oh = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    canvas_ = LetterboxRect(ow, oh, logicalW_, logicalH_);
}

SDL_Rect Renderer::WholeCanvasPixels() const {
    // Only pixels the canvas covers whole: a full-canvas overlay ends inside the last
    // partial column or row and would leave the game showing there.
    const int x = static_cast<int>(canvas_.x), y = static_cast<int>(canvas_.y);
    // The origin is already whole, so only the far edge is rounded down: x = 10 with width 405.5
    // ends at 415.5, which leaves 405 columns.
    return SDL_Rect{x, y, static_cast<int>(std::floor(canvas_.x + canvas_.width)) - x,
                    static_cast<int>(std::floor(canvas_.y + canvas_.height)) - y};
}

void Renderer::BeginFrame(Color clear) {
    if (!renderer_) return;
    // Quads left from a frame that was never ended are dropped here, not drawn into the new one.
    quadVertices_.clear();
    quadTexture_ = nullptr;
    UpdateCanvasRect();
    additive_ = false;
    // The canvas rectangle is hashed too, so a resize changes the signature even when the scene
    // stays the same.
    if (signing_) {
        Sign(clear);
        Sign(canvas_);
        return;
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    // The bars too: on a phone taller than 9:16 the backdrop then reaches the screen's edges.
    SDL_SetRenderDrawColor(renderer_, ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), 255);
    SDL_RenderClear(renderer_);
    // Set after the clear, so the bars take the clear colour but nothing drawn later reaches them.
    const SDL_Rect clip = WholeCanvasPixels();
    SDL_RenderSetClipRect(renderer_, &clip);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // From here until EndFrame a window's pixels can be read back; see ReadPixelsRGB.
    frameOpen_ = true;
}

// Clips to a rectangle in canvas pixels, cut to the canvas itself; null restores the whole canvas.
// False means there is nothing to show and the previous clip is still in force, so the caller has
// to skip the drawing it meant to clip.
bool Renderer::SetClipUI(const Rect* pixels) {
    if (!renderer_) return false;
    // Shapes already queued belong under the old clip.
    FlushQuads();
    const float k = OutputScale();
    const SDL_Rect whole = WholeCanvasPixels();
    float x0 = canvas_.x, y0 = canvas_.y, x1 = static_cast<float>(whole.x + whole.w),
          y1 = static_cast<float>(whole.y + whole.h);
    if (pixels) {
        x0 = std::max(x0, canvas_.x + pixels->x * k);
        y0 = std::max(y0, canvas_.y + pixels->y * k);
        x1 = std::min(x1, canvas_.x + (pixels->x + pixels->width) * k);
        y1 = std::min(y1, canvas_.y + (pixels->y + pixels->height) * k);
    }
    // Rounds outwards so partly covered pixels stay visible: 10.4 to 20.2 becomes left 10 and
    // width 11.
    const int left = static_cast<int>(std::floor(x0)), top = static_cast<int>(std::floor(y0));
    const SDL_Rect clip{left, top, static_cast<int>(std::ceil(x1)) - left,
                        static_cast<int>(std::ceil(y1)) - top};
    // Backends differ on what an empty clip rectangle means, so it is never set.
    if (clip.w <= 0 || clip.h <= 0) return false;
    if (signing_) {
        Sign(clip);
        return true;
    }
    SDL_RenderSetClipRect(renderer_, &clip);
    return true;
}

void Renderer::EndFrame() {
    if (!renderer_) return;
    // Without this the frame's last batch would be missing.
    FlushQuads();
    frameOpen_ = false;
    if (window_) {
        SDL_RenderPresent(renderer_);
    } else {
        // SDL may hold commands back; offscreen there is no present to push them out to the
        // surface.
        SDL_RenderFlush(renderer_);
    }
}

// ---- coordinates ----

Rect Renderer::LetterboxRect(int windowW, int windowH, int logicalW, int logicalH) {
    if (windowW <= 0 || windowH <= 0 || logicalW <= 0 || logicalH <= 0) return Rect{};
    // The tighter axis decides. A 1080x2400 output with a 1080x1920 canvas gives min(1, 1.25) = 1,
    // so the canvas keeps its size and starts at y = 240.
    const float scale = std::min(static_cast<float>(windowW) / static_cast<float>(logicalW),
                                 static_cast<float>(windowH) / static_cast<float>(logicalH));
    const float w = static_cast<float>(logicalW) * scale;
    const float h = static_cast<float>(logicalH) * scale;
    // A whole-pixel origin keeps unscaled text and snapped edges sharp.
    return Rect{std::floor((static_cast<float>(windowW) - w) * 0.5f),
                std::floor((static_cast<float>(windowH) - h) * 0.5f), w, h};
}

// Undoes the letterbox. With a letterbox at (0, 240), 540 wide, and a 1080-wide canvas the scale
// is 0.5, so pixel (100, 340) is canvas point (200, 200). Points over the bars are not clamped and
// fall outside the canvas.
Vec2 Renderer::PixelToCanvas(Vec2 pixel, const Rect& letterbox, int logicalW) {
    if (letterbox.width <= 0.0f || logicalW <= 0) return Vec2{};
    const float scale = letterbox.width / static_cast<float>(logicalW);
    return Vec2{(pixel.x - letterbox.x) / scale, (pixel.y - letterbox.y) / scale};
}

// Works from the current sizes and not from canvas_, so a point stays right between a resize and
// the next BeginFrame.
Vec2 Renderer::WindowToCanvas(Vec2 windowPoint) const {
    int ow = 0, oh = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    Vec2 pixel = windowPoint;
    if (window_) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        // Window units and output pixels differ on high-density displays: with a 400-unit window
        // and an 800-pixel output, x = 100 is pixel 200. Offscreen, the point is taken as a pixel
        // already.
        if (ww > 0 && wh > 0) {
            pixel = Vec2{windowPoint.x * static_cast<float>(ow) / static_cast<float>(ww),
                         windowPoint.y * static_cast<float>(oh) / static_cast<float>(wh)};
        }
    }
    return PixelToCanvas(pixel, LetterboxRect(ow, oh, logicalW_, logicalH_), logicalW_);
}

// Flips y: the lower edge of the view lands on logicalH_ and the upper edge on 0. A view with no
// extent gives the origin, which avoids dividing by zero.
Vec2 Renderer::WorldToCanvas(Vec2 p) const {
    const Rect& w = view_.world;
    if (w.width == 0.0f || w.height == 0.0f) return Vec2{};
    return Vec2{(p.x - w.x) / w.width * static_cast<float>(logicalW_),
                (1.0f - (p.y - w.y) / w.height) * static_cast<float>(logicalH_)};
}

Vec2 Renderer::CanvasToWorld(Vec2 c) const {
    const Rect& w = view_.world;
    if (logicalW_ <= 0 || logicalH_ <= 0) return Vec2{};
    return Vec2{w.x + c.x / static_cast<float>(logicalW_) * w.width,
                w.y + (1.0f - c.y / static_cast<float>(logicalH_)) * w.height};
}

// ---- shapes ----

void Renderer::DrawShape(Shape s, Vec2 center, Vec2 size, float rotationDeg, Color c) {
    const Rect& w = view_.world;
    if (w.width == 0.0f || w.height == 0.0f) return;
    const Vec2 at = WorldToCanvas(center);
    const float k = OutputScale();
    // Output pixels per world unit. A 1080-pixel canvas showing 10 units at an output scale of 0.5
    // gives 54. Each axis has its own factor, so a view with other proportions than the canvas
    // stretches shapes.
    const float sx = static_cast<float>(logicalW_) / w.width * k;
    const float sy = static_cast<float>(logicalH_) / w.height * k;
    // World rotation is counter-clockwise with y up; SDL turns clockwise on a y-down screen.
    DrawShapeOutput(s, canvas_.x + at.x * k, canvas_.y + at.y * k, size.x * sx, size.y * sy,
                    -rotationDeg, c);
}

void Renderer::DrawShapeUI(Shape s, const Rect& px, float rotationDeg, Color c) {
    const float k = OutputScale();
    DrawShapeOutput(s, canvas_.x + (px.x + px.width * 0.5f) * k,
                    canvas_.y + (px.y + px.height * 0.5f) * k, px.width * k, px.height * k,
                    -rotationDeg, c);
}

void Renderer::DrawShapeOutput(Shape s, float cx, float cy, float w, float h, float sdlAngle,
                               Color c) {
    // Invisible shapes leave before the signing step, so they do not affect a frame's signature
    // either.
    if (!renderer_ || w <= 0.0f || h <= 0.0f || c.a <= 0.0f) return;
    if (signing_) {
        const float what[] = {static_cast<float>(s),  cx, cy, w, h, sdlAngle,
                              additive_ ? 1.0f : 0.0f};
        Sign(what);
        Sign(c);
        return;
    }
    const SDL_BlendMode mode = additive_ ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    const SDL_FRect dst{cx - w * 0.5f, cy - h * 0.5f, w, h};
    // Only unrotated shapes that use their whole mask can share a batch. Nine-slice shapes need
    // parts of the texture, and plain rectangles are filled without one.
    if (batchQuads_ && !IsNineSlice(s) && s != Shape::Rect && sdlAngle == 0.0f) {
        QueueQuad(ShapeTexture(s, std::max(w, h), false), mode, dst.x, dst.y, w, h, c);
        return;
    }
    // Everything below draws at once, so shapes queued earlier must be out first or they would end
    // up on top.
    FlushQuads();
    if (IsNineSlice(s)) {
        // The rounded rectangle's corner is a fixed share of the short side. The other nine-sliced
        // shapes use half of it, so the ends become fully round.
        const float shortSide = std::min(w, h);
        const float corner =
            s == Shape::RoundedRect ? shortSide * kRoundedRectCorner : shortSide * 0.5f;
        SDL_Texture* tex = ShapeTexture(s, corner, true);
        int texSize = 0;
        // Masks are square, so the width alone is enough.
        SDL_QueryTexture(tex, nullptr, nullptr, &texSize, nullptr);
        // Rotated pieces are one mesh that takes its tint from the vertices.
        Tint(tex, sdlAngle == 0.0f ? Bytes(c) : kUntinted, mode);
        DrawNineSlice(tex, texSize, cx, cy, w, h, corner, sdlAngle, c);
        return;
    }
    if (s == Shape::Rect && sdlAngle == 0.0f) {
        // A fill, not a stretched texture: the software renderer (offscreen, or a machine
        // without a GPU) stretches through a scratch surface, ten times slower for a backdrop.
        // Opaque fills skip blending altogether.
        SDL_SetRenderDrawBlendMode(renderer_,
                                   c.a >= 1.0f && !additive_ ? SDL_BLENDMODE_NONE : mode);
        SDL_SetRenderDrawColor(renderer_, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
        SDL_RenderFillRectF(renderer_, &dst);
        return;
    }
    // The longer side chooses the mask level, so neither direction is enlarged unless the largest
    // mask is too small.
    SDL_Texture* tex = s == Shape::Rect ? solid_ : ShapeTexture(s, std::max(w, h), false);
    Tint(tex, Bytes(c), mode);
    if (sdlAngle == 0.0f) {
        SDL_RenderCopyF(renderer_, tex, nullptr, &dst);
    } else {
        // With no pivot given, SDL turns the copy around the centre of `dst`, which is (cx, cy).
        SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, static_cast<double>(sdlAngle), nullptr,
                          SDL_FLIP_NONE);
    }
}

// A batch holds one texture and one blend mode; a change in either draws what is waiting before
// the new batch starts.
void Renderer::QueueQuad(SDL_Texture* tex, int mode, float x, float y, float w, float h, Color c) {
    if (tex == nullptr) return;
    if (tex != quadTexture_ || mode != quadMode_) {
        FlushQuads();
        quadTexture_ = tex;
        quadMode_ = mode;
    }
    const Rgba8 t = Bytes(c);
    // Corners go round from the top left: top right, bottom right, bottom left. The index pattern
    // in FlushQuads depends on this order.
    quadVertices_.push_back({x, y, t, 0.0f, 0.0f});
    quadVertices_.push_back({x + w, y, t, 1.0f, 0.0f});
    quadVertices_.push_back({x + w, y + h, t, 1.0f, 1.0f});
    quadVertices_.push_back({x, y + h, t, 0.0f, 1.0f});
}

void Renderer::FlushQuads() {
    const std::size_t quads = quadVertices_.size() / 4;
    if (quads == 0) return;
    // Two triangles a quad, the second starting where the first did: the software renderer
    // then sees each pair as a plain copy and blits it as before.
    while (quadIndices_.size() < quads * 6) {
        // The pattern is the same for every batch, so the list only grows and is kept. The second
        // quad starts at 6 indices, giving base 4 and the indices 4, 5, 6, 4, 6, 7.
        const int base = static_cast<int>(quadIndices_.size() / 6) * 4;
        for (int k : {0, 1, 2, 0, 2, 3}) quadIndices_.push_back(base + k);
    }
    // Geometry takes its tint from the vertices.
    Tint(quadTexture_, kUntinted, quadMode_);
    // SDL reads position, tint and texture coordinates from one interleaved array, stepping by the
    // vertex size. The tint is read as an SDL_Color, so Rgba8 must keep that layout of four bytes.
    const QuadVertex* v = quadVertices_.data();
    constexpr int stride = static_cast<int>(sizeof(QuadVertex));
    SDL_RenderGeometryRaw(renderer_, quadTexture_, &v->x, stride,
                          reinterpret_cast<const SDL_Color*>(&v->tint), stride, &v->u, stride,
                          static_cast<int>(quadVertices_.size()), quadIndices_.data(),
                          static_cast<int>(quads * 6), static_cast<int>(sizeof(int)));
    // SDL's software path tints the texture itself for each quad.
    tinted_ = Tinted{};
    quadVertices_.clear();
    quadTexture_ = nullptr;
}

// Draws the texture as a 3 by 3 grid: corners keep their proportions while edges and middle
// stretch. The caller tints `tex` beforehand, and `c` is used only when the shape is rotated.
void Renderer::DrawNineSlice(SDL_Texture* tex, int texSize, float cx, float cy, float w, float h,
                             float cornerPx, float sdlAngle, Color c) {
    const int corner = static_cast<int>(static_cast<float>(texSize) * kNineSliceCorner);
    const int srcPos[3] = {0, corner, texSize - corner};
    const int srcLen[3] = {corner, texSize - 2 * corner, corner};
    // Limited to half the short side so that opposite corners never cross.
    const float r = std::min(cornerPx, std::min(w, h) * 0.5f);
    // The grid lines of the drawn shape: with cx = 50, w = 100 and r = 20 they are 0, 20, 80 and
    // 100.
    float xs[4] = {cx - w * 0.5f, cx - w * 0.5f + r, cx + w * 0.5f - r, cx + w * 0.5f};
    float ys[4] = {cy - h * 0.5f, cy - h * 0.5f + r, cy + h * 0.5f - r, cy + h * 0.5f};
    if (sdlAngle == 0.0f) {
        // Unrotated pieces land on whole pixels so they tile without seams on every backend.
        for (float& v : xs) v = std::round(v);
        for (float& v : ys) v = std::round(v);
    }
    if (sdlAngle == 0.0f) {
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                const SDL_FRect dst{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
                // A band can vanish: a capsule of 100 by 40 has r = 20, so its middle row has no
                // height.
                if (dst.w <= 0.0f || dst.h <= 0.0f) continue;
                const SDL_Rect src{srcPos[col], srcPos[row], srcLen[col], srcLen[row]};
                SDL_RenderCopyF(renderer_, tex, &src, &dst);
            }
        }
        return;
    }
    // Rotated pieces drawn one by one leave hairline seams; one mesh with shared corners does not.
    const float rad = sdlAngle * kDegToRad;
    // On a y-down screen a positive angle turns clockwise here, as in SDL_RenderCopyExF, so meshes
    // and plain copies rotate alike.
    const float cs = std::cos(rad), sn = std::sin(rad);
    const float inv = 1.0f / static_cast<float>(texSize);
    const float us[4] = {0.0f, static_cast<float>(corner) * inv,
                         static_cast<float>(texSize - corner) * inv, 1.0f};
    // The colour goes into the vertices; the texture itself must be untinted or the colour would
    // be applied twice.
    const Rgba8 bytes = Bytes(c);
    const SDL_Color tint{bytes.r, bytes.g, bytes.b, bytes.a};
    std::array<SDL_Vertex, 16> v{};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            const float dx = xs[col] - cx, dy = ys[row] - cy;
            SDL_Vertex& out = v[static_cast<std::size_t>(row * 4 + col)];
            out.position = SDL_FPoint{cx + dx * cs - dy * sn, cy + dx * sn + dy * cs};
            out.color = tint;
            out.tex_coord = SDL_FPoint{us[col], us[row]};
        }
    }
    // 9 cells of 2 triangles with 3 indices each make 54. Corners are numbered row * 4 + col, so
    // the cell in row 1, column 2 has a = 6 and uses 6, 7, 11 and 6, 11, 10.
    std::array<int, 54> indices{};
    std::size_t n = 0;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const int a = row * 4 + col;
            for (int k : {a, a + 1, a + 5, a, a + 5, a + 4}) indices[n++] = k;
        }
    }
    SDL_RenderGeometry(renderer_, tex, v.data(), static_cast<int>(v.size()), indices.data(),
                       static_cast<int>(n));
    tinted_ = Tinted{};  // as in FlushQuads
}

// ---- text ----

const GlyphAtlas* Renderer::AtlasFor(float emOutputPx, bool bold, SDL_Texture** texture) const {
    // Sizes above every bucket fall back to the last one and are enlarged. With the 2 per cent
    // allowance below, a 40 px bucket would serve text up to about 40.8 px.
    std::size_t bucket = kTextBuckets.size() - 1;
    for (std::size_t i = 0; i < kTextBuckets.size(); ++i) {
        // A hair of enlargement is invisible and saves a whole bucket.
        if (static_cast<float>(kTextBuckets[i]) >= emOutputPx * 0.98f) {
            bucket = i;
            break;
        }
    }
    TextAtlas& a = atlases_[bold ? 1 : 0][bucket];
    // Built once per weight and bucket. A failure is remembered, so a missing atlas is not rebuilt
    // and logged again on every draw.
    if (!a.glyphs && !a.failed && renderer_) {
        auto glyphs = std::make_unique<GlyphAtlas>();
        if (glyphs->Build(fontBytes_[bold ? 1 : 0], kTextBuckets[bucket])) {
            a.texture = Upload(glyphs->Width(), glyphs->Height(), glyphs->Pixels().data());
            // The image now lives in the texture, so its memory is released; the glyph tables stay
            // for measuring and drawing.
            std::vector<std::uint32_t>().swap(glyphs->Pixels());
        }
        if (a.texture) {
            // Glyphs are kept only together with a texture, so a non-null result means both are
            // there.
            a.glyphs = std::move(glyphs);
        } else {
            SDL_Log("renderer: no glyph atlas at %d px: %s", kTextBuckets[bucket], TTF_GetError());
            a.failed = true;
        }
    }
    *texture = a.texture;
    return a.glyphs.get();
}

// Measures with the very atlas that drawing at this size would use, then scales back to canvas
// pixels: 120 atlas pixels at size 48 are 60 at height 24. The atlas is built here if needed, even
// while signing. Gives 0 when there is no text or no atlas.
float Renderer::MeasureTextUI(std::string_view text, float heightPx, bool bold) const {
    if (text.empty() || heightPx <= 0.0f) return 0.0f;
    SDL_Texture* tex = nullptr;
    const GlyphAtlas* atlas = AtlasFor(heightPx * OutputScale(), bold, &tex);
    if (!atlas) return 0.0f;
    return static_cast<float>(atlas->TextWidth(text.data(), text.size())) * heightPx /
           static_cast<float>(atlas->PixelSize());
}

void Renderer::DrawTextOutput(std::string_view text, float left, float centerY, float emPx, Color c,
                              bool bold) {
    if (!renderer_ || text.empty() || emPx <= 0.0f || c.a <= 0.0f) return;
    if (signing_) {
        const float what[] = {left, centerY, emPx, bold ? 1.0f : 0.0f};
        Sign(what);
        Sign(c);
        SignBytes(text.data(), text.size());
        return;
    }
    SDL_Texture* tex = nullptr;
    const GlyphAtlas* atlas = AtlasFor(emPx, bold, &tex);
    if (!atlas || !tex) return;
    // Glyphs are copied directly, so queued shapes have to be drawn beneath them first.
    FlushQuads();
    const float s = emPx / static_cast<float>(atlas->PixelSize());
    // Centre on the cap height so digits and capitals look centred, descenders hang below.
    const float baseline = std::round(centerY + static_cast<float>(atlas->CapHeight()) * s * 0.5f);
    // Only the start is rounded. The pen then adds fractional advances, so rounding errors do not
    // build up along the line.
    float pen = std::round(left);
    // Text blends normally, whatever additive_ says.
    Tint(tex, Bytes(c), SDL_BLENDMODE_BLEND);
    int prev = -1;
    // Goes byte by byte, so a character of two UTF-8 bytes shows as two question marks.
    for (char ch : text) {
        const int index = GlyphAtlas::Index(ch);
        if (prev >= 0) pen += static_cast<float>(atlas->Kerning(prev, index)) * s;
        const Glyph& g = atlas->At(index);
        // A space has no image and only moves the pen.
        if (g.srcW > 0) {
            const SDL_Rect src{g.srcX, g.srcY, g.srcW, g.srcH};
            const SDL_FRect dst{pen + static_cast<float>(g.offsetX) * s,
                                baseline + static_cast<float>(g.offsetY) * s,
                                static_cast<float>(g.srcW) * s, static_cast<float>(g.srcH) * s};
            SDL_RenderCopyF(renderer_, tex, &src, &dst);
        }
        pen += static_cast<float>(g.advance) * s;
        prev = index;
    }
}

void Renderer::DrawText(std::string_view text, Vec2 center, float heightWorld, Color c, bool bold) {
    const Rect& w = view_.world;
    if (w.height == 0.0f) return;
    // The size follows the vertical scale alone, so a view that stretches shapes sideways leaves
    // letters in proportion. A height of 0.5 in a view 20 units high on a 1920-pixel canvas is 48
    // pixels.
    const float emCanvas = heightWorld * static_cast<float>(logicalH_) / w.height;
    const Vec2 at = WorldToCanvas(center);
    const float width = MeasureTextUI(text, emCanvas, bold);
    const float k = OutputScale();
    DrawTextOutput(text, canvas_.x + (at.x - width * 0.5f) * k, canvas_.y + at.y * k, emCanvas * k,
                   c, bold);
}

void Renderer::DrawTextUI(std::string_view text, const Rect& box, float heightPx, Color c, Align a,
                          bool bold) {
    // Text too wide for its box is shrunk, never enlarged, and the box's height plays no part in
    // the fit.
    float em = heightPx;
    float width = MeasureTextUI(text, em, bold);
    // Hinted advances differ between atlas sizes by several per cent, so one proportional
    // shrink can still overflow: shrink again against the width measured at the new size.
    for (int tries = 0; tries < 4 && width > box.width && width > 0.0f && box.width > 0.0f;
         ++tries) {
        // Text 200 wide in a box of 150 goes from 40 to 30. If the smaller atlas then measures
        // 153, the next pass gives about 29.4. After four passes any remaining overflow is
        // accepted.
        em *= box.width / width;
        width = MeasureTextUI(text, em, bold);
    }
    float left = box.x;
    if (a == Align::Center) left = box.x + (box.width - width) * 0.5f;
    if (a == Align::Right) left = box.x + box.width - width;
    const float k = OutputScale();
    DrawTextOutput(text, canvas_.x + left * k, canvas_.y + (box.y + box.height * 0.5f) * k, em * k,
                   c, bold);
}

// ---- frame signatures ----

void Renderer::BeginSignature() {
    // From here to EndSignature the frame is hashed and not drawn. The same calls with the same
    // values in the same order give the same number.
    signing_ = true;
    signature_ = 14695981039346656037ull;  // FNV-1a
}

std::uint64_t Renderer::EndSignature() {
    signing_ = false;
    return signature_;
}

// Every byte feeds into all later steps, so order counts. Raw memory is hashed, so a struct with
// padding could give different results for equal values.
void Renderer::SignBytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        signature_ ^= p[i];
        signature_ *= 1099511628211ull;
    }
}

// ---- read back ----

bool Renderer::ReadPixelsRGB(std::vector<std::uint8_t>& out, int& w, int& h) {
    // Gives tightly packed RGB rows, top row first. A window yields only the canvas area and only
    // during an open frame, because its back buffer is undefined once presented; the offscreen
    // surface can be read at any time. After a failure `out`, `w` and `h` may already have
    // changed.
    if (!renderer_) return false;
    FlushQuads();
    if (!target_) {
        if (!frameOpen_) return false;
        const SDL_Rect area{static_cast<int>(canvas_.x), static_cast<int>(canvas_.y),
                            static_cast<int>(std::lround(canvas_.width)),
                            static_cast<int>(std::lround(canvas_.height))};
        if (area.w <= 0 || area.h <= 0) return false;
        w = area.w;
        h = area.h;
        out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
        return SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_RGB24, out.data(), w * 3) ==
               0;
    }
    // The surface is read directly below, so SDL must first finish the commands it still holds.
    SDL_RenderFlush(renderer_);
    w = target_->w;
    h = target_->h;
    out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    if (SDL_LockSurface(target_) != 0) return false;
    const int rc = SDL_ConvertPixels(w, h, target_->format->format, target_->pixels, target_->pitch,
                                     SDL_PIXELFORMAT_RGB24, out.data(), w * 3);
    SDL_UnlockSurface(target_);
    return rc == 0;
}

bool Renderer::SavePNG(const std::string& path) {
#ifdef __EMSCRIPTEN__
    (void)path;
    return false;
#else
    std::vector<std::uint8_t> rgb;
    int w = 0, h = 0;
    if (!ReadPixelsRGB(rgb, w, h)) return false;
    // The surface borrows the memory of `rgb` and does not copy it, so the vector has to outlive
    // it.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(rgb.data(), w, h, 24, w * 3, SDL_PIXELFORMAT_RGB24);
    if (!s) return false;
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
#endif
}

}  // namespace engine::render
