// Console verb `aim TARGET [BONE]`: turns the player's body (yaw) and camera (pitch) straight at a
// target object, or at one of its bones (e.g. mixamorig:Head), so scripts can play by shooting.
// The point aimed at is the centre of the colliders on the target (or bone) and below it, or its
// position when it has none. When the held weapon's ray-fire sits off the eye line, the turn is
// corrected until that ray goes through the point (for the flamethrower, its nozzle's line).
#include <cmath>

#include "engine/anim/animation_clip.h"
#include "engine/console/console.h"
#include "engine/physics/physics.h"
#include "packages/raycastfire.h"
#include "player/camerarotate.h"
#include "player/flamethrower.h"
#include "player/playerrotate.h"

namespace {

using engine::Vector3;

// Centre of the enabled colliders of `t` and its descendants; false when there are none.
bool ColliderCentre(engine::Transform& t, Vector3& out) {
  engine::Bounds all;
  bool any = false;
  std::vector<engine::Collider*> colliders;
  t.gameObject().GetComponentsInChildren<engine::Collider>(colliders);
  for (engine::Collider* c : colliders) {
    if (!c->enabled() || c->isTrigger) continue;
    engine::Bounds b = c->bounds();
    if (!any) {
      all = b;
      any = true;
    } else {
      all.Encapsulate(b.min());
      all.Encapsulate(b.max());
    }
  }
  if (any) out = all.center;
  return any;
}

float WrapDegrees(float a) { return std::remainder(a, 360.f); }

float YawOf(const Vector3& d) { return glm::degrees(std::atan2(d.x, d.z)); }
float PitchOf(const Vector3& d) { return glm::degrees(std::atan2(d.y, std::hypot(d.x, d.z))); }

void Snap(playerrotate& body, camerarotate* cam) {
  body.tRotation = body.originalRotation * engine::AngleAxis(body.rotationX, engine::vec3::up);
  body.transform().setLocalRotation(body.tRotation);
  if (cam) {
    cam->rotationY = camerarotate::ClampAngle(cam->rotationY, cam->minimumY, cam->maximumY);
    cam->tRotation = cam->originalRotation * engine::AngleAxis(cam->rotationY, engine::vec3::left);
    Vector3 cur = cam->transform().localEulerAngles();
    cam->transform().setLocalEulerAngles({engine::QuatToEuler(cam->tRotation).x, cur.y, cur.z});
  }
}

// Turns so that a ray from `from` along `forward` would pass through `point`.
void TurnBy(playerrotate& body, camerarotate* cam, const Vector3& from, const Vector3& forward, const Vector3& point) {
  Vector3 want = point - from;
  if (glm::length(want) < 1e-4f) return;
  body.rotationX = WrapDegrees(body.rotationX + WrapDegrees(YawOf(want) - YawOf(forward)));
  if (cam) cam->rotationY += PitchOf(want) - PitchOf(forward);
  Snap(body, cam);
}

void AddAimCommand(engine::Console& con) {
  con.AddCommand("aim", "aim TARGET [BONE]", [](engine::Console& c, const engine::Console::Args& a) {
    if (a.size() < 1 || a.size() > 2) throw engine::ConsoleError("wrong number of arguments");
    engine::GameObject* target = c.Target(a[0]);
    engine::Transform* at = &target->transform();
    if (a.size() == 2) {
      at = engine::FindBone(target->transform(), a[1]);
      if (!at) throw engine::ConsoleError("no bone \"" + a[1] + "\" under " + a[0]);
    }
    Vector3 point;
    if (!ColliderCentre(*at, point)) point = at->position();

    playerrotate* body = playerrotate::Instance();
    if (!body) throw engine::ConsoleError("no player to turn (no playerrotate in the scene)");
    camerarotate* cam = body->GetComponentInChildren<camerarotate>();
    body->totalOffsetX = body->offsetX = 0;  // no sway pulling it off again
    if (cam) cam->totalOffsetY = cam->offsetY = 0;
    engine::Transform& eye = cam ? cam->transform() : body->transform();
    TurnBy(*body, cam, eye.position(), eye.forward(), point);
    // The shot leaves from the held weapon, a little off the eye: correct for it. The flamethrower's
    // line is its nozzle along the weapon's forward.
    engine::Transform* line = nullptr;
    engine::Transform* along = nullptr;
    std::vector<flamethrower*> flamers;
    body->gameObject().GetComponentsInChildren<flamethrower>(flamers);
    if (!flamers.empty() && flamers[0]->flames) {
      line = flamers[0]->flames.get();
      along = &flamers[0]->transform();
    } else {
      std::vector<raycastfire*> guns;
      body->gameObject().GetComponentsInChildren<raycastfire>(guns);
      if (!guns.empty()) line = along = &guns[0]->transform();
    }
    if (line)
      for (int i = 0; i < 4; ++i) TurnBy(*body, cam, line->position(), along->forward(), point);
  });
}

const bool registered = (engine::AddConsoleExtension(AddAimCommand), true);

}  // namespace
