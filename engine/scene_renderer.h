#pragma once
// Draws a World: the camera's view of every active SpriteRenderer and TextLabel, then the
// user interface on top. It owns no objects and keeps no per-object state, so any scene can
// be drawn; a warm frame allocates nothing.
//
// Order: world pieces as the world's draw list keeps them (engine/draw_list.h: by
// sortingOrder, ties in hierarchy order); then UICanvas layers by their sorting order, each
// back to front as UISystem::ForEachVisible visits it.
#include <cstdint>
#include <functional>

#include "engine/math.h"

namespace engine {

namespace render {
class Renderer;
}
class World;
class UIElement;
class UIButton;

class SceneRenderer {
  public:
    /// How a button looks while a finger holds it: its images and texts shrink about the
    /// button's centre and darken.
    static constexpr float kPressedScale = 0.95f;
    static constexpr float kPressedDarken = 0.8f;

    explicit SceneRenderer(render::Renderer& renderer);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Makes the world's UIText::PreferredWidth measure with this renderer's fonts. The
    /// destructor (or Detach) puts the estimate back.
    void Attach(World& world);
    void Detach();

    /// Begins the renderer's frame and draws the world and its user interface. Ending the
    /// frame (presenting) is the caller's: a window's frame can still be read back until then,
    /// which is how end-of-frame screen captures see what was drawn.
    void DrawFrame(World& world);

    /// What DrawFrame would draw now, as a hash, without drawing: equal signatures, equal
    /// pictures.
    std::uint64_t FrameSignature(World& world);

    /// The field behind everything (the scene's background sprite usually covers it).
    Color clearColor = Hex(0x0B1230);

    /// What the last DrawFrame drew, for tests and the frame statistics.
    int lastWorldItems() const { return lastWorldItems_; }
    int lastUIItems() const { return lastUIItems_; }

  private:
    void DrawWorld(World& world);
    void DrawElement(UIElement& element);

    render::Renderer& renderer_;
    World* attached_ = nullptr;
    // Built once: ForEachVisible takes a std::function, and a fresh lambda each frame could
    // allocate.
    std::function<void(UIElement&)> drawElement_;
    int lastWorldItems_ = 0;
    int lastUIItems_ = 0;
};

}  // namespace engine
