// The clip player: plays one of its clips at a time on its object (played by name, or the
// default clip), under the clip's wrap mode, firing the clip's events once per pass.
#pragma once

#include "platform/anim/clip_binding.h"
#include "platform/core/component.h"
#include "platform/core/list_alloc.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform
{
class Animation final : public Component
{
public:
    std::string clip;                // the default clip's name; empty: the first of `clips`
    PooledList<AnimationClip> clips; // pooled: each copy of a template fills its own
    bool playAutomatically = true;   // play the default clip when enabled
    float speed = 1;

    bool play();                      // the default clip; false when there is none
    bool play(std::string_view name); // from its start, also when it is playing; false: unknown
    void stop();                      // the pose stays
    bool is_playing() const { return playing_; }
    bool is_playing(std::string_view name) const;
    float time() const { return static_cast<float>(elapsed_); } // seconds into the playing clip
    const ClipData* current() const;

    void advance(float delta_time); // the animation step; the system calls it

private:
    void awake() override;
    void on_enable() override;
    void on_disable() override;
    int find(std::string_view name) const;

    PooledList<ClipBinding> bindings_; // one per clip, bound on awake
    int current_ = -1;
    double elapsed_ = 0;
    bool playing_ = false;
    bool first_ = false; // the next step starts the clip: events at 0 fire
};
} // namespace platform
