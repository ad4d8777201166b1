// The craft's three channels to the player during a run: the HUD's message line (timed, blinking, and kept
// by priority from being overwritten by something less important), text in the sky ahead of the craft, and
// the HUD's jump, shield and multiplier counters.
#include <algorithm>
#include <cmath>

#include "core/GameSeams.h"
#include "core/GameState.h"
#include "core/Player.h"
#include "engine/io/Log.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "ui/VantorManager.h"
#include "ui/VantorScreen_GameHud.h"
#include "world/WorldSpawnManager.h"

using engine::Color;
using engine::Log;
using engine::Vector3;
namespace Time = engine::Time;

namespace {

// Whole numbers as the HUD shows them: 1,234,567.
std::string Grouped(int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out;
  // A comma goes in wherever the digits still to come make whole groups of three: 1234567 gets one
  // with six left and one with three left. The i > 0 test keeps 123456 from starting with a comma.
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

}  // namespace

std::string Player::GroupedNumber(int64_t n) { return Grouped(n); }

// Empty text clears the line and skips both checks below, so a clear gets through whatever the
// current priority, and leaves its own priority behind for the next message to meet.
void Player::SetPlayerMessage(Player* player, const std::string& text, float seconds, int32_t priority, bool blink) {
  CallJournal::Note("Player.SetPlayerMessage");
  if (!player) return;
  if (!text.empty()) {
    // On a phone the jump button's hint sits where the message would.
    if (player->NumJumpPowerups() >= 1 && VantorScreen_GameHud::ShowJumpButton()) return;
    // An equal priority replaces the current message. "[Solar Energy Depleted!]" holds the line at
    // 10, so "MULTIPLIER REDUCED!" at 5 is dropped while it stands.
    if (priority < player->nPlayerMessagePriority) return;
  }
  // The index is this message's ticket. A timer still waiting for an older message finds a
  // different number when it wakes and leaves the newer text alone.
  player->mPlayerMsgIndex += 1;
  player->nPlayerMessagePriority = priority;
  player->StartRoutine("SetPlayerMessageForTime",
                       player->SetPlayerMessageForTime(text, seconds, blink, player->mPlayerMsgIndex));
}

// The text is taken by value because the routine outlives the call that started it. With seconds
// at zero or below there is no timer, and the message stays until another call replaces or clears
// it.
engine::Routine Player::SetPlayerMessageForTime(std::string text, float seconds, bool blink, int32_t index) {
  VantorScreen_GameHud* hud = hudObj.Get();
  if (!hud) {
    Log::Error("SetPlayerMessageForTime called with no hud!");
    co_return;
  }
  if (engine::UILabel* label = hud->messageLabel.Get()) label->SetText(text);
  // Must be set before the blink routine starts, which takes its text from here.
  shownPlayerMessage = text;
  if (!text.empty()) VantorManager::ActivateCodeEvent("Hud_Message_Activate");
  // The old blink goes first, or it would keep writing the previous text over this one.
  StopRoutine("DoBlinkPlayerMessage");
  if (blink) StartRoutine("DoBlinkPlayerMessage", DoBlinkPlayerMessage());
  if (seconds > 0) {
    co_await engine::WaitForSeconds{seconds};
    // A later message owns the line now; this one only records that it ended.
    if (mPlayerMsgIndex == index) {
      // The HUD is fetched again because it may have gone during the wait.
      if (VantorScreen_GameHud* h = hudObj.Get(); h && h->messageLabel) h->messageLabel->SetText("");
      shownPlayerMessage.clear();
      sPlayerMessage.reset();
      // Below zero, so the next message of priority 0 or more is let in.
      nPlayerMessagePriority = -1;
      DeactivateHudMessage();
    }
  } else if (text.empty() && sPlayerMessage) {
    DeactivateHudMessage();
  }
  if (text.empty())
    sPlayerMessage.reset();
  else
    sPlayerMessage = text;
}

// An active message object is dismissed through the code event; with none, or an inactive one, the
// HUD is told directly.
void Player::DeactivateHudMessage() {
  VantorScreen_GameHud* hud = hudObj.Get();
  if (!hud) return;
  if (hud->hudMsgObj && hud->hudMsgObj->activeInHierarchy())
    VantorManager::ActivateCodeEvent("Hud_Message_Deactivate");
  else
    hud->HudMessageDeactivated();
}

// Half a second on, half a second off, with no end of its own: it runs until StopRoutine is called
// with its name. It works on a copy, so later changes to shownPlayerMessage do not reach it.
engine::Routine Player::DoBlinkPlayerMessage() {
  const std::string m = shownPlayerMessage;
  while (true) {
    if (VantorScreen_GameHud* hud = hudObj.Get(); hud && hud->messageLabel) hud->messageLabel->SetText(m);
    co_await engine::WaitForSeconds{0.5f};
    if (VantorScreen_GameHud* hud = hudObj.Get(); hud && hud->messageLabel) hud->messageLabel->SetText("");
    co_await engine::WaitForSeconds{0.5f};
  }
}

// Returns null when there is no template or the copy fails. The cleanup routine started at the end
// destroys the object later, so a caller must not count on the returned pointer for long.
engine::SceneObject* Player::AddSkyMessage(const std::string& text, float visibilityDuration, float rotation,
                                           float visibilityFraction, std::optional<Vector3> position,
                                           engine::SceneObject* textTemplate) {
  engine::SceneObject* tmpl = textTemplate ? textTemplate : SkyMessageTemplate.Get();
  if (!tmpl) return nullptr;
  const Vector3 c = transform().position();
  Vector3 at;
  if (position) {
    at = *position;
  } else {
    // Where the craft will be after d seconds, higher the further off it stands.
    const float d = visibilityDuration;
    // With d = 10 the text stands ten seconds of flight ahead at a height of 200 + 600 = 800; up
    // to d = 4 it stays at 200. Sideways speed is ignored.
    at = Vector3{c.x + mDesiredVelocity.x * d, 200 + std::max(0.0f, (d - 4) * 100), c.z};
  }
  engine::SceneObject* copy = engine::Instantiate(*tmpl, at, tmpl->transform().rotation());
  if (!copy) return nullptr;
  // Templates wait inactive in the scene.
  copy->SetActive(true);
  // Turning about the craft's position moves the text aside without changing its distance.
  copy->transform().RotateAround(c, Vector3::up(), rotation);
  if (engine::TextMesh* mesh = copy->GetComponentInChildren<engine::TextMesh>(true)) mesh->SetText(text);
  if (engine::Renderer* r = copy->GetComponentInChildren<engine::Renderer>(true)) {
    // The fade starts from a darkened fog colour, so the text seems to come out of the haze.
    const Color fog = engine::RenderSettings::fogColor() * 0.8f;
    const std::shared_ptr<engine::Material> own = r->sharedMaterial();
    const Color full = own ? own->color() : Color{1, 1, 1, 1};
    // A fraction of 0 leaves the text at the fog colour, 1 brings it to the material's own, 0.5
    // stops halfway.
    const Color target = engine::Color32::FromColor(Color::Lerp(fog, full, visibilityFraction)).ToColor();
    StartRoutine(LerpTextObjectColor(engine::Ref<engine::Renderer>(r), fog, target, 1));
  }
  GameState* game = GameState::Instance();
  // The object is listed for the round's cleanup as well as watched by the routine below;
  // whichever comes second must find it gone, hence the Ref.
  if (WorldSpawnManager* manager = game ? game->spawnManager() : nullptr) manager->AddRoundCleanupObj(copy);
  StartRoutine(CleanupObjectWhenPlayerPasses(engine::Ref<engine::SceneObject>(copy)));
  return copy;
}

// Fades over the given time. A time of zero or less skips the loop and leaves the starting colour.
engine::Routine Player::LerpTextObjectColor(engine::Ref<engine::Renderer> renderer, Color from, Color to,
                                            float time) {
  float left = time;
  // A renderer without a material has no colour to fade.
  if (engine::Renderer* r = renderer.Get())
    if (const std::shared_ptr<engine::Material> m = r->material()) m->SetColor(from);
  while (left > 0) {
    co_await engine::WaitForNextFrame{};
    // Looked up anew each frame, since the text can be destroyed in the middle of the fade.
    engine::Renderer* r = renderer.Get();
    const std::shared_ptr<engine::Material> m = r ? r->material() : nullptr;
    if (!m) co_return;
    left -= Time::deltaTime();
    // The last frame usually overshoots: with time 1 and left at -0.05 the ratio is 1.05, and the
    // cap lands it exactly on the target colour.
    const float p = std::min(1.0f, (time - left) / time);
    m->SetColor(Color::Lerp(from, to, p));
  }
}

// Checks once a second, so a passed text can linger for up to about a second. Passing is judged on
// x alone, the direction of flight.
engine::Routine Player::CleanupObjectWhenPlayerPasses(engine::Ref<engine::SceneObject> obj) {
  while (true) {
    engine::SceneObject* o = obj.Get();
    if (!o) co_return;
    GameState* game = GameState::Instance();
    const bool over = game && game->CurrentState() == GS_GameOver;
    if (over || transform().position().x >= o->transform().position().x) {
      engine::Destroy(o);
      co_return;
    }
    co_await engine::WaitForSeconds{1};
  }
}

void Player::BeginStageMessage(float timeToStage) {
  CallJournal::Note("Player.BeginStageMessage");
  const int32_t stage = Stage();
  // The first region needs no announcement.
  if (stage <= 0) return;
  // Stages count from zero, so stage 1 reads "Region2". The extra half second sets the text just
  // beyond the border: with 6 seconds to go, d is 6.5 and the height 450.
  AddSkyMessage("Region" + std::to_string(stage + 1), timeToStage + 0.5f, 0.5f, 1);
}

// Pickup slot 0 is jumps and slot 1 is shields. The jump button's visibility is refreshed along
// with the count because it can change with it.
void Player::UpdateHUD_Jumps() {
  VantorScreen_GameHud* hud = hudObj.Get();
  if (!hud) return;
  hud->UpdatePickupCount(0, NumJumpPowerups(), MaxJumps());
  hud->OnUpdateJumpVisibility();
}

void Player::UpdateHUD_Shields() {
  if (VantorScreen_GameHud* hud = hudObj.Get()) hud->UpdatePickupCount(1, NumShieldPowerups(), MaxShields());
}

void Player::UpdateMultiplierHud() {
  VantorScreen_GameHud* hud = hudObj.Get();
  if (roundStats && hud && hud->multiplierLabel) hud->multiplierLabel->SetText(Grouped(roundStats->multiplier));
}

void Player::UpdateScoreLabel() {
  VantorScreen_GameHud* hud = hudObj.Get();
  if (roundStats && hud && hud->scoreLabel) hud->scoreLabel->SetText(Grouped(roundStats->score));
}

// The multiplier label is written first and copes with a missing HUD or round by itself.
void Player::ResetHud(Player* player) {
  CallJournal::Note("Player.ResetHud");
  if (!player) return;
  player->UpdateMultiplierHud();
  VantorScreen_GameHud* hud = player->hudObj.Get();
  if (!hud) return;
  hud->UpdateAbilities();
  hud->ResetHud();
}
