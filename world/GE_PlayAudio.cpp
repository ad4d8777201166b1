/*
 * Finds a clip by name in the asset library and plays it on the linked object. Execute looks for
 * the clip first and the object second, and logs and leaves when either is missing. With loop set,
 * the clip is assigned to the object's audio source and started there; otherwise it goes out as a
 * one-shot, through the music generator if there is one. Nothing is awaited, so the event can end
 * while the sound still plays.
 */
#include "world/GE_PlayAudio.h"

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "world/GameEventStateManager.h"
#include "world/SpawnObjectScriptBase.h"
#include "engine/audio/AudioSource.h"
#include "world/WorldFileFields.h"

using namespace worldfile;

void GE_PlayAudio::Reflect(engine::FieldVisitor& v) {
  GameEventBase::Reflect(v);
  engine::Visit(v, "sourceObject", sourceObject);
  engine::Visit(v, "audioReferenceName", audioReferenceName, Attr());
  engine::Visit(v, "loop", loop, Attr());
  engine::Visit(v, "volume", volume, Attr());
  engine::Visit(v, "maxDistance", maxDistance, Attr("max_distance"));
  engine::Visit(v, "minDistance", minDistance, Attr("min_distance"));
  engine::Visit(v, "dopplerScale", dopplerScale, Attr("doppler_scale"));
}

engine::Routine GE_PlayAudio::Execute(SpawnObjectScriptBase* source, int32_t contextID) {
  GameEventStateManager::LiveRoutine live;
  GameState* game = GameState::Instance();
  GameEventAssetLibrary* library = game ? game->mAssetLibrary.Get() : nullptr;
  std::shared_ptr<engine::AudioClip> clip = library ? library->FindAudioClip(audioReferenceName) : nullptr;
  // A missing game state or library also ends here, so past this check game is not null, which the
  // music branch below relies on.
  if (!clip) {
    engine::Log::Error("Couldn't find audio clip: " + audioReferenceName);
    co_return;
  }
  engine::SceneObject* target = FindObjectFromLink(sourceObject, source ? &source->gameObject() : nullptr, contextID);
  if (!target) {
    const char* type = ReflectEnumNames(GameObjectType{}).NameOf(static_cast<int32_t>(sourceObject.type));
    engine::Log::Info(std::string("GE_PlayAudio couldn't find source object: ") + (type ? type : "?"));
    co_return;
  }
  engine::AudioSource* audio = target->GetComponent<engine::AudioSource>();
  // Added only when the object has none, so repeated plays do not pile up components; the settings
  // below replace those of a source already there.
  if (!audio) audio = target->AddComponent<engine::AudioSource>();
  audio->SetMinDistance(minDistance);
  audio->SetMaxDistance(maxDistance);
  audio->SetDopplerLevel(dopplerScale);
  audio->SetSpatialBlend(1);
  if (loop) {
    audio->SetClip(clip);
    // The volume is set on the source only in this branch; the one-shot calls take it as an
    // argument.
    audio->SetVolume(volume);
    audio->Play();
  } else if (MusicGenerator* music = game->mMusicGenerator.Get()) {
    music->PlayOneShotFX(clip, audio, volume);
  } else {
    audio->PlayOneShot(clip, volume);
  }
}
