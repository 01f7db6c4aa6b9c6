#pragma once
// Draws white procedural shapes and text, tinted, onto a fixed-size logical canvas that
// is letterboxed into the window. Knows nothing about the game; the scene calls it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/shape_masks.h"
#include "engine/render/shapes.h"

struct SDL_Window;
struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine::render {

/// The world rectangle that maps onto the whole logical canvas (orthographic camera, y up).
struct View {
    Rect world;
};

class Renderer {
  public:
    Renderer() = default;
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// window == nullptr: offscreen software target of exactly the logical size, which needs
    /// no display (works with SDL_VIDEODRIVER=dummy). Fails when no renderer or font is usable.
    bool Init(SDL_Window* window, int logicalWidth, int logicalHeight);
    void Shutdown();

    /// Clears the canvas and the bars beside it to `clear`; drawing is clipped to the canvas.
    void BeginFrame(Color clear);
    /// Presents (window) or finishes the offscreen frame.
    void EndFrame();

    void SetView(const View& v) { view_ = v; }
    const View& GetView() const { return view_; }
    /// Glow: later shapes add their light instead of covering (text always blends normally).
    void SetAdditive(bool additive) { additive_ = additive; }
    /// Unrotated shapes in a row that share a texture and a blend mode go out as one geometry
    /// call. On by default where a GPU draws; tests turn it on for the software renderer.
    void SetQuadBatching(bool on) {
        FlushQuads();
        batchQuads_ = on;
    }

    // World space: y up, centre and size in world units, rotation counter-clockwise.
    void DrawShape(Shape s, Vec2 center, Vec2 size, float rotationDeg, Color c);
    /// Centred on `center`; `heightWorld` is the font size (em); capitals and digits sit centred.
    void DrawText(std::string_view text, Vec2 center, float heightWorld, Color c, bool bold = true);

    // Canvas space: logical pixels, y down, origin top-left; rotation counter-clockwise on screen.
    void DrawShapeUI(Shape s, const Rect& pixels, float rotationDeg, Color c);
    /// Limits later drawing to `pixels` (canvas space) within the canvas; nullptr lifts the limit
    /// (so does BeginFrame). False, and nothing changed, when the limit would be empty.
    bool SetClipUI(const Rect* pixels);
    /// Vertically centred in `box`, aligned horizontally; shrinks to fit when wider than the box.
    void DrawTextUI(std::string_view text, const Rect& box, float heightPx, Color c, Align a,
                    bool bold = true);
    /// Advance width in logical pixels at that font size.
    float MeasureTextUI(std::string_view text, float heightPx, bool bold = true) const;

    /// Between these two, drawing reaches nothing: every call only folds what it would draw
    /// (in output pixels, after the view and the letterbox) into a hash. Two frames with the
    /// same signature look the same, so a window can skip drawing a frame that did not change.
    void BeginSignature();
    std::uint64_t EndSignature();

    /// RGB24 pixels of the canvas (tightly packed rows, top first): offscreen, the last frame
    /// drawn; in a window, the frame being drawn, in output pixels, between BeginFrame and
    /// EndFrame only (the back buffer is gone after presenting, so then it returns false).
    /// The vector is reused, so a warm caller does not allocate.
    bool ReadPixelsRGB(std::vector<std::uint8_t>& out, int& w, int& h);
    /// Writes the last finished offscreen frame; false on failure and on the web.
    bool SavePNG(const std::string& path);

    /// Where a logical canvas sits inside a window of that pixel size: aspect kept, centred,
    /// origin on a whole pixel.
    static Rect LetterboxRect(int windowW, int windowH, int logicalW, int logicalH);
    /// Output pixel -> logical canvas pixel for a canvas placed at `letterbox`.
    static Vec2 PixelToCanvas(Vec2 pixel, const Rect& letterbox, int logicalW);
    /// Window coordinates as in mouse events (points on high-DPI screens) -> logical canvas pixel.
    /// Touch events are normalised: multiply by the window size (SDL_GetWindowSize) first.
    Vec2 WindowToCanvas(Vec2 windowPoint) const;
    Vec2 WorldToCanvas(Vec2 world) const;
    Vec2 CanvasToWorld(Vec2 canvas) const;

    int LogicalWidth() const { return logicalW_; }
    int LogicalHeight() const { return logicalH_; }
    /// The canvas inside the output, in output pixels, as of the last BeginFrame.
    const Rect& CanvasRect() const { return canvas_; }
    /// Every texture this renderer ever created; flat once warm.
    int TexturesCreated() const { return texturesCreated_; }
    SDL_Renderer* Sdl() const { return renderer_; }

    static constexpr std::array<int, 6> kShapeLevels{16, 32, 64, 128, 256, 512};
    static constexpr std::array<int, 21> kTextBuckets{
        8, 10, 12, 14, 16, 19, 23, 27, 32, 38, 45, 54, 64, 76, 91, 108, 128, 152, 181, 215, 256};

  private:
    struct Rgba8 {
        std::uint8_t r, g, b, a;
        constexpr bool operator==(const Rgba8&) const = default;
    };
    static constexpr Rgba8 kUntinted{255, 255, 255, 255};
    /// A colour's bytes; a run of pieces in one colour converts it once.
    Rgba8 Bytes(Color c);
    /// Sets a texture's colour, alpha and blend mode, unless the last call gave it the same.
    void Tint(SDL_Texture* tex, Rgba8 c, int mode);
    void UpdateCanvasRect();
    void SignBytes(const void* data, std::size_t size);
    template <class T>
    void Sign(const T& value) {
        SignBytes(&value, sizeof value);
    }
    /// The canvas's clip in output pixels (set by BeginFrame).
    SDL_Rect WholeCanvasPixels() const;
    SDL_Texture* Upload(int w, int h, const std::uint32_t* argb) const;
    bool CreateSolidTexture();
    SDL_Texture* ShapeTexture(Shape s, float neededPx, bool byCorner) const;
    SDL_Texture* ShapeMask(Shape s, std::size_t level) const;
    /// Output-pixel drawing; angle is SDL's (clockwise on screen).
    void DrawShapeOutput(Shape s, float cx, float cy, float w, float h, float sdlAngle, Color c);
    /// Queues an unrotated copy of the whole texture; copies of one texture and blend mode in
    /// a row (hundreds of balls, their glows) go to the device as one geometry call.
    void QueueQuad(SDL_Texture* tex, int mode, float x, float y, float w, float h, Color c);
    /// Sends the queued copies; every other kind of drawing comes after calling it.
    void FlushQuads();
    /// `tex` is already tinted for the unrotated path.
    void DrawNineSlice(SDL_Texture* tex, int texSize, float cx, float cy, float w, float h,
                       float cornerPx, float sdlAngle, Color c);
    /// Text with its horizontal start and vertical centre in output pixels.
    void DrawTextOutput(std::string_view text, float left, float centerY, float emPx, Color c,
                        bool bold);
    /// The atlas for the smallest bucket not below `emOutputPx` (built on first use).
    const GlyphAtlas* AtlasFor(float emOutputPx, bool bold, SDL_Texture** texture) const;
    float OutputScale() const {
        return canvas_.width > 0.0f ? canvas_.width / static_cast<float>(logicalW_) : 1.0f;
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* target_ = nullptr;  // offscreen only
    bool ttfStarted_ = false;
    int logicalW_ = 0;
    int logicalH_ = 0;
    Rect canvas_;
    View view_;
    bool additive_ = false;
    bool frameOpen_ = false;  // between BeginFrame and EndFrame
    bool signing_ = false;
    std::uint64_t signature_ = 0;

    struct QuadVertex {
        float x, y;
        Rgba8 tint;
        float u, v;
    };
    bool batchQuads_ = false;  // a GPU renderer: runs of copies are batched
    SDL_Texture* quadTexture_ = nullptr;
    int quadMode_ = 0;
    std::vector<QuadVertex> quadVertices_;  // four a quad
    std::vector<int> quadIndices_;          // six a quad; kept across frames

    mutable std::array<std::array<SDL_Texture*, kShapeLevels.size()>, kShapeCount> shapes_{};
    SDL_Texture* solid_ = nullptr;

    std::array<std::string, 2> fontFiles_;                // [regular, bold]
    std::array<std::vector<std::uint8_t>, 2> fontBytes_;  // their contents, read once
    struct TextAtlas {
        std::unique_ptr<GlyphAtlas> glyphs;
        SDL_Texture* texture = nullptr;
        bool failed = false;
    };
    mutable std::array<std::array<TextAtlas, kTextBuckets.size()>, 2> atlases_{};
    mutable int texturesCreated_ = 0;

    Color bytesOf_{-1.0f, -1.0f, -1.0f, -1.0f};
    Rgba8 bytes_{0, 0, 0, 0};
    // Every tint goes through Tint, so this is what the texture still has.
    struct Tinted {
        SDL_Texture* texture = nullptr;
        Rgba8 rgba{0, 0, 0, 0};
        int mode = -1;
    };
    mutable Tinted tinted_;  // a new texture (made in const lookups) resets it
};

/// A bold or regular sans font file found through fontconfig (DejaVu Sans preferred), or the
/// bundled file on the web; "" if none exists.
std::string FindFontFile(bool bold);

}  // namespace engine::render
