/*
 * Keeps the object tree consistent while objects are switched, reordered and moved between
 * parents, and answers searches over it. An object's sibling list is its parent's children_, or
 * the world's roots_ when it has no parent; set_parent enters a parentless object into roots_ only
 * if it was live. Tree edits call template_changed before they touch a list, and set_parent
 * reports live state, activity and the new parent to the world once the links and the pose are in
 * place.
 */
#include "platform/core/object.h"

#include "platform/core/registry.h"
#include "platform/core/world.h"

#include <algorithm>

namespace platform
{
void Object::set_active(bool active)
{
    // Setting the same value again stops here, so the world hears only of real changes.
    if (active == active_self_)
        return;
    active_self_ = active;
    world_->activate_changed(*this, !active);
}

Object* Object::child(int index) const
{
    if (index < 0 || index >= static_cast<int>(children_.size()))
        return nullptr;
    return children_[static_cast<size_t>(index)];
}

int Object::sibling_index() const
{
    const PooledList<Object*>& list = parent_ ? parent_->children_ : world_->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    // An object found in no list also reports 0.
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Object::set_sibling_index(int index)
{
    PooledList<Object*>& list = parent_ ? parent_->children_ : world_->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end())
        return;
    world_->template_changed(*this);
    list.erase(it);
    // Clamping after the erase makes the end of the shortened list the largest index. Moving the
    // first of three siblings to 2 leaves two, and inserting at 2 puts it last.
    // set_as_last_sibling relies on this.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

bool Object::is_descendant_of(const Object& ancestor) const
{
    for (const Object* o = this; o; o = o->parent_)
        if (o == &ancestor)
            return true;
    return false;
}

Object* Object::root()
{
    Object* o = this;
    while (o->parent_)
        o = o->parent_;
    return o;
}

void Object::set_parent(Object* new_parent, bool keep_world_pose)
{
    if (new_parent == parent_)
        return; // already there (a top-level object stays at the top)
    // The test counts the object itself, so it cannot become its own parent either. A cycle would
    // keep root() and path() from ending.
    if (new_parent && new_parent->is_descendant_of(*this))
    {
        report_fault("set_parent: " + path() + " cannot become a child of its own descendant " +
                     new_parent->path());
        return;
    }
    world_->template_changed(*this);
    if (new_parent)
        world_->template_changed(*new_parent);
    // Read before the links change, while the pose still follows from the old parent.
    vec3 world_pos = transform_.position();
    quat world_rot = transform_.rotation();
    vec3 world_scale = transform_.lossy_scale();

    PooledList<Object*>& old_list = parent_ ? parent_->children_ : world_->roots_;
    auto it = std::find(old_list.begin(), old_list.end(), this);
    if (it != old_list.end())
        old_list.erase(it);
    bool was_live = live_;
    parent_ = new_parent;
    if (new_parent)
        new_parent->children_.push_back(this);
    else if (was_live)
        world_->roots_.push_back(this);

    if (keep_world_pose)
    {
        if (new_parent)
        {
            const Transform& pt = new_parent->transform_;
            transform_.local_position_ = pt.inverse_transform_point(world_pos);
            transform_.local_rotation_ = glm::normalize(glm::inverse(pt.rotation()) * world_rot);
            vec3 ps = pt.lossy_scale();
            // World scale 6 under a parent scale of 2 gives 3. Where the parent's scale is 0 the
            // world scale is taken undivided.
            transform_.local_scale_ = vec3(ps.x != 0 ? world_scale.x / ps.x : world_scale.x,
                                           ps.y != 0 ? world_scale.y / ps.y : world_scale.y,
                                           ps.z != 0 ? world_scale.z / ps.z : world_scale.z);
        }
        else
        {
            transform_.local_position_ = world_pos;
            transform_.local_rotation_ = world_rot;
            transform_.local_scale_ = world_scale;
        }
    }
    transform_.touched();

    // Under a parent the object takes on the parent's live state; at the top it keeps its own.
    bool now_live = new_parent ? new_parent->live_ : was_live;
    bool was_active = active_in_hierarchy_;
    world_->set_live(*this, now_live);
    world_->activate_changed(*this, was_active);
    world_->notify_parent_changed(*this);
}

Object* Object::find_child(std::string_view child_name) const
{
    // "a/b" looks for a child "a", then for "b" inside it. The first child named "a" decides the
    // result, even if it has no "b".
    size_t slash = child_name.find('/');
    std::string_view head = child_name.substr(0, slash);
    for (Object* c : children_)
        if (c->name == head)
            return slash == std::string_view::npos ? c
                                                   : c->find_child(child_name.substr(slash + 1));
    return nullptr;
}

std::string Object::path() const
{
    std::string p = parent_ ? parent_->path() : std::string();
    p += '/';
    p += name;
    return p;
}

Component* Object::get_component(const TypeInfo& type) const
{
    // Compares TypeInfo addresses, so only the exact type matches, whereas the template version
    // asks is_kind_of.
    for (Component* c : components_)
        if (&c->type() == &type)
            return c;
    return nullptr;
}

Component* Object::add_component(const TypeInfo& type)
{
    return world_->add_component(*this, type);
}
} // namespace platform
