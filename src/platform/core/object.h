// Objects: a name, tag, layer, active flag, place in the hierarchy, a transform and components.
// The world owns every object and component; everyone else holds Refs.
#pragma once

#include "platform/core/list_alloc.h"
#include "platform/core/ref.h"
#include "platform/core/transform.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform
{
class Component;
class World;
struct TypeInfo;
struct CopyPlan;

class Object final : public Handled
{
public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0; // 0..31, named in the project settings

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    World& world() const { return *world_; }

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool active);
    bool compare_tag(std::string_view t) const { return tag == t; }

    Object* parent() const { return parent_; }
    const PooledList<Object*>& children() const { return children_; }
    int child_count() const { return static_cast<int>(children_.size()); }
    Object* child(int index) const; // nullptr when out of range
    int sibling_index() const;
    void set_sibling_index(int index);
    void set_as_last_sibling() { set_sibling_index(static_cast<int>(1u << 30)); }
    // keep_world_pose: the world pose stays and the local pose is recomputed.
    void set_parent(Object* new_parent, bool keep_world_pose = true);
    void detach() { set_parent(nullptr, true); }
    Object* root();
    bool is_descendant_of(const Object& ancestor) const;   // self included
    Object* find_child(std::string_view child_name) const; // direct children, or a/b/c path
    std::string path() const;                              // "/Root/Child/Leaf"

    const PooledList<Component*>& components() const { return components_; }
    Component* get_component(const TypeInfo& type) const;
    Component* add_component(const TypeInfo& type);

    template <class T> T* get_component() const;
    template <class T> T* get_component_in_parent() const;
    template <class T> T* get_component_in_children(bool include_inactive = false) const;
    template <class T> void get_components(std::vector<T*>& out) const;
    template <class T>
    void get_components_in_children(std::vector<T*>& out, bool include_inactive = false) const;
    template <class T> T* add_component();

    // True for prefab templates and their descendants: never awake, never updated.
    bool is_template() const { return template_; }

private:
    friend class World;
    friend class Transform;
    explicit Object(World& world) : transform_(*this), world_(&world) {}
    ~Object() = default;

    template <class T, class F> void visit_children(F&& f, bool include_inactive) const;
    void refresh_active(bool notify);

    Transform transform_;
    World* world_;
    Object* parent_ = nullptr;
    PooledList<Object*> children_;
    PooledList<Component*> components_;
    bool active_self_ = true;
    bool active_in_hierarchy_ = false; // set when the object joins a live tree
    bool template_ = false;
    bool live_ = false; // part of the running scene (not a template, not being built)
    bool dead_ = false;
    bool pose_logged_ = false;      // in the world's list of moved objects
    CopyPlan* copy_plan_ = nullptr; // a template's, made when it is first copied
};
} // namespace platform

#include "platform/core/component.h"
#include "platform/core/registry.h" // is_kind_of

namespace platform
{
template <class T> T* Object::get_component() const
{
    for (Component* c : components_)
        if (is_kind_of<T>(*c))
            return static_cast<T*>(c);
    return nullptr;
}

template <class T> T* Object::get_component_in_parent() const
{
    for (const Object* o = this; o; o = o->parent_)
        if (T* t = o->get_component<T>())
            return t;
    return nullptr;
}

template <class T> T* Object::get_component_in_children(bool include_inactive) const
{
    if (!include_inactive && !active_in_hierarchy_ && !template_)
        return nullptr;
    if (T* t = get_component<T>())
        return t;
    for (Object* c : children_)
        if (include_inactive || c->active_in_hierarchy_ || c->template_)
            if (T* t = c->get_component_in_children<T>(include_inactive))
                return t;
    return nullptr;
}

template <class T> void Object::get_components(std::vector<T*>& out) const
{
    for (Component* c : components_)
        if (is_kind_of<T>(*c))
            out.push_back(static_cast<T*>(c));
}

template <class T>
void Object::get_components_in_children(std::vector<T*>& out, bool include_inactive) const
{
    if (!include_inactive && !active_in_hierarchy_ && !template_)
        return;
    get_components(out);
    for (Object* c : children_)
        c->get_components_in_children(out, include_inactive);
}

template <class T> T* Object::add_component()
{
    return static_cast<T*>(add_component(type_of<T>()));
}
} // namespace platform
