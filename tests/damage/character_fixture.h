// Small drivers and riders for the damage tests: a character part with its ragdoll, an animator
// with two poses, a head and a torso (limbs 0 and 1), optionally a helmet on the head.
#pragma once

#include <string>

namespace fixture
{
// A helmet of `health` on the head: the limb becomes HeadWithHelmet.
inline std::string helmet_components(float health)
{
    // Starts with a comma because it is appended after the components already in the head's list.
    return R"(, {"type": "HealthHandler", "startHealth": )" + std::to_string(health) + "}";
}

// `name` is the character object; `kind` its ModuleParts. `part_components` (a bike piece, say)
// replaces the DMPartDamageHandler; its limbs then take no hits of their own.
inline std::string character(const std::string& name, float health,
                             const std::string& kind = "CarCharacter",
                             const std::string& head_part = "Head", float helmet_health = 0,
                             const std::string& part_components = "",
                             const std::string& ragdoll_extra = "")
{
    // Links the head's hit component to the helmet's health and object by id. Without a helmet it
    // is empty and the head keeps plain hits. The ids are built from the character's name, so two
    // characters in one scene need different names.
    const std::string helmet = helmet_health > 0 ? R"(, "healthHandler": "#)" + name +
                                                       R"(_head/HealthHandler", "helmetObj": "#)" +
                                                       name + R"(_helmet")"
                                                 : "";
    // The default part points its renderer at the torso, since the character object has no mesh of
    // its own. A caller's replacement must be at least one complete component object without a
    // leading or trailing comma, because the text around it supplies those.
    const std::string part = part_components.empty()
                                 ? R"({"type": "DMPartDamageHandler", "modulePart": ")" + kind +
                                       R"(", "renderer": "#)" + name + R"(_torso/MeshRenderer",
                   "blastVariables": {"velocity": [-4, 5, 0]},
                   "afterBlastForceVariables": {"velocity": [0, 0, -0.05], "torque": [0, 1, 0]}})"
                                 : part_components;
    // The torso takes hits only along with the default part handler. No bodyPart is written here,
    // so the torso keeps the component's default, while the head names its own.
    const std::string limb_hits =
        part_components.empty() ? R"(, {"type": "RagdollPartsCollision"})" : "";
    // Assembles one JSON object from raw pieces, so the brackets and commas must balance across
    // every optional branch. The order in bodyPartRbs fixes the limb numbers: head first, torso
    // second. The two animator states differ only in the torso's x angle, 10 for value 0 and 30
    // for value 1, which lets a test tell the poses apart. A helmet above 0 health overrides
    // head_part, adds a HealthHandler to the head and a child object whose AccessoriesHandler
    // starts disabled. For "Driver" the ids are Driver, Driver_head, Driver_torso and
    // Driver_helmet.
    return R"({"name": ")" + name + R"(", "id": ")" + name + R"(", "components": [
        {"type": "HealthHandler", "startHealth": )" +
           std::to_string(health) + R"(}, )" + part + R"(,
        {"type": "RagdollHandler", "charAnimator": "#)" +
           name + R"(/Animator", "bodyPartRbs": ["#)" + name + R"(_head/Rigidbody", "#)" + name +
           R"(_torso/Rigidbody"])" + ragdoll_extra + R"(},
        {"type": "Animator", "states": [
            {"value": 0, "clip": {"name": "Sit", "curves": [{"path": "Torso", "property": "localEulerAngles.x", "keys": [[0, 10]]}]}},
            {"value": 1, "clip": {"name": "Ride", "curves": [{"path": "Torso", "property": "localEulerAngles.x", "keys": [[0, 30]]}]}}]}],
      "children": [
        {"name": "Head", "id": ")" +
           name + R"(_head", "tag": "EnemyRagdoll", "transform": {"position": [0, 0.8, 0]},
         "components": [{"type": "SphereCollider", "radius": 0.2, "isTrigger": true},
            {"type": "Rigidbody", "useGravity": false})" +
           (part_components.empty()
                ? R"(, {"type": "RagdollPartsCollision", "bodyPart": ")" +
                      (helmet_health > 0 ? std::string("HeadWithHelmet") : head_part) + "\"" +
                      helmet + "}"
                : std::string()) +
           (helmet_health > 0 ? helmet_components(helmet_health) : "") + R"(],
         "children": [)" +
           (helmet_health > 0 ? R"({"name": "Helmet", "id": ")" + name + R"(_helmet",
                 "components": [{"type": "AccessoriesHandler", "enabled": false,
                    "blastVariables": {"velocity": [0, 4, -3], "torque": [5, 0, 0]},
                    "afterBlastForceVariables": {"velocity": [0, 0, -0.1]}},
                    {"type": "TimedRemoval"}]})"
                              : std::string()) +
           R"(]},
        {"name": "Torso", "id": ")" +
           name + R"(_torso", "tag": "EnemyRagdoll", "transform": {"position": [0, 0.3, 0]},
         "components": [{"type": "BoxCollider", "size": [0.4, 0.6, 0.3]},
            {"type": "Rigidbody", "useGravity": false},
            {"type": "MeshRenderer", "mesh": "box"})" +
           limb_hits + "]}]}";
}
} // namespace fixture
