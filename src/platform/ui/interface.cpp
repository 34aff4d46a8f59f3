#include "platform/ui/interface.h"

#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

#include <algorithm>

namespace platform
{
namespace
{
// The canvas an object belongs to: its nearest Canvas, self included.
bool is_nested_canvas(const Canvas& c)
{
    for (Object* p = c.object().parent(); p; p = p->parent())
        if (p->get_component<Canvas>())
            return true;
    return false;
}

bool inside_quad(const vec2* q, vec2 p)
{
    // Convex quad in either winding: the point is on the same side of all four edges.
    int sign = 0;
    for (int i = 0; i < 4; ++i)
    {
        vec2 a = q[i], b = q[(i + 1) % 4];
        float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        int s = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
        if (s == 0)
            continue;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return false;
    }
    return true;
}
} // namespace

void InterfaceLayout::place(Object& o, RectTransform* parent, Canvas& canvas, float scale,
                            const CameraPose* camera, bool portrait,
                            std::vector<InterfaceElement>& out)
{
    if (!o.active_in_hierarchy())
        return;
    RectTransform* rect = o.get_component<RectTransform>();
    if (rect && parent && &o != &canvas.object())
    {
        if (PortraitLayout* turned = o.get_component<PortraitLayout>())
            turned->apply(*rect, portrait);
        // Parent rectangle in the parent's local space, its pivot at the origin.
        vec2 psize = parent->size_;
        vec2 pmin = -parent->pivot * psize, pmax = pmin + psize;
        vec2 amin = pmin + (pmax - pmin) * rect->anchorMin;
        vec2 amax = pmin + (pmax - pmin) * rect->anchorMax;
        rect->size_ = (amax - amin) + rect->sizeDelta;
        vec2 ref = amin + (amax - amin) * rect->pivot;
        vec3 local = o.transform().local_position();
        // Someone moved the object since we placed it: that move is the new anchored position.
        if (rect->placed_ && vec2(local) != rect->last_local_)
            rect->anchoredPosition = vec2(local) - ref;
        vec2 want = ref + rect->anchoredPosition;
        if (vec2(local) != want)
            o.transform().set_local_position({want.x, want.y, local.z});
        rect->last_local_ = want;
        rect->placed_ = true;
    }
    if (rect)
    {
        const glm::mat4 m = o.transform().local_to_world();
        vec2 lo = -rect->pivot * rect->size_, hi = lo + rect->size_;
        const vec2 local[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
        rect->on_screen_ = true;
        for (int i = 0; i < 4; ++i)
        {
            vec3 w = vec3(m * vec4(local[i], 0, 1));
            if (camera)
            {
                vec3 s = world_to_screen(*camera, w);
                rect->corners_[i] = vec2(s);
                if (s.z <= camera->near_plane)
                    rect->on_screen_ = false;
            }
            else
                rect->corners_[i] = vec2(w);
        }
        Image* image = o.get_component<Image>();
        Text* text = o.get_component<Text>();
        if (image && !image->enabled())
            image = nullptr;
        if (text && !text->enabled())
            text = nullptr;
        if ((image || text) && rect->on_screen_)
        {
            float px = scale;
            if (camera)
            {
                float w = glm::length(rect->corners_[1] - rect->corners_[0]);
                px = rect->size_.x > 0 ? w / rect->size_.x : 1;
            }
            out.push_back({&o, rect, image, text, &canvas, px});
        }
    }
    // A canvas inside another is laid out and drawn as part of it.
    for (Object* child : o.children())
        place(*child, rect ? rect : parent, canvas, scale, camera, portrait, out);
}

void InterfaceLayout::run(World& world, vec2 screen, std::vector<InterfaceElement>& out)
{
    out.clear();
    // The hit tests lay the interface out several times a frame: the lists keep their room.
    thread_local std::vector<Canvas*> canvases;
    canvases.clear();
    world.find_objects_of_type(canvases);
    std::erase_if(canvases, [](Canvas* c) { return is_nested_canvas(*c); });
    auto before = [](const Canvas* a, const Canvas* b) {
        bool wa = a->renderMode == Canvas::RenderMode::WorldSpace;
        bool wb = b->renderMode == Canvas::RenderMode::WorldSpace;
        if (wa != wb)
            return wa; // world-space canvases lie under the overlay
        return a->sortingOrder < b->sortingOrder;
    };
    // A stable insertion sort: a scene has a handful of canvases, and std::stable_sort would
    // take a buffer from the heap at every hit test.
    for (size_t i = 1; i < canvases.size(); ++i)
        for (size_t j = i; j > 0 && before(canvases[j], canvases[j - 1]); --j)
            std::swap(canvases[j], canvases[j - 1]);
    Camera* cam = Camera::main(world);
    CameraPose pose;
    if (cam)
    {
        pose = cam->pose();
        pose.screen = screen;
    }
    for (Canvas* c : canvases)
    {
        Object& o = c->object();
        RectTransform* rect = o.get_component<RectTransform>();
        if (c->renderMode == Canvas::RenderMode::WorldSpace)
        {
            if (!cam || !rect)
                continue;
            rect->size_ = rect->sizeDelta;
            if (c->faceCamera)
                o.transform().set_rotation(pose.rotation);
            place(o, rect, *c, 1, &pose, false, out);
            continue;
        }
        // Screen space: the canvas is the screen, in canvas units scaled to pixels.
        float s = c->scale_factor(screen);
        if (rect)
        {
            rect->size_ = screen / s;
            rect->pivot = {0.5f, 0.5f};
        }
        vec3 centre(screen * 0.5f, 0);
        if (o.transform().position() != centre)
            o.transform().set_position(centre);
        o.transform().set_rotation(quat(1, 0, 0, 0));
        if (o.transform().lossy_scale() != vec3(s, s, 1))
            o.transform().set_local_scale({s, s, 1});
        place(o, rect, *c, s, nullptr, screen.y > screen.x, out);
    }
}

void raycast_interface(World& world, vec2 point, std::vector<Object*>& hits)
{
    hits.clear();
    thread_local std::vector<InterfaceElement> elements;
    InterfaceLayout::run(world, screen_size(), elements);
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
    {
        bool target =
            (it->image && it->image->raycastTarget) || (it->text && it->text->raycastTarget);
        if (target && inside_quad(it->rect->screen_corners(), point))
            hits.push_back(it->object);
    }
}

bool point_over_interface(World& world, vec2 point)
{
    thread_local std::vector<Object*> hits;
    raycast_interface(world, point, hits);
    return !hits.empty();
}

bool pointer_over_interface(World& world)
{
    return point_over_interface(world, world.input().pointer_position());
}

Button* InterfaceEvents::button_under(vec2 point)
{
    thread_local std::vector<Object*> hits;
    raycast_interface(world_, point, hits);
    // The topmost target takes the pointer; the button is the nearest one on it or above it.
    return hits.empty() ? nullptr : hits.front()->get_component_in_parent<Button>();
}

void InterfaceEvents::animate(float)
{
    Input& in = world_.input();
    if (in.pointer_down())
    {
        if (pressed_)
            pressed_->set_pressed(false);
        Button* b = button_under(in.pointer_position());
        pressed_ = b && b->interactable ? Ref<Button>(b) : Ref<Button>();
        if (pressed_)
            pressed_->set_pressed(true);
    }
    if (in.pointer_up())
    {
        Ref<Button> pressed = pressed_;
        pressed_ = {};
        if (pressed)
        {
            pressed->set_pressed(false);
            if (button_under(in.pointer_position()) == pressed.get())
                pressed->click();
        }
    }
}

bool click_interface_object(World& world, const std::string& name, std::string& error)
{
    Object* o = world.find(name);
    if (!o)
    {
        error = "no active object named \"" + name + "\" (not found)";
        return false;
    }
    return click_interface_object(world, *o, error);
}

bool click_interface_object(World& world, Object& o, std::string& error)
{
    const std::string name = o.name;
    RectTransform* rect = o.get_component<RectTransform>();
    if (!rect)
    {
        error = "\"" + name + "\" is not an interface object (not found)";
        return false;
    }
    std::vector<InterfaceElement> elements;
    InterfaceLayout::run(world, screen_size(), elements);
    if (!rect->on_screen())
    {
        error = "\"" + name + "\" is not on screen (not found)";
        return false;
    }
    world.subsystem<InterfaceEvents>(); // clicks need the pointer fed to buttons
    vec2 centre = rect->screen_center();
    world.input().press_pointer(centre);
    world.input().release_pointer(centre);
    return true;
}
} // namespace platform
