// A score marker in the sky: a 3D text of a best score (the player's own, or a friend's of the day) riding
// ahead of the craft at the distance where the craft, at its present rate of points, reaches that score. It
// fades in over 1.5 s of time within 5000 units of the craft and says so once when the craft passes it.
//
//   auto* marker = copy->AddComponent<FloatingScoreText>();
//   marker->Initialize(data);
#pragma once

#include <cstdint>
#include <functional>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "progression/FloatingScoreData.h"

class Player;
namespace engine {
class Renderer;
class TextMesh;
}  // namespace engine

class FloatingScoreText : public engine::Component {
  ENGINE_COMPONENT(FloatingScoreText)
  FloatingScoreText();
  FloatingScoreText(const FloatingScoreText&);
  ~FloatingScoreText() override;

  static constexpr float HEIGHT = 100;
  static constexpr float DIST_TO_APPEAR = 5000;
  static constexpr float FADE_TIME = 1.5f;
  // Where a marker stands whose score the craft cannot gain on (no points per unit, or no multiplier).
  static constexpr float UNREACHABLE = 2 * DIST_TO_APPEAR;

  float lerpSpeed = 5;
  bool IsLocalUser = false;
  int64_t score = 0;
  engine::Ref<engine::TextMesh> textMesh;
  engine::Ref<engine::Renderer> myRenderer;
  float prevOffset = 0;
  float timer = 0;
  FloatingScoreData cachedData;
  std::function<void()> OnPassedText;

  void Initialize(const FloatingScoreData& data);
  // The distance along x the craft still has to fly to reach the score; negative once it is past.
  float CalculatePositionOffset(const Player& player) const;
  void UpdateScore(int64_t newScore);

  void Awake() override;
  void Update() override;
};
