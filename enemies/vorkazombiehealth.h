#pragma once
// A zombie's health record: damage from every weapon, hit reactions with the short stagger after
// them, and the start of its death (animated or ragdoll) on the state manager.
#include <memory>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"
#include "engine/nav/nav_agent.h"
#include "engine/render/components.h"
#include "engine/render/material.h"
#include "engine/ui/selectables.h"
#include "enemies/zombiebehaviours.h"

class VorkaZombieStateManager;

struct VorkaZombieHealth {
  int Health = 50;
  int hitReactionsAvailable = 3;
  float destroyTime = 2;
  DeathType _DeathType = DeathType::Animation;
  int DeathID = 1;
  float _cooldownTimer = 0.85f;
  bool lookAtCameraOnHit = true;
  bool fadeZombieMesh = false;
  std::shared_ptr<engine::Material> faderMaterial;
  std::vector<engine::Ref<engine::RendererComponent>> allRenderers;
  float fadeDelay = 0.5f;
  float fadeDuration = 0.5f;
  float CurrentHealth = 50;
  bool DisableMotion = false;
  bool cooldown = false;
  float _timer = 0;
  engine::Ref<engine::Slider> healthBar;  // optional floating bar above the zombie
  VorkaZombieStateManager* _stateManager = nullptr;
  engine::Ref<engine::Animator> _animator;
  engine::Ref<engine::NavMeshAgent> _VorkaAgent;
  int check = 0;
  int i = 1;
  float hitReactionDelay = 2;
  float lastplay = 0;

  void Initialize(VorkaZombieStateManager* mgr, engine::NavMeshAgent* nav, engine::Animator* anim);
  void onDamage(float amt, const engine::Vector3& pos);
  void HitReaction();
  void ZombieGotHit();
  bool ZombieGotHitted() const { return DisableMotion; }
  engine::Routine FadeOnDeath();
  // Switches the renderers to the fader's shader.
  void UseFaderShader();

  static void Describe(engine::TypeInfo<VorkaZombieHealth>& t);
};
