#!/usr/bin/env python3
"""Writes the fight's templates (player car, target enemy car) into assets/prefabs/.

The cars repeat the same shapes (wheels, health bars, damageable parts), so they are written from
these few functions rather than by hand; run it again after changing a value here.
"""
import json
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "prefabs")
PLAYER, ENEMY, RAGDOLL = 8, 9, 12


def mesh(kind, color, **extra):
    m = {"color": color}
    m.update(extra)
    return {"type": "MeshRenderer", "mesh": kind, "sharedMaterials": [m]}


def box(name, pos, scale, color, layer, tag="Untagged", components=(), children=(), **extra):
    o = {"name": name, "layer": layer, "tag": tag,
         "transform": {"position": pos, "scale": scale},
         "components": [mesh("box", color), {"type": "BoxCollider"}] + list(components)}
    if children:
        o["children"] = list(children)
    o.update(extra)
    return o


def damage_clip():
    # A short squash of the hit part.
    return {"type": "Animation", "playAutomatically": False, "clips": [{
        "name": "PartDamageAnimation", "wrapMode": "Once", "curves": [
            {"property": "localScale.y", "keys": [[0, 1], [0.06, 0.85], [0.15, 1]]}]}]}


def part(pid, health, kind="Common", blast=(0, 4, 0), spin=(0, 0, 0), after=(0, 0, 0),
         whole=False, clip=True, extra=None, body=True):
    comps = [{"type": "HealthHandler", "startHealth": health},
             {"type": "DMPartDamageHandler", "modulePart": kind,
              "blastVariables": {"velocity": list(blast), "torque": list(spin)},
              "afterBlastForceVariables": {"velocity": list(after), "torque": [0, 0, 0]},
              "canDestroyWholeModule": whole}]
    if clip:
        comps[1]["partDamageAnimation"] = "#" + pid + "/Animation"
        comps.append(damage_clip())
    if extra:
        comps[1].update(extra)
    if body:
        # Its own held body, so that a contact names this part and a break-off frees it.
        comps.append({"type": "Rigidbody", "isKinematic": True, "useGravity": True, "mass": 20})
    return comps


def particles(name, color, rate, life, speed, size, looping=True, play=False, pos=(0, 0, 0),
              active=True, pid=None, angle=15):
    o = {"name": name, "transform": {"position": list(pos)}, "active": active,
         "components": [{"type": "ParticleSystem", "playOnAwake": play, "looping": looping,
                         "duration": 0.08 if not looping else 1, "rateOverTime": rate,
                         "startLifetime": life, "startSpeed": speed, "startSize": size,
                         "startColor": color, "angle": angle, "radius": 0.05,
                         "maxParticles": 200, "additive": True}]}
    if pid:
        o["id"] = pid
    return o


def health_bar(pid, pos, color, active=True, others=()):
    return {"name": "HealthBar" + pid, "id": "bar" + pid, "active": active,
            "transform": {"position": list(pos), "scale": [0.012, 0.012, 0.012]},
            "components": [
                {"type": "Canvas", "renderMode": "WorldSpace"},
                {"type": "RectTransform", "sizeDelta": [160, 24]},
                {"type": "Image", "sprite": "pill", "imageType": "Sliced",
                 "color": [0.1, 0.1, 0.12, 0.85], "raycastTarget": False},
                {"type": "HealthBarRefs", "canvas": "#bar" + pid,
                 "sliderImage": "#fill" + pid + "/Image", "healthCountText": "#count" + pid + "/Text",
                 "allViewHealthBarRefs": ["#bar" + o + "/HealthBarRefs" for o in others]}],
            "children": [
                {"name": "Fill", "id": "fill" + pid, "components": [
                    {"type": "RectTransform", "sizeDelta": [150, 14]},
                    {"type": "Image", "sprite": "white", "imageType": "Filled", "color": color,
                     "raycastTarget": False}]},
                {"name": "Count", "id": "count" + pid, "components": [
                    {"type": "RectTransform", "sizeDelta": [160, 40],
                     "anchoredPosition": [0, 30]},
                    {"type": "Text", "fontSize": 28, "bold": True, "outline": True,
                     "raycastTarget": False}]}]}


