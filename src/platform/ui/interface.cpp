#include "platform/ui/interface.h"

#include "platform/core/screen.h"
#include "platform/core/services.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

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

// The safe area in pixels; insets that leave less than a pixel are ignored rather than turning
// the canvas inside out.
void safe_area(const Screen& insets, vec2 screen, vec2& lo, vec2& hi)
{
    lo = vec2(float(insets.safe_left), float(insets.safe_bottom));
    hi = screen - vec2(float(insets.safe_right), float(insets.safe_top));
    lo = glm::max(lo, vec2(0));
    hi = glm::min(hi, screen);
    if (hi.x - lo.x < 1 || hi.y - lo.y < 1)
    {
        lo = vec2(0);
        hi = screen;
    }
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

void InterfaceLayout::fit_to_screen(const Canvas& canvas, RectTransform& rect, vec2 screen,
                                    std::span<InterfaceElement> elements)
{
    const Canvas::ScreenFit& fit = canvas.screen_fit;
    if (!rect.on_screen_ || (fit.max_screen_share <= 0 && !fit.keep_on_screen))
        return;
    // Every rectangle of the canvas moves alike, the canvas's own too (drawn or not), so that
    // what is drawn and what is hit stay together.
    auto each_rect = [&](auto&& move) {
        for (vec2& p : rect.corners_)
            p = move(p);
        for (InterfaceElement& e : elements)
            if (e.rect != &rect)
                for (vec2& p : e.rect->corners_)
                    p = move(p);
    };
    const vec2 c[4] = {rect.corners_[0], rect.corners_[1], rect.corners_[2], rect.corners_[3]};
    const float width = glm::length(c[1] - c[0]);
    const float widest = fit.max_screen_share * std::min(screen.x, screen.y);
    // Where the canvas stands in the world.
    const vec2 bottom = c[0] + (c[1] - c[0]) * rect.pivot.x;
    const vec2 top = c[3] + (c[2] - c[3]) * rect.pivot.x;
    const vec2 pivot = bottom + (top - bottom) * rect.pivot.y;
    if (fit.max_screen_share > 0 && width > widest)
    {
        const float k = widest / width;
        each_rect([&](vec2 p) { return pivot + (p - pivot) * k; });
        for (InterfaceElement& e : elements)
            e.canvas_scale *= k;
    }
    // Only a canvas standing on the screen is pushed back whole: one whose place has left the
    // screen (a unit gone past the camera's side) would sit at the edge with nothing beside it.
    if (!fit.keep_on_screen || pivot.x < 0 || pivot.y < 0 || pivot.x > screen.x ||
        pivot.y > screen.y)
        return;
    vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    each_rect([&](vec2 p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
        return p;
    });
    // Wider or taller than the screen, it stays where it is along that side.
    vec2 shift(0);
    for (int axis = 0; axis < 2; ++axis)
        if (hi[axis] - lo[axis] <= screen[axis])
            shift[axis] = lo[axis] < 0              ? -lo[axis]
                          : hi[axis] > screen[axis] ? screen[axis] - hi[axis]
                                                    : 0.0f;
    if (shift != vec2(0))
        each_rect([&](vec2 p) { return p + shift; });
}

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
    if (RowLayout* row = o.get_component<RowLayout>(); row && rect)
        row->arrange(o, portrait);
    // A canvas inside another is laid out and drawn as part of it.
    for (Object* child : o.children())
        place(*child, rect ? rect : parent, canvas, scale, camera, portrait, out);
}

void InterfaceLayout::run(World& world, vec2 screen, std::vector<InterfaceElement>& out)
{
    out.clear();
    // Room for every rectangle of the scene, shown or not: a panel that opens later (the upgrade
    // cards) then finds the list grown, whichever of the callers' lists it is laid out into.
    // A power of two, so a count that creeps up by a few does not grow the list each time.
    out.reserve(std::bit_ceil(world.count_of_type<RectTransform>()));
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
            // The hit tests lay out again and again within a frame: a turn it already has is
            // left alone, since setting it anew through the parents wobbles its last bits.
            if (c->faceCamera &&
                std::abs(glm::dot(o.transform().rotation(), pose.rotation)) < 1 - 1e-6f)
                o.transform().set_rotation(pose.rotation);
            const size_t first = out.size();
            place(o, rect, *c, 1, &pose, false, out);
            fit_to_screen(*c, *rect, screen, std::span(out).subspan(first));
            continue;
        }
        // Screen space: the canvas is the screen's safe area, in canvas units scaled to pixels,
        // so whatever anchors to its edges stays clear of a notch.
        vec2 lo, hi;
        safe_area(world.services().screen(), screen, lo, hi);
        const vec2 area = hi - lo;
        float s = c->scale_factor(area);
        if (rect)
        {
            rect->size_ = area / s;
            rect->pivot = {0.5f, 0.5f};
        }
        vec3 centre((lo + hi) * 0.5f, 0);
        if (o.transform().position() != centre)
            o.transform().set_position(centre);
        o.transform().set_rotation(quat(1, 0, 0, 0));
        if (o.transform().lossy_scale() != vec3(s, s, 1))
            o.transform().set_local_scale({s, s, 1});
        place(o, rect, *c, s, nullptr, area.y > area.x, out);
    }
}

