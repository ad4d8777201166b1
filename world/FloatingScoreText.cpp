/*
 * Places a score label ahead of the craft, at the distance where the craft's score would reach it
 * at the present rate of gain. Initialize sets the score and the text; Update then recomputes the
 * distance each frame, shows and fades the label when it is near, moves it and reports when it is
 * passed.
 */
#include "world/FloatingScoreText.h"

#include <algorithm>

#include "core/GameState.h"
#include "core/Player.h"
#include "engine/math/Mathf.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "progression/PlayerStats.h"

ENGINE_REGISTER_COMPONENT(FloatingScoreText)

FloatingScoreText::FloatingScoreText() = default;
FloatingScoreText::FloatingScoreText(const FloatingScoreText&) = default;
FloatingScoreText::~FloatingScoreText() = default;

void FloatingScoreText::Awake() {
  textMesh = gameObject().GetComponentInChildren<engine::TextMesh>(true);
  myRenderer = gameObject().GetComponent<engine::MeshRenderer>();
  // The renderer may sit on the child that holds the text instead of on this object.
  if (!myRenderer && textMesh) myRenderer = textMesh->gameObject().GetComponent<engine::MeshRenderer>();
  transform().SetLocalScale({7, 7, 7});
}

void FloatingScoreText::Initialize(const FloatingScoreData& data) {
  score = data.score;
  if (engine::TextMesh* text = textMesh.Get()) text->SetText(data.displayText + Player::GroupedNumber(data.score));
  // Data without a callback leaves the earlier one in place.
  if (data.onPass) OnPassedText = data.onPass;
  transform().SetRotation(engine::Quaternion::Euler({0, 90, 0}));
  IsLocalUser = data.isLocalUser;
  cachedData = data;
}

void FloatingScoreText::UpdateScore(int64_t newScore) {
  cachedData.score = newScore;
  // The text, callback and user flag come from the cached data, so Initialize must have run before
  // with the real values.
  Initialize(cachedData);
}

float FloatingScoreText::CalculatePositionOffset(const Player& player) const {
  const float diff = static_cast<float>(score - player.Score());
  const CurrentRoundStats* stats = player.roundStats.get();
  GameState* game = GameState::Instance();
  const float scoreMultiplier = game && game->mStats ? PlayerStats::GetScoreMultiplier(*game->mStats) : 1.0f;
  const float rate = player.mPointsPerDistance * scoreMultiplier * static_cast<float>(stats ? stats->multiplier : 0);
  // No rate, no distance: the score stands out of reach ahead (or behind, once passed).
  if (!(rate > 0)) return diff > 0 ? UNREACHABLE : (diff < 0 ? -UNREACHABLE : 0.0f);
  // With 500 points to go, 2 points per distance, a score multiplier of 1 and a round multiplier
  // of 5, the rate is 10 and the label stands 50 units ahead.
  return diff / rate;
}

void FloatingScoreText::Update() {
  GameState* game = GameState::Instance();
  Player* craft = game ? game->mPlayer.Get() : nullptr;
  if (!craft) return;
  const float offset = CalculatePositionOffset(*craft);
  // Fires on the crossing from zero or ahead to behind, so a label that stays behind does not
  // repeat the call.
  if (prevOffset >= 0 && offset < 0 && offset != prevOffset && OnPassedText) OnPassedText();
  const engine::Vector3 at = craft->transform().position();
  const engine::Vector3 here = transform().position();
  engine::Renderer* r = myRenderer.Get();
  // Only the distance along x counts. The timer runs only within range and is not reset on
  // leaving, so the fade continues where it stopped.
  if (std::abs(here.x - at.x) < DIST_TO_APPEAR) {
    timer += engine::Time::deltaTime();
    if (r) r->SetEnabled(true);
  } else if (r) {
    r->SetEnabled(false);
  }
  if (r && r->enabled()) {
    const engine::Color c = engine::Color::Lerp({1, 1, 1, 0}, engine::Color::white(), engine::Mathf::Clamp01(timer / FADE_TIME));
    // Only while it fades: the material stays as it is once the text is fully in.
    if (const std::shared_ptr<engine::Material>& m = r->sharedMaterial(); !m || m->color() != c) {
      if (std::shared_ptr<engine::Material> own = r->material()) own->SetColor(c);
    }
  }
  const engine::Vector3 target{at.x + offset, HEIGHT, at.z};
  // Clamped to 1, so a long frame lands on the target instead of overshooting it.
  const float k = engine::Mathf::Clamp01(lerpSpeed * engine::Time::deltaTime());
  transform().SetPosition(here + (target - here) * k);
  prevOffset = offset;
}