# [Player car]
def gun(n, kind, projectile, flash_color, extra_children=(), extra_fields=None):
    pivot = {"name": "Pivot", "id": "pivot%d" % n, "children": [
        {"name": "Barrel", "transform": {"position": [0, 0, 0.5], "scale": [0.14, 0.14, 1.0]},
         "components": [mesh("box", "#2b2f36")]},
        {"name": "Muzzle", "id": "muzzle%d" % n, "transform": {"position": [0, 0, 1.1]},
         "children": [particles("MuzzleFlash", flash_color, 400, 0.06, 4, 0.35, looping=False,
                                pid="flash%d" % n)] + list(extra_children)}]}
    handler = {"type": "GunShootHandler", "gunPointer": "#pivot%d" % n,
               "weaponReferences": {"loadPrefab": "prefab:" + projectile,
                                    "shootParticle": "#flash%d" % n, "spawnPoint": "#muzzle%d" % n,
                                    "weaponType": kind, "timeToShoot": 0.1, "weaponNumber": n}}
    if extra_fields:
        handler.update(extra_fields)
    return {"name": "Gun%d" % n, "id": "gun%d" % n, "active": n == 0,
            "components": [{"type": "WeaponContainer", "weaponType": kind}, handler],
            "children": [pivot]}


def player_car():
    beam = {"name": "Beam", "id": "beam", "active": False, "components": [
        {"type": "LineRenderer", "startWidth": 0.18, "endWidth": 0.3,
         "startColor": [0.6, 0.95, 1, 1], "endColor": [0.8, 1, 1, 0.7]}]}
    beam_ends = [particles("BeamStart", [0.7, 0.95, 1, 1], 40, 0.2, 1, 0.4, play=True,
                           active=False, pid="beamStart"),
                 particles("BeamEnd", [0.8, 1, 1, 1], 60, 0.3, 2, 0.6, play=True, active=False,
                           pid="beamEnd")]
    flames = [particles("FlamesSide", [[1, 0.85, 0.3, 1], [1, 0.3, 0.05, 1]], 90, 0.35, 14, 0.7,
                        pid="flamesSide", angle=8),
              particles("FlamesBack", [[1, 0.85, 0.3, 1], [1, 0.3, 0.05, 1]], 60, 0.3, 12, 1.0,
                        pid="flamesBack", angle=12)]
    guns = [gun(0, "Pistol", "projectile_pistol", [1, 0.9, 0.5, 1]),
            gun(1, "Pistol", "projectile_machine_gun", [1, 0.8, 0.3, 1]),
            gun(2, "FlameThrower", "projectile_fire", [1, 0.5, 0.1, 1], flames,
                {"flameThrowerParticleLists": [
                    {"flameThrowerParticlesByView": ["#flamesSide/ParticleSystem"]},
                    {"flameThrowerParticlesByView": ["#flamesBack/ParticleSystem"]}]}),
            gun(3, "IceBeam", "projectile_ice", [0.6, 0.9, 1, 1], [beam],
                {"beamLineRenderer": "#beam/LineRenderer", "beamParticles": ["#beamStart", "#beamEnd"]})]
    # The ice beam's ends sit in the world, not under the muzzle.
    guns[3]["children"] += beam_ends
    wheels = []
    for i, (x, z) in enumerate([(-1, 1.35), (1, 1.35), (-1, -1.35), (1, -1.35)]):
        wheels.append({"name": "Wheel%d" % i, "transform": {"position": [x, 0.38, z],
                                                            "rotation": [0, 0, 90],
                                                            "scale": [0.75, 0.3, 0.75]},
                       "components": [mesh("cylinder", "#1c1d21")]})
    body = box("Body", [0, 0.75, 0], [2.1, 0.7, 4.3], "#d8432e", PLAYER, "DMParts",
               part("body", 500, whole=True, clip=False, body=False), id="body")
    return {
        "name": "PlayerCar", "layer": PLAYER,
        "components": [
            {"type": "PlayerWeaponController", "aimMoveSpeed": 90,
             "targetHitLayers": ["Enemy", "Ragdoll", "Scenery"],
             "targetPoints": ["#aimSide", "#aimBack"],
             "GunResfs": ["#gun0", "#gun1", "#gun2", "#gun3"]},
            {"type": "AutoShootWeaponController"},
            {"type": "PlayerCarController", "allViewHealthBars": ["#barSide", "#barBack"]},
            {"type": "DestructionModuleHandler", "playerSide": "Player",
             "dMPartDamageHandlers": ["#body/DMPartDamageHandler"],
             "moduleHealthHandler": "#body/DMPartDamageHandler",
             "healthBar": "#barSide/HealthBarRefs",
             "flashMaterial": {"shader": "Unlit", "color": [1, 1, 1]}},
            {"type": "Rigidbody", "isKinematic": True, "useGravity": False}],
        "children": [
            body,
            {"name": "Cabin", "transform": {"position": [0, 1.4, -0.3], "scale": [1.8, 0.6, 2.2]},
             "components": [mesh("box", "#f2f2f2")]},
            {"name": "Bumper", "transform": {"position": [0, 0.55, 2.2], "scale": [2.15, 0.3, 0.2]},
             "components": [mesh("box", "#2b2f36")]},
            {"name": "Wheels", "children": wheels},
            {"name": "Turret", "transform": {"position": [0, 1.9, -0.3]}, "children": [
                {"name": "Base", "transform": {"scale": [0.7, 0.12, 0.7]},
                 "components": [mesh("cylinder", "#2b2f36")]}] + guns},
            {"name": "AimSide", "id": "aimSide"},
            {"name": "AimBack", "id": "aimBack"},
            health_bar("Side", [0, 3.0, 0], [0.3, 0.85, 0.35, 1], others=["Back"]),
            health_bar("Back", [0, 3.0, 0], [0.3, 0.85, 0.35, 1], active=False)]}


