/*
 * Keeps a zombie's health and turns damage into a bar movement, a hit reaction or a death. Damage
 * enters through onDamage, which hands a fatal hit to the state manager and passes other hits to
 * HitReaction. The manager polls ZombieGotHit in its physics step and holds its state logic back
 * while `DisableMotion` or `cooldown` is set. Initialize has to run before damage arrives, because
 * the methods reach the zombie through the manager pointer it stores. For a fading death the
 * manager switches the shader first and then runs FadeOnDeath.
 */
#include "enemies/vorkazombiehealth.h"

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "engine/util/random.h"
#include "enemies/vorkazombiestatemanager.h"

using engine::Time;
using engine::Vector3;

void VorkaZombieHealth::Initialize(VorkaZombieStateManager* mgr, engine::NavMeshAgent* nav, engine::Animator* anim) {
  _stateManager = mgr;
  _VorkaAgent = nav;
  _animator = anim;
  CurrentHealth = float(Health);
  if (engine::Slider* bar = healthBar.get()) {
    bar->maxValue = float(Health);
    bar->setValue(CurrentHealth);
  }
}

// `pos` matters only for a ragdoll death, where it is the centre of the blast; an animated death
// ignores it.
void VorkaZombieHealth::onDamage(float amt, const Vector3& pos) {
  VorkaZombieStateManager& m = *_stateManager;
  // Dead is final: a second bullet of the same step, or a blast reaching two of the body's
  // colliders, must not start the death (and its kill report) again.
  if (m.currentZombieState == ZombieStates::Die) return;
  CurrentHealth -= amt;
  if (engine::Slider* bar = healthBar.get()) {
    // The tween runs on after this call, so its callback holds a Ref and tests it in case the bar
    // has gone. With 50 health a hit of 20 slides the bar from 50 to 30 in a quarter of a second.
    engine::Ref<engine::Slider> ref = bar;
    engine::TweenOptions o;
    o.owner = &bar->gameObject();
    engine::Tween::Float(bar->value(), CurrentHealth, 0.25f, [ref](float v) { if (ref) ref->setValue(v); }, {}, o);
  }
  // Leaving a meal sets the zombie patrolling, so it comes before a death that sets it dead.
  if (m.eatingBehaviour.isEating) m.eatingBehaviour.ExitEatBehaviour();
  const bool sfx = engine::PlayerPrefs::GetInt("sfxvolume") == 1;
  if (CurrentHealth <= 0) {
    if (sfx) m.ZombieSFX.PlayDeathSound(m.deathSound);
    // 500 is the force of the blast on the bones and 10 its radius.
    if (_DeathType == DeathType::Ragdoll) m.PerformRagdollDeath(500, pos, 10);
    else m.Die();
    return;
  }
  HitReaction();
  const auto& hurt = m.ZombieSFX._hurtSFX;
  if (!hurt.empty() && sfx) m.ZombieSFX.PlaySFX(hurt[size_t(engine::Random::Range(0, int(hurt.size())))]);
}

// Limits only the animation and the turn to one per `hitReactionDelay`; the health is already
// taken when this runs.
void VorkaZombieHealth::HitReaction() {
  const float now = float(Time::time);
  if (now < lastplay + hitReactionDelay) return;
  if (engine::Animator* a = _animator.get()) {
    a->SetTrigger("HitReaction");
    a->SetInteger("HitID", i);
  }
  if (lookAtCameraOnHit) {
    if (engine::Camera* cam = engine::Camera::main()) {
      engine::Transform& me = _stateManager->transform();
      Vector3 p = cam->transform().position();
      p.y = me.position().y;  // turn about the vertical only
      // A camera straight above or below leaves no horizontal direction to look in, so the turn is
      // skipped.
      if (glm::distance(p, me.position()) > 1e-4f) me.LookAt(p);
    }
  }
  cooldown = false;
  // `i` was sent above and now moves on, starting again at 1 after the last reaction: with three
  // available the ids run 1, 2, 3, 1.
  i = i < hitReactionsAvailable ? i + 1 : 1;
  lastplay = now;
}

