/*
 * Bends an animated pose towards targets: the component joins the world's AnimationSystem while
 * enabled, and its step then turns bones in place. Limbs are solved before aims, so an aim at a
 * bone that a limb has turned starts from the bent rotation.
 */
#include "platform/anim/reach_rig.h"

#include "platform/anim/anim_system.h"
#include "platform/anim/ik.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace platform
{
GW_RECORD(ReachRig::Limb)
{
    GW_FIELD(root).required();
    GW_FIELD(mid).required();
    GW_FIELD(tip).required();
    GW_FIELD(target);
    GW_FIELD(hint);
    GW_FIELD(weight).min(0).max(1);
}

GW_RECORD(ReachRig::Aim)
{
    GW_FIELD(bone).required();
    GW_FIELD(target);
    GW_FIELD(aimAxis);
    GW_FIELD(weight).min(0).max(1);
}

GW_COMPONENT(ReachRig)
{
    GW_FIELD(limbs);
    GW_FIELD(aims);
}

void ReachRig::on_enable()
{
    AnimationSystem::of(world()).add(*this);
}

void ReachRig::on_disable()
{
    if (auto* s = world().find_subsystem<AnimationSystem>())
        s->remove(*this);
}

void ReachRig::advance()
{
    const quat none(1, 0, 0, 0);
    for (const Limb& l : limbs)
    {
        Object* root = l.root.get();
        Object* mid = l.mid.get();
        Object* tip = l.tip.get();
        Object* target = l.target.get();
        if (!root || !mid || !tip || !target || l.weight <= 0)
            continue; // a limb without its target keeps the animated pose
        vec3 r = root->transform().position(), m = mid->transform().position();
        // Without a hint the joint's own position stands in, which makes solve_two_bone keep the
        // present bend.
        vec3 hint = l.hint ? l.hint->transform().position() : m;
        TwoBoneSolution s =
            solve_two_bone(r, m, tip->transform().position(), target->transform().position(), hint);
        Transform& rt = root->transform();
        // The solved turn is in world space, so it multiplies from the left. The weight scales its
        // angle: at 0.5 a 60 degree turn becomes 30.
        rt.set_rotation(slerp(none, s.upper, l.weight) * rt.rotation());
        Transform& mt = mid->transform();
        // s.lower assumes the upper turn has already carried this bone, so the rotation is read
        // after the root's is set.
        mt.set_rotation(slerp(none, s.lower, l.weight) * mt.rotation());
    }
    for (const Aim& a : aims)
    {
        Object* bone = a.bone.get();
        Object* target = a.target.get();
        if (!bone || !target || a.weight <= 0)
            continue;
        Transform& t = bone->transform();
        t.set_rotation(aim_rotation(t.position(), t.rotation(), target->transform().position(),
                                    a.aimAxis, kUp, a.weight));
    }
}
} // namespace platform