# [Enemy car]
def enemy_car():
    red, blue, dark, chrome = "#2d4f9e", "#1f3570", "#1c1d21", "#9aa3ad"
    tyres, smokes, sparks = [], [], []
    for i, (name, x, z) in enumerate([("FL", -1, 1.35), ("FR", 1, 1.35), ("RL", -1, -1.35),
                                      ("RR", 1, -1.35)]):
        kind = "CarForntRightTire" if name == "FR" else "CarTire"
        tyre = {"name": "Tyre" + name, "id": "tyre" + name, "layer": ENEMY, "tag": "DMParts",
                "transform": {"rotation": [0, 0, 90], "scale": [0.8, 0.32, 0.8]},
                "components": [mesh("cylinder", dark), {"type": "CapsuleCollider", "radius": 0.5,
                                                        "height": 1, "direction": 1}]
                + part("tyre" + name, 30, kind, blast=(2 * x, 4, 0), spin=(0, 0, 6), clip=False)}
        wheel = {"name": "Wheel" + name, "transform": {"position": [x, 0.4, z]},
                 "components": [{"type": "Animation", "clips": [{
                     "name": "Roll", "wrapMode": "Loop", "curves": [
                         {"property": "localEulerAngles.x", "path": "Tyre" + name,
                          "keys": [[0, 0, 720, 720], [0.5, 360, 720, 720]]}]}]}],
                 "children": [tyre]}
        tyres.append(wheel)
        smokes.append({"name": "TyreSmoke" + name, "id": "smoke" + name,
                       "transform": {"position": [x, 0.1, z - 0.3]},
                       "components": [{"type": "TirePaticlePositionHandler"}],
                       "children": [particles("Smoke", [0.8, 0.8, 0.8, 0.5], 12, 0.6, 1, 0.5,
                                              play=True)]})
        sparks.append(particles("Sparks" + name, [1, 0.8, 0.3, 1], 80, 0.25, 5, 0.15, play=True,
                                pos=(x, 0.2, z), active=False, pid="sparks" + name))
    parts = ["doorL", "doorR", "bonnet", "bullBar", "upper", "driver",
             "tyreFL", "tyreFR", "tyreRL", "tyreRR"]
    # Each limb has its own held body, so that a hit names the limb.
    limb_body = {"type": "Rigidbody", "isKinematic": True, "useGravity": False}
    driver = {"name": "Driver", "id": "driver",
              "transform": {"position": [-0.45, 1.15, 0.1]},
              "components": part("driver", 40, "CarCharacter", blast=(-4, 5, 0), after=(0, 0, -0.05),
                                 clip=False, extra={"renderer": "#torso/MeshRenderer"}, body=False)
              + [{"type": "RagdollHandler"}],
              "children": [
                  {"name": "Head", "layer": RAGDOLL, "tag": "EnemyRagdoll",
                   "transform": {"position": [0, 0.75, 0], "scale": [0.42, 0.42, 0.42]},
                   "components": [mesh("sphere", "#e0b48a"), {"type": "SphereCollider"}, limb_body,
                                  {"type": "RagdollPartsCollision", "bodyPart": "Head"}]},
                  {"name": "Torso", "id": "torso", "layer": RAGDOLL, "tag": "EnemyRagdoll",
                   "transform": {"position": [0, 0.25, 0], "scale": [0.5, 0.6, 0.35]},
                   "components": [mesh("box", "#3b3f46"), {"type": "BoxCollider"}, limb_body,
                                  {"type": "RagdollPartsCollision", "bodyPart": "Other"}]}]}
    return {
        "name": "EnemyCar", "id": "car", "layer": ENEMY,
        "components": [
            {"type": "EnemyModuleHandler", "carModuleHandler": "#car/CarModuleHandler"},
            {"type": "CarModuleHandler", "enemyModuleHandler": "#car/EnemyModuleHandler",
             "destructionModule": "#car/DestructionModuleHandler",
             "tireParticleSystems": ["#smoke%s/TirePaticlePositionHandler" % n
                                     for n in ("FL", "FR", "RL", "RR")],
             "tireSpakleParticles": ["#sparks%s" % n for n in ("FL", "FR", "RL", "RR")],
             "healthHandler": "#upper/DMPartDamageHandler"},
            # Element 4 is the upper body: it takes the spin of a shot-off right front tyre.
            {"type": "DestructionModuleHandler",
             "dMPartDamageHandlers": ["#%s/DMPartDamageHandler" % p for p in parts],
             "moduleHealthHandler": "#upper/DMPartDamageHandler",
             "healthBar": "#barEnemy/HealthBarRefs",
             "flashMaterial": {"shader": "Unlit", "color": [1, 1, 1]},
             "iceAttackHandler": "#car/IceEffectHandler"},
            {"type": "IceEffectHandler"},
            {"type": "Rigidbody", "isKinematic": True, "useGravity": False}],
        "children": [
            box("Chassis", [0, 0.55, 0], [2.0, 0.35, 4.2], dark, ENEMY, "EnemyCarFrame"),
            box("UpperBody", [0, 1.05, -0.2], [1.9, 0.65, 3.0], red, ENEMY, "DMParts",
                part("upper", 200, "CarUpperBody", blast=(0, 7, 1.5), spin=(1.5, 0, 2.5),
                     after=(0, -0.02, -0.08), extra={"blastEffect": "#upperSmoke"}),
                [particles("Smoke", [0.25, 0.25, 0.25, 0.8], 30, 1.2, 2, 1.2, play=True,
                           active=False, pid="upperSmoke")], id="upper"),
            box("DoorL", [-1.0, 0.9, 0.1], [0.12, 0.55, 1.3], blue, ENEMY, "DMParts",
                part("doorL", 40, blast=(-5, 3, 0), spin=(0, 0, -4)), id="doorL"),
            box("DoorR", [1.0, 0.9, 0.1], [0.12, 0.55, 1.3], blue, ENEMY, "DMParts",
                part("doorR", 40, blast=(5, 3, 0), spin=(0, 0, 4)), id="doorR"),
            box("Bonnet", [0, 0.8, 1.6], [1.85, 0.12, 1.1], red, ENEMY, "DMParts",
                part("bonnet", 50, blast=(0, 6, 3), spin=(5, 0, 0)), id="bonnet"),
            box("BullBar", [0, 0.6, 2.25], [1.9, 0.35, 0.15], chrome, ENEMY, "DMParts",
                part("bullBar", 60, blast=(0, 2, 6), spin=(0, 3, 0)), id="bullBar"),
            driver,
            {"name": "Wheels", "children": tyres},
            {"name": "Effects", "children": smokes + sparks},
            health_bar("Enemy", [0, 2.9, 0], [0.95, 0.3, 0.25, 1])]}


def write(name, obj, comment):
    with open(os.path.join(OUT, name + ".json"), "w") as f:
        f.write("// " + comment + " Written by tools/content/fight_prefabs.py.\n")
        json.dump(obj, f, indent=1)
        f.write("\n")


write("player_car", player_car(),
      "The player's car: aiming, four guns, its destruction module and a health bar per view.")
write("enemy_car", enemy_car(),
      "An enemy car built of damageable parts: upper body (its health), doors, bonnet, bull bar, "
      "driver and four tyres.")