// The animator's "DisableMotion" flag starts the stagger and `_cooldownTimer` prolongs it. The
// timer restarts on every step the flag is up, so the full cooldown is counted from the flag's
// end, not from the hit.
void VorkaZombieHealth::ZombieGotHit() {
  VorkaZombieStateManager& m = *_stateManager;
  engine::NavMeshAgent* agent = _VorkaAgent.get();
  if (!agent || m.currentZombieState == ZombieStates::Die) return;
  engine::Animator* anim = _animator.get();
  DisableMotion = anim && anim->GetBool("DisableMotion");
  if (DisableMotion) {
    if (agent->enabled()) agent->Stop();
    m.Locomotion.walkAnimation = zombie::Towards(m.Locomotion.walkAnimation, 0, 5 * Time::deltaTime);
    if (anim) anim->SetFloat("Vertical", m.Locomotion.walkAnimation);
    _timer = 0;
    cooldown = true;
  }
  if (cooldown && _timer < _cooldownTimer) {
    _timer += Time::deltaTime;
  } else {
    _timer = 0;
    cooldown = false;
  }
}

void VorkaZombieHealth::UseFaderShader() {
  if (!faderMaterial) return;
  for (auto& r : allRenderers)
    if (engine::RendererComponent* rc = r.get())
      if (engine::Material* mat = rc->material()) mat->shader = faderMaterial->shader;
}

// The manager starts this on a dead zombie. A `fadeDuration` of 0 skips the loop, and with it the
// division, so the body goes right after the delay.
engine::Routine VorkaZombieHealth::FadeOnDeath() {
  co_await engine::WaitForSeconds{fadeDelay};
  if (engine::Animator* a = _animator.get()) a->setEnabled(false);
  float alpha = 1, elapsed = 0;
  while (elapsed < fadeDuration) {
    // Each pass shrinks what is left of alpha, so the fade is faster than linear. With a duration
    // of 0.5 and frames of 0.125 s it goes 1, 0.75, 0.375, 0.094, and then the object is
    // destroyed.
    alpha = alpha + std::clamp(elapsed / fadeDuration, 0.f, 1.f) * (0 - alpha);
    for (auto& r : allRenderers) {
      engine::RendererComponent* rc = r.get();
      if (!rc) continue;
      // Our bodies are coloured by their materials rather than textures: keep the colour, fade it.
      if (engine::Material* mat = rc->material()) mat->color.a = alpha;
    }
    elapsed += Time::deltaTime;
    co_await engine::NextFrame{};
  }
  engine::Destroy(&_stateManager->gameObject());
}

// The manager pointer, animator and agent are not listed because Initialize supplies them; it also
// overwrites `CurrentHealth` with `Health`.
void VorkaZombieHealth::Describe(engine::TypeInfo<VorkaZombieHealth>& t) {
  t.field("Health", &VorkaZombieHealth::Health).range(1, 1e9)
      .field("hitReactionsAvailable", &VorkaZombieHealth::hitReactionsAvailable).range(0, 1000)
      .field("destroyTime", &VorkaZombieHealth::destroyTime).range(0, 3600)
      .field("_DeathType", &VorkaZombieHealth::_DeathType)
      .field("DeathID", &VorkaZombieHealth::DeathID)
      .field("_cooldownTimer", &VorkaZombieHealth::_cooldownTimer)
      .field("lookAtCameraOnHit", &VorkaZombieHealth::lookAtCameraOnHit)
      .field("fadeZombieMesh", &VorkaZombieHealth::fadeZombieMesh)
      .field("faderMaterial", &VorkaZombieHealth::faderMaterial)
      .field("allRenderers", &VorkaZombieHealth::allRenderers)
      .field("fadeDelay", &VorkaZombieHealth::fadeDelay).range(0, 3600)
      .field("fadeDuration", &VorkaZombieHealth::fadeDuration).range(0, 3600)
      .field("CurrentHealth", &VorkaZombieHealth::CurrentHealth)
      .field("DisableMotion", &VorkaZombieHealth::DisableMotion)
      .field("cooldown", &VorkaZombieHealth::cooldown)
      .field("_timer", &VorkaZombieHealth::_timer)
      .field("healthBar", &VorkaZombieHealth::healthBar)
      .field("check", &VorkaZombieHealth::check)
      .field("i", &VorkaZombieHealth::i)
      .field("hitReactionDelay", &VorkaZombieHealth::hitReactionDelay).range(0, 3600)
      .field("lastplay", &VorkaZombieHealth::lastplay);
}
