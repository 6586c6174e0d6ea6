#pragma once
// Virtual cameras and the brain that drives the real camera from them (cut scenes, the bullet-time
// shot, the end-of-level camera).
//
// A VirtualCamera is a pose: its own transform, moved to Follow (plus followOffset in the target's
// space) when it has one and turned towards LookAt when it has one. The CameraBrain on the main
// camera's object puts that object (and its Camera's field of view) at the live virtual camera: the
// enabled one on an active object with the highest Priority (ties: the one enabled last). A change
// of live camera cuts or blends over defaultBlendTime. Everything runs in the camera-rig service
// after LateUpdate, animators and tweens; a disabled brain leaves the camera alone.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/world.h"

namespace engine {

class VirtualCamera : public Behaviour {
 public:
  int Priority = 10;
  Ref<Transform> Follow;
  Ref<Transform> LookAt;
  float fieldOfView = 60;
  Vector3 followOffset{0, 0, 0};  // in the Follow target's space
  Vector3 lookAtOffset{0, 0, 0};  // world offset from the LookAt target

  // Moves this object to where Follow and LookAt say (the service calls it every frame).
  void UpdateState();
  // The brain currently shows this camera (or blends into it).
  bool IsLive() const;
  long long activationStamp() const { return stamp_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  static void Describe(TypeInfo<VirtualCamera>& t);

 private:
  long long stamp_ = 0;
};

enum class CameraBlendStyle { Cut, EaseInOut, Linear };

class CameraBrain : public Behaviour {
 public:
  CameraBlendStyle defaultBlendStyle = CameraBlendStyle::EaseInOut;
  float defaultBlendTime = 2;  // seconds
  bool ignoreTimeScale = false;  // blend on real time

  VirtualCamera* ActiveVirtualCamera() const { return active_.get(); }
  bool IsBlending() const { return blending_; }
  // One brain step (the service calls it with the frame's scaled and real times).
  void Step(float scaledDt, float unscaledDt);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  static void Describe(TypeInfo<CameraBrain>& t);

 private:
  struct Pose {
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    float fov = 60;
  };
  Pose current() const;
  void apply(const Pose& p);

  Ref<VirtualCamera> active_;
  bool blending_ = false;
  Pose from_;
  float elapsed_ = 0, duration_ = 0;
  CameraBlendStyle style_ = CameraBlendStyle::Cut;
};

// Runs the virtual cameras and brains of a world.
class CameraRigService : public Service {
 public:
  void add(VirtualCamera* v);
  void remove(VirtualCamera* v);
  void add(CameraBrain* b);
  void remove(CameraBrain* b);
  // The camera a brain would show now, or null.
  VirtualCamera* live() const;
  long long nextStamp() { return ++stamp_; }

  void lateFrame(float dt) override;
  int order() const override { return 20; }  // after animators (0) and tweens (10)

 private:
  std::vector<Ref<VirtualCamera>> cameras_;
  std::vector<Ref<CameraBrain>> brains_;
  long long stamp_ = 0;
};

// The stock names, for code written against them.
using CinemachineVirtualCamera = VirtualCamera;
using CinemachineBrain = CameraBrain;

}  // namespace engine
