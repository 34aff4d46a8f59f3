// Scripted input: a JSON file of timed steps (pointer, click, call, inspect, watch, key, quit)
// applied at the input sampling of their frame. A step naming something missing is a reported
// error, never a crash; the run goes on.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace platform
{
class Services;
class World;

class InputScript
{
public:
    InputScript();
    ~InputScript();
    // Reads and checks the file; false with a message naming the step and field.
    bool load_file(const std::string& path, std::string& error);
    bool load_text(const std::string& text, const std::string& label, std::string& error);

    // Stores the script's "settings" in the services' settings store (before the first scene
    // loads).
    void apply_settings(Services& services) const;
    // Applies the steps due in this frame; call before the frame's input sampling.
    void apply_due(World& world);
    // Records watched values that changed; call at the end of every frame.
    void check_watches(World& world);
    bool quit_requested() const { return quit_; }

    // {frame, what, object, value} of inspect and watch steps, in order.
    const nlohmann::json& records() const;

    // The interface room presses a named object through its hit test; until then clicks fail.
    using ClickHandler = std::function<bool(World&, const std::string& name, std::string& error)>;
    static void set_click_handler(ClickHandler h);
    // Presses the named interface object through the hit test, as a click step does.
    static bool click(World& world, const std::string& name, std::string& error);
    // Sees every call step as it is applied (a recording keeps them with the frame's input).
    using CallObserver = std::function<void(const std::string& what, const std::string& object,
                                            const nlohmann::json& arg)>;
    static void set_call_observer(CallObserver observer);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool quit_ = false;
};

class Object;
// The object a script names: a path from the scene root ("/Canvas/Menu/Play") or a name; the
// first active object of that name, else the first inactive one. Null when there is none.
Object* find_script_object(World& world, const std::string& name);

// Calls "Component.Operation" with arguments on the first active object that has the
// component (or on the named object). False with an error text naming what is unknown.
bool call_by_name(World& world, const std::string& what, const std::string& object,
                  const nlohmann::json& args, std::string& error);
} // namespace platform
