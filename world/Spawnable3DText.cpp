/*
 * Puts a title and subtitle on two text meshes and fades them in. Settings arrive through
 * SetPrimitiveData, and both that call and spawning lead to DataChanged, which writes the texts
 * and starts the FadeColor routine. The routine then runs once a frame until its time is used up.
 */
#include "world/Spawnable3DText.h"

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/World.h"

ENGINE_REGISTER_COMPONENT(Spawnable3DText)

std::shared_ptr<SpawnObjectSerializedInfo> Spawnable3DText::GetPrimitiveData() {
  // Created on first request, so callers get an editable record with the default texts rather than
  // null.
  if (!textInfo) textInfo = std::make_shared<SpawnableTextInfo>();
  return textInfo;
}

void Spawnable3DText::SetPrimitiveData(const SpawnObjectSerializedInfo* info) {
  const auto* text = dynamic_cast<const SpawnableTextInfo*>(info);
  // Null or a record of another type clears the texts; DataChanged then returns early and the
  // meshes keep what they showed.
  textInfo = text ? std::make_shared<SpawnableTextInfo>(*text) : nullptr;
  DataChanged();
}

void Spawnable3DText::OnSpawnedInWorld() {
  // Settings received outside GS_Playing stopped at the check in DataChanged, so they are applied
  // again here.
  DataChanged();
  SpawnObjectScriptBase::OnSpawnedInWorld();
}

void Spawnable3DText::DataChanged() {
  GameState* game = GameState::Instance();
  if (!game || game->CurrentState() != GS_Playing || !textInfo) return;
  engine::TextMesh* header = headerMesh.Get();
  engine::TextMesh* subtext = subtextMesh.Get();
  if (header) header->SetText(textInfo->titleText);
  if (subtext) subtext->SetText(textInfo->subtitleText);
  // Quantised, so the sign lands on the very colour its template was authored with.
  const engine::Color target =
      header ? engine::Color32::FromColor(header->color()).ToColor() : engine::Color(1, 1, 1, 1);
  engine::Color start = target;
  start.a = 0;
  StartRoutine(FadeColor(start, target, 1.0f));
}

engine::Routine Spawnable3DText::FadeColor(engine::Color start, engine::Color target, float duration) {
  const float total = duration;
  float remaining = duration;
  while (remaining > 0) {
    // Clamped at zero so that the last step has a fraction of exactly 1 and ends on the target
    // colour. With a duration of 1 and 0.75 remaining, the fraction is 0.25.
    remaining = std::max(0.0f, remaining - engine::Time::deltaTime());
    const float fraction = (total - remaining) / total;
    // The sign can be destroyed while the routine waits for a frame, so this is tested after each
    // resume, before the meshes are touched.
    if (!gameObject().IsAlive()) co_return;
    engine::TextMesh* header = headerMesh.Get();
    engine::TextMesh* subtext = subtextMesh.Get();
    if (header && subtext) {
      const engine::Color c = engine::Color::Lerp(start, target, fraction);
      header->SetColor(c);
      subtext->SetColor(c);
    } else {
      engine::Log::Error("Spawnable3DText had null headerMesh or subtextMesh! " +
                         (textInfo ? textInfo->titleText : std::string()));
    }
    co_await engine::WaitForNextFrame{};
  }
}

void Spawnable3DText::Reflect(engine::FieldVisitor& v) {
  SpawnObjectScriptBase::Reflect(v);
  engine::Visit(v, "headerMesh", headerMesh);
  engine::Visit(v, "headerRenderer", headerRenderer);
  engine::Visit(v, "subtextMesh", subtextMesh);
  engine::Visit(v, "subtextRenderer", subtextRenderer);
}
