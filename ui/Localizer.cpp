/*
 * Subscribes to string table loads in Awake, writes the looked-up text into the label in Refresh,
 * and drops the subscription in OnDestroy.
 */
#include "ui/Localizer.h"

#include "core/StringManager.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"

ENGINE_REGISTER_COMPONENT(Localizer)

void Localizer::Reflect(engine::FieldVisitor& v) { engine::Visit(v, "key", key); }

void Localizer::Awake() {
  label = gameObject().GetComponent<engine::UILabel>();
  // The callback holds a Ref instead of a bare pointer, so it can check that the component still
  // exists.
  engine::Ref<Localizer> self(this);
  mListenerId = StringManager::AddOnLoadStrings([self] {
    if (Localizer* l = self.Get()) l->Refresh();
  });
}

void Localizer::OnDestroy() {
  if (mListenerId) StringManager::RemoveOnLoadStrings(mListenerId);
  mListenerId = 0;
}

void Localizer::Refresh() {
  if (key.empty()) return;
  engine::UILabel* l = label.Get();
  if (!l) return;
  l->SetText(StringManager::GetString(key, false).value_or("UNFOUND STRING"));
}