void raycast_interface(World& world, vec2 point, std::vector<Object*>& hits)
{
    hits.clear();
    thread_local std::vector<InterfaceElement> elements;
    InterfaceLayout::run(world, screen_size(world), elements);
    hits.reserve(elements.capacity()); // the most that can be under the point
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

Button* InterfaceEvents::focused() const
{
    Button* b = focus_.get();
    return b && b->enabled() && b->answers() && b->object().active_in_hierarchy() ? b : nullptr;
}

void InterfaceEvents::reachable_buttons(std::vector<Button*>& out)
{
    out.clear();
    std::vector<InterfaceElement>& elements = reach_layout_;
    InterfaceLayout::run(world_, screen_size(world_), elements);
    std::vector<Object*>& hits = reach_hits_;
    for (const InterfaceElement& e : elements)
    {
        Button* b = e.object->get_component<Button>();
        if (!b || !b->enabled() || !b->answers() || !e.rect->on_screen() ||
            std::find(out.begin(), out.end(), b) != out.end())
            continue;
        raycast_interface(world_, e.rect->screen_center(), hits);
        if (!hits.empty() && hits.front()->get_component_in_parent<Button>() == b)
            out.push_back(b);
    }
}

namespace
{
constexpr float kStickFlick = 0.6f;  // of full travel: a flick moves the focus once
constexpr float kStickReturn = 0.3f; // back below this, the next flick may come
constexpr float kSideWeight = 2;     // a step sideways counts this much more than one ahead

vec2 centre_of(Button& b)
{
    return b.object().get_component<RectTransform>()->screen_center();
}
} // namespace

void InterfaceEvents::navigate(Input& in)
{
    vec2 dir{0, 0};
    if (in.key_down("Pad Left"))
        dir = {-1, 0};
    else if (in.key_down("Pad Right"))
        dir = {1, 0};
    else if (in.key_down("Pad Up"))
        dir = {0, 1};
    else if (in.key_down("Pad Down"))
        dir = {0, -1};
    const vec2 stick = in.stick();
    const float travel = glm::length(stick);
    if (!stick_out_ && travel >= kStickFlick && dir == vec2(0))
        dir = std::abs(stick.x) > std::abs(stick.y) ? vec2(stick.x > 0 ? 1 : -1, 0)
                                                    : vec2(0, stick.y > 0 ? 1 : -1);
    stick_out_ = travel >= kStickFlick || (stick_out_ && travel > kStickReturn);
    const bool press = in.key_down("Pad A");
    if (dir == vec2(0) && !press)
        return;
    std::vector<Button*> buttons;
    reachable_buttons(buttons);
    Button* current = focused();
    if (!current || std::find(buttons.begin(), buttons.end(), current) == buttons.end())
    {
        // The first touch shows the focus on the topmost, then leftmost button.
        Button* first = nullptr;
        for (Button* b : buttons)
        {
            const vec2 c = centre_of(*b);
            if (!first || c.y > centre_of(*first).y + 0.5f ||
                (std::abs(c.y - centre_of(*first).y) <= 0.5f && c.x < centre_of(*first).x))
                first = b;
        }
        focus_ = first ? Ref<Button>(first) : Ref<Button>();
        return;
    }
    if (press)
    {
        current->click();
        return;
    }
    Button* best = nullptr;
    float best_cost = 0;
    const vec2 from = centre_of(*current);
    for (Button* b : buttons)
    {
        const vec2 d = centre_of(*b) - from;
        const float ahead = glm::dot(d, dir);
        const float side = std::abs(d.x * dir.y - d.y * dir.x);
        // Only what lies within 45 degrees of the direction is that way.
        if (b == current || ahead < 1 || side > ahead)
            continue;
        const float cost = ahead + kSideWeight * side;
        if (!best || cost < best_cost)
        {
            best = b;
            best_cost = cost;
        }
    }
    if (best)
        focus_ = best;
}

void InterfaceEvents::animate(float)
{
    Input& in = world_.input();
    if (in.pointer_down())
        focus_ = {};
    const bool claimed = pad_claimed_;
    pad_claimed_ = false;
    if (!claimed)
        navigate(in);
    if (in.pointer_down())
    {
        if (pressed_)
            pressed_->set_pressed(false);
        Button* b = button_under(in.pointer_position());
        pressed_ = b && b->answers() ? Ref<Button>(b) : Ref<Button>();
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

void InterfaceEvents::render()
{
    InterfaceLayout::run(world_, screen_size(world_), laid_out_);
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
    thread_local std::vector<InterfaceElement> elements; // only its room is kept
    InterfaceLayout::run(world, screen_size(world), elements);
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
