/*
 * Chooses one live virtual camera and drives the object holding a CameraBrain to its pose, by a
 * cut or a timed blend. Virtual cameras and brains register with the world's CameraRigService when
 * enabled. Its lateFrame first lets the active virtual cameras follow their targets, then steps
 * the active brains, which ask the service for the live camera. A brain keeps the last camera it
 * used, so a different answer is what starts a cut or blend.
 */
#include "engine/camerarig/virtual_camera.h"

#include <algorithm>

#include "engine/core/ref_list.h"
#include "engine/util/mathf.h"

namespace engine {

namespace {
const bool kEnums = [] {
  RegisterEnum<CameraBlendStyle>({{"Cut", CameraBlendStyle::Cut},
                                  {"EaseInOut", CameraBlendStyle::EaseInOut},
                                  {"Linear", CameraBlendStyle::Linear}});
  return true;
}();

// Gives null without a current world or a rig in it, so disabling and destroying can skip the
// removal in that case.
CameraRigService* FindRig() {
  World* w = World::currentOrNull();
  return w ? w->findService<CameraRigService>() : nullptr;
}
}  // namespace

// ---- virtual camera ------------------------------------------------------------------------------

void VirtualCamera::UpdateState() {
  // followOffset is turned by the target's rotation and swings round with it, whereas lookAtOffset
  // below is added in world axes. The move comes first because the look direction is measured from
  // the new position.
  if (Transform* f = Follow.get()) transform().setPosition(f->position() + f->rotation() * followOffset);
  if (Transform* l = LookAt.get()) {
    Vector3 dir = l->position() + lookAtOffset - transform().position();
    // A target practically at the camera gives no usable direction, so the previous rotation
    // stays.
    if (glm::length(dir) > 1e-5f) transform().setRotation(LookRotation(glm::normalize(dir)));
  }
}

// Worked out afresh on each call, so it follows a priority change at once, even while a brain is
// still blending.
bool VirtualCamera::IsLive() const {
  CameraRigService* rig = FindRig();
  return rig && rig->live() == this;
}

void VirtualCamera::OnEnable() {
  CameraRigService& rig = World::current().service<CameraRigService>();
  // Each enable takes a new stamp, which live() uses to settle equal priorities.
  stamp_ = rig.nextStamp();
  rig.add(this);
}
void VirtualCamera::OnDisable() {
  if (auto* rig = FindRig()) rig->remove(this);
}
void VirtualCamera::OnDestroy() {
  if (auto* rig = FindRig()) rig->remove(this);
}

void VirtualCamera::Describe(TypeInfo<VirtualCamera>& t) {
  t.inherit<Behaviour>()
      .field("Priority", &VirtualCamera::Priority)
      .field("Follow", &VirtualCamera::Follow)
      .field("LookAt", &VirtualCamera::LookAt)
      .field("fieldOfView", &VirtualCamera::fieldOfView).range(1, 179)
      .field("followOffset", &VirtualCamera::followOffset)
      .field("lookAtOffset", &VirtualCamera::lookAtOffset);
}

// ---- brain ---------------------------------------------------------------------------------------

CameraBrain::Pose CameraBrain::current() const {
  // Reads the pose from the brain's own object, not from a virtual camera. The field of view keeps
  // the Pose default if there is no Camera component, no such field or no numeric value.
  Pose p;
  p.position = transform().position();
  p.rotation = transform().rotation();
  // The Camera component belongs to the renderer; reach its field of view through the registry so
  // the rig does not depend on the render module.
  if (Component* cam = gameObject().GetComponent("Camera"))
    if (cam->type())
      if (const FieldInfo* f = cam->type()->findField("fieldOfView")) {
        json v = f->at(cam->self()).read();
        if (v.is_number()) p.fov = v.get<float>();
      }
  return p;
}

// Counterpart of current(): the field of view goes back through the same registry field, and
// without a Camera component only the transform changes.
void CameraBrain::apply(const Pose& p) {
  transform().setPosition(p.position);
  transform().setRotation(p.rotation);
  if (Component* cam = gameObject().GetComponent("Camera"))
    if (cam->type())
      if (const FieldInfo* f = cam->type()->findField("fieldOfView")) f->at(cam->self()).write(json(p.fov));
}

void CameraBrain::Step(float scaledDt, float unscaledDt) {
  CameraRigService* rig = FindRig();
  VirtualCamera* best = rig ? rig->live() : nullptr;
  if (!best) {
    // The object stays where it is. Forgetting the camera makes the next live one start with a
    // cut.
    active_.reset();
    blending_ = false;
    return;
  }
  if (best != active_.get()) {
    // Without a previous camera there is nothing to blend from, so the change is a cut whatever
    // the style.
    bool cut = !active_ || defaultBlendStyle == CameraBlendStyle::Cut || defaultBlendTime <= 0;
    if (!cut) {
      from_ = current();  // also right when a blend is cut short by another change
      elapsed_ = 0;
      // Time and style are copied so that editing the defaults does not disturb a blend already
      // running.
      duration_ = defaultBlendTime;
      style_ = defaultBlendStyle;
    }
    blending_ = !cut;
    active_ = best;
  }
  // Read again on each step, so a blend heads for where the live camera is now, not where it was
  // at the change.
  Pose target;
  target.position = best->transform().position();
  target.rotation = best->transform().rotation();
  target.fov = best->fieldOfView;
  if (blending_) {
    elapsed_ += ignoreTimeScale ? unscaledDt : scaledDt;
    float u = duration_ > 0 ? Mathf::Clamp01(elapsed_ / duration_) : 1.f;
    // EaseInOut starts and ends with zero slope: a quarter of the way through, u = 0.25 gives
    // 0.0625 * 2.5 = 0.156, where Linear gives 0.25.
    float w = style_ == CameraBlendStyle::EaseInOut ? u * u * (3 - 2 * u) : u;
    Pose p;
    p.position = from_.position + (target.position - from_.position) * w;
    p.rotation = glm::slerp(from_.rotation, target.rotation, w);
    p.fov = from_.fov + (target.fov - from_.fov) * w;
    apply(p);
    // At u = 1 the weight is 1 as well, so the pose just applied is the target and the switch to
    // plain following shows no jump.
    if (u >= 1) blending_ = false;
    return;
  }
  apply(target);
}

void CameraBrain::OnEnable() { World::current().service<CameraRigService>().add(this); }
void CameraBrain::OnDisable() {
  if (auto* rig = FindRig()) rig->remove(this);
  // Coming back starts with a cut to whatever is live then.
  active_.reset();
  blending_ = false;
}
void CameraBrain::OnDestroy() {
  if (auto* rig = FindRig()) rig->remove(this);
}

void CameraBrain::Describe(TypeInfo<CameraBrain>& t) {
  t.inherit<Behaviour>()
      .field("defaultBlendStyle", &CameraBrain::defaultBlendStyle)
      .field("defaultBlendTime", &CameraBrain::defaultBlendTime).range(0, 3600)
      .field("ignoreTimeScale", &CameraBrain::ignoreTimeScale);
}

// ---- service -------------------------------------------------------------------------------------

void CameraRigService::add(VirtualCamera* v) { AddOnce(cameras_, v); }
void CameraRigService::remove(VirtualCamera* v) { RemoveOne(cameras_, v); }
void CameraRigService::add(CameraBrain* b) { AddOnce(brains_, b); }
void CameraRigService::remove(CameraBrain* b) { RemoveOne(brains_, b); }

// Highest Priority wins, then the larger stamp. Of priority 10 with stamp 1, 10 with stamp 4 and 5
// with stamp 9, the second is live. The result is null when no registered camera is active and
// enabled.
VirtualCamera* CameraRigService::live() const {
  VirtualCamera* best = nullptr;
  for (auto& r : cameras_) {
    VirtualCamera* v = r.get();
    if (!v || !v->isActiveAndEnabled()) continue;
    if (!best || v->Priority > best->Priority ||
        (v->Priority == best->Priority && v->activationStamp() > best->activationStamp()))
      best = v;
  }
  return best;
}

void CameraRigService::lateFrame(float dt) {
  // Iterating over a copy keeps the loop valid if a camera is added or removed meanwhile. This
  // loop must finish before the brains run, or they would copy last frame's poses.
  std::vector<Ref<VirtualCamera>> cams = cameras_;
  for (auto& r : cams)
    if (VirtualCamera* v = r.get(); v && v->isActiveAndEnabled()) v->UpdateState();
  std::vector<Ref<CameraBrain>> brains = brains_;
  // Both time steps are passed on, because each brain decides by ignoreTimeScale which one
  // advances its blend.
  for (auto& r : brains)
    if (CameraBrain* b = r.get(); b && b->isActiveAndEnabled()) b->Step(dt, Time::unscaledDeltaTime);
  // Empty references are skipped by the loops above and dropped here, once nothing is iterating.
  std::erase_if(cameras_, [](const Ref<VirtualCamera>& r) { return !r; });
  std::erase_if(brains_, [](const Ref<CameraBrain>& r) { return !r; });
}

}  // namespace engine

using engine::CameraBrain;
using engine::VirtualCamera;
LS_COMPONENT(VirtualCamera);
LS_COMPONENT(CameraBrain);
