/*
 * Steps the three kinds of animation component and implements the clip player. Enabling a player
 * joins it to the system, play() chooses a binding and rewinds the clock, and each advance() then
 * moves the clock, writes the pose and fires events. `bindings_` runs parallel to `clips`, so
 * `current_` indexes both.
 */
#include "platform/anim/animation.h"

#include "platform/anim/anim_system.h"
#include "platform/anim/animator.h"
#include "platform/anim/reach_rig.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace platform
{
GW_COMPONENT(Animation)
{
    GW_FIELD(clip);
    GW_FIELD(clips);
    GW_FIELD(playAutomatically);
    GW_FIELD(speed).min(0);
}

void AnimationSystem::animate(float dt)
{
    // Indexes with a fresh size() each turn, because an event may enable a component and grow the
    // list, which would invalidate iterators; one disabled meanwhile reads as null.
    for (size_t i = 0; i < players_.size(); ++i)
        if (Animation* a = players_[i])
            a->advance(dt);
    for (size_t i = 0; i < animators_.size(); ++i)
        if (Animator* a = animators_[i])
            a->advance(dt);
    for (size_t i = 0; i < rigs_.size(); ++i)
        if (ReachRig* r = rigs_[i])
            r->advance();
    // Holes are closed only after the three loops, so no entry shifts under a running index.
    if (holes_)
    {
        compact(players_);
        compact(animators_);
        compact(rigs_);
        holes_ = false;
    }
}

void Animation::awake()
{
    bindings_.resize(clips.size());
    for (size_t i = 0; i < clips.size(); ++i)
        bindings_[i].bind(object(), clips[i], *this);
    if (!clip.empty() && find(clip) < 0)
        report_fault(*this, "clip", "no clip \"" + clip + "\" in clips");
}

void Animation::on_enable()
{
    AnimationSystem::of(world()).add(*this);
    // A player disabled in mid-clip still has `playing_` set, so it goes on from where it was
    // instead of restarting.
    if (playAutomatically && !playing_)
        play();
}

void Animation::on_disable()
{
    if (auto* s = world().find_subsystem<AnimationSystem>())
        s->remove(*this);
}

int Animation::find(std::string_view name) const
{
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i] && clips[i]->name == name)
            return static_cast<int>(i);
    return -1;
}

const ClipData* Animation::current() const
{
    return current_ >= 0 ? clips[static_cast<size_t>(current_)].get() : nullptr;
}

bool Animation::play()
{
    if (!clip.empty())
        return play(clip);
    if (clips.empty() || !clips[0])
        return false;
    return play(clips[0]->name);
}

bool Animation::play(std::string_view name)
{
    int i = find(name);
    if (i < 0)
    {
        report_fault(*this, "clips", "play: no clip \"" + std::string(name) + "\"");
        return false;
    }
    if (bindings_.size() != clips.size()) // played before it woke (an inactive template copy)
        awake();
    current_ = i;
    elapsed_ = 0;
    playing_ = true;
    first_ = true;
    // The first pose shows at once, as the clip starts, not a frame later; angles the clip does
    // not key are taken as they stand now.
    bindings_[static_cast<size_t>(i)].capture();
    bindings_[static_cast<size_t>(i)].apply(0);
    return true;
}

void Animation::stop()
{
    playing_ = false;
}

bool Animation::is_playing(std::string_view name) const
{
    return playing_ && current() && current()->name == name;
}

void Animation::advance(float dt)
{
    if (!playing_ || current_ < 0)
        return;
    ClipBinding& b = bindings_[static_cast<size_t>(current_)];
    const ClipData& c = *b.clip();
    double from = elapsed_;
    // The clock itself is not wrapped: at speed 2 and dt 0.1 it goes from 0.9 to 1.1, and
    // fire_events() gets that whole span, while wrap_time() places the pose within the clip.
    elapsed_ += static_cast<double>(dt) * speed;
    bool ends = c.wrap_mode == WrapMode::Once && elapsed_ >= c.length;
    b.apply(wrap_time(elapsed_, c.length, c.wrap_mode));
    // `first_` and `playing_` are both settled before the events fire: an event that calls play()
    // sets them anew, and clearing them afterwards would undo that.
    bool first = first_;
    first_ = false;
    if (ends)
        playing_ = false;
    // Last: an event may play another clip, stop this one or destroy the object.
    b.fire_events(from, elapsed_, first);
}
} // namespace platform
