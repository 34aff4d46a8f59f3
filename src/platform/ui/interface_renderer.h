// Draws the laid-out interface over the scene: images (simple, sliced, filled, vector icons) and
// text, with a button's state tint on its image, and the game controller's focus frame. Needs a GL
// context; the window backend adds it as an overlay.
#pragma once

#include "platform/ui/font.h"
#include "platform/ui/interface.h"
#include "platform/ui/ui_batch.h"

#include <memory>

namespace platform
{
class InterfaceRenderer
{
public:
    static std::unique_ptr<InterfaceRenderer> create(World& world, TextureCache& textures,
                                                     std::string* error);
    void draw(glm::ivec2 viewport);
    int elements_drawn() const { return drawn_; }

private:
    InterfaceRenderer(World& world, std::unique_ptr<UiBatch> batch)
        : world_(world), batch_(std::move(batch))
    {
    }
    void draw_image(const InterfaceElement& e);
    void draw_icon(const InterfaceElement& e, const struct Icon& icon, Color color);
    void draw_text(const InterfaceElement& e);
    void draw_focus(); // the game controller's focus frame, on top of everything
    World& world_;
    std::unique_ptr<UiBatch> batch_;
    std::vector<InterfaceElement> elements_;
    TextLayout layout_; // each label's in turn, kept for its buffers
    int drawn_ = 0;
};
} // namespace platform
