/*
 * Checks the camera's conversions between world, screen and viewport points and rays, and how the
 * main camera and the drawing order are chosen. The parameterised tests run the same round trips
 * for perspective and orthographic cameras on a headless 1280 by 720 window. Cameras built by
 * makeCamera go into World::current(), so a World must be alive before it is called; the fixture
 * holds one, and the plain tests that need one create their own.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/window/window.h"

using namespace engine;

namespace {

struct CameraCase {
  // Becomes the suffix of the test name, so it must be unique and use letters, digits and
  // underscores.
  const char* name;
  Vector3 position;
  // Angles in degrees, as is fov, which spans the height of the screen.
  Vector3 euler;
  float fov;
  bool ortho;
};

class CameraMath : public ::testing::TestWithParam<CameraCase> {
 protected:
  // The expected pixel values below, such as the centre at 640, 360, depend on this size.
  void SetUp() override { Window::SetHeadlessSize(1280, 720); }
  World world;
};

// The world creates and keeps the object; the returned pointer is valid as long as that world
// holds the camera.
Camera* makeCamera(const CameraCase& c) {
  GameObject* go = World::current().CreateGameObject("cam");
  go->transform().setPosition(c.position);
  go->transform().setEulerAngles(c.euler);
  auto* cam = go->AddComponent<Camera>();
  cam->fieldOfView = c.fov;
  cam->orthographic = c.ortho;
  return cam;
}

TEST_P(CameraMath, WorldToScreenAndBackRoundTrip) {
  Camera* cam = makeCamera(GetParam());
  const Transform& t = cam->transform();
  // Points spread over the view at several depths, given in the camera's frame.
  for (Vector3 local : {Vector3(0, 0, 5), Vector3(1.5f, -0.7f, 3), Vector3(-2, 1, 10), Vector3(0.2f, 0.3f, 50)}) {
    // Places the point relative to the camera, so local.z is its distance along the view
    // direction.
    Vector3 world = t.position() + t.rotation() * local;
    Vector3 s = cam->WorldToScreenPoint(world);
    // The z of a screen point is that distance in world units, not a depth between 0 and 1, and
    // ScreenToWorldPoint needs it to find the way back.
    EXPECT_NEAR(s.z, local.z, 1e-3f);
    Vector3 back = cam->ScreenToWorldPoint(s);
    EXPECT_NEAR(glm::distance(back, world), 0.f, 2e-3f) << "local " << local.x << "," << local.y << "," << local.z;
    // The ray through that pixel passes through the point.
    Ray r = cam->ScreenPointToRay(Vector2(s.x, s.y));
    EXPECT_NEAR(glm::length(r.direction), 1.f, 1e-4f);
    Vector3 toPoint = world - r.origin;
    // As the direction has length 1, the dot product is the distance along the ray. It must be
    // positive, so the point lies ahead of the origin.
    float along = glm::dot(toPoint, r.direction);
    EXPECT_GT(along, 0);
    EXPECT_NEAR(glm::distance(r.GetPoint(along), world), 0.f, 2e-3f);
  }
}

TEST_P(CameraMath, ScreenCentreLooksForward) {
  Camera* cam = makeCamera(GetParam());
  Ray r = cam->ScreenPointToRay(Vector2(640, 360));
  EXPECT_NEAR(glm::dot(r.direction, cam->transform().forward()), 1.f, 1e-4f);
  Vector3 s = cam->WorldToScreenPoint(cam->transform().position() + cam->transform().forward() * 7.f);
  EXPECT_NEAR(s.x, 640, 0.01f);
  EXPECT_NEAR(s.y, 360, 0.01f);
}

// Covers an unturned camera, one with pitch and yaw, one with added roll and a narrow view, and an
// orthographic one.
INSTANTIATE_TEST_SUITE_P(Cameras, CameraMath,
                         ::testing::Values(CameraCase{"origin", {0, 0, 0}, {0, 0, 0}, 60, false},
                                           CameraCase{"turned", {3, 1.7f, -4}, {20, 135, 0}, 65, false},
                                           CameraCase{"rolled_narrow", {-10, 5, 2}, {-30, 290, 15}, 20, false},
                                           CameraCase{"ortho", {0, 10, 0}, {90, 0, 0}, 60, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Camera, ScreenAxesFollowTheLeftHandedConvention) {
  World world;
  Window::SetHeadlessSize(1280, 720);
  Camera* cam = makeCamera({"x", {0, 0, 0}, {0, 0, 0}, 60, false});
  // +X is to the right and +Y up on screen for a camera looking down +Z.
  Vector3 right = cam->WorldToScreenPoint({1, 0, 5});
  Vector3 up = cam->WorldToScreenPoint({0, 1, 5});
  EXPECT_GT(right.x, 640);
  EXPECT_NEAR(right.y, 360, 1e-3f);
  EXPECT_GT(up.y, 360);
  // The vertical field of view spans the screen height: a point at the edge of it sits on the top row.
  float half = glm::radians(30.f);
  // Half of the 60 degree view is 30, and tan(30) * 5 is about 2.89 units up at depth 5. That is
  // screen y 720 and viewport y 1, since y grows upwards; ViewportToWorldPoint must lead back to
  // the same height.
  Vector3 top = cam->WorldToScreenPoint({0, std::tan(half) * 5, 5});
  EXPECT_NEAR(top.y, 720, 0.05f);
  Vector3 vp = cam->WorldToViewportPoint({0, std::tan(half) * 5, 5});
  EXPECT_NEAR(vp.y, 1, 1e-4f);
  Vector3 w = cam->ViewportToWorldPoint({0.5f, 1, 5});
  EXPECT_NEAR(w.y, std::tan(half) * 5, 1e-4f);
}

TEST(Camera, MainIsTheEnabledCameraTaggedMainCamera) {
  World world;
  GameObject* a = world.CreateGameObject("Weapon Camera");
  Camera* weapon = a->AddComponent<Camera>();
  // The weapon camera is created first but has the higher depth, so it must come second in
  // allCameras.
  weapon->depth = 1;
  GameObject* b = world.CreateGameObject("Main Camera");
  b->tag = "MainCamera";
  Camera* main = b->AddComponent<Camera>();
  main->depth = -1;
  world.Frames(1);
  EXPECT_EQ(Camera::main(), main);
  // Drawing order follows depth, not creation.
  auto all = Camera::allCameras();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], main);
  EXPECT_EQ(all[1], weapon);

  // Disabling the component, deactivating its object and destroying it each leave no main camera.
  // The weapon camera is still enabled, but without the tag it does not step in.
  main->setEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_EQ(Camera::allCameras().size(), 1u);
  main->setEnabled(true);
  b->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  b->SetActive(true);
  EXPECT_EQ(Camera::main(), main);
  world.DestroyImmediate(b);
  EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
