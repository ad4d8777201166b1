// [Core][Sound] Every sound and track the game makes, and every clip its scenes and worlds name: each one
// exists, plays through the silent mixer for as long as it should, and is loud enough without clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/GameSounds.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/io/Application.h"
#include "engine/io/Json.h"
#include "engine/io/Log.h"
#include "engine/io/Resources.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

using engine::AudioClip;
using engine::LogCapture;
using engine::LogLevel;
using Kind = GameSounds::Kind;
namespace fs = std::filesystem;

namespace {

// What each kind of clip must be: its length in seconds, and its loudness (the loudest sample, and the
// loudest 50 ms, in root mean square).
struct Limits {
  float shortest, longest;
  float quietestPeak, loudestPeak;
  float quietestWindow;
};

Limits LimitsOf(Kind k) {
  switch (k) {
    case Kind::Music: return {8, 30, 0.5f, 0.85f, 0.1f};
    case Kind::MusicCue: return {1, 5, 0.5f, 0.85f, 0.1f};
    case Kind::Loop: return {0.5f, 6, 0.2f, 0.85f, 0.05f};
    case Kind::Effect: return {0.03f, 3, 0.4f, 0.95f, 0.05f};
  }
  return {};
}

// A clip's name as written in a scene, with where it was found.
struct Use {
  std::string clip;
  std::string where;
};

bool LooksLikeClipField(const std::string& key) {
  static const std::regex field("sound|audio|track|music|^clip$", std::regex::icase);
  return std::regex_search(key, field);
}

// Clip names in a scene file: the value of every field about sound that is not a reference ("@...").
void CollectClips(const nlohmann::json& node, const std::string& where, std::vector<Use>& out) {
  if (node.is_object()) {
    for (auto it = node.begin(); it != node.end(); ++it) {
      if (it->is_string() && LooksLikeClipField(it.key())) {
        const std::string value = it->get<std::string>();
        if (!value.empty() && value[0] != '@') out.push_back({value, where + " " + it.key()});
      } else {
        CollectClips(*it, where, out);
      }
    }
  } else if (node.is_array()) {
    for (const auto& item : node) CollectClips(item, where, out);
  }
}

std::vector<Use> SceneClips() {
  std::vector<Use> uses;
  for (const char* folder : {"scenes", "ui"}) {
    const fs::path dir = fs::path(engine::Application::dataPath()) / folder;
    if (!fs::exists(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().extension() != ".json") continue;
      const std::string name = std::string(folder) + "/" + entry.path().stem().string();
      auto text = engine::Resources::LoadText(name);
      auto doc = text ? engine::ParseJson(*text) : std::nullopt;
      if (doc) CollectClips(*doc, name, uses);
      else ADD_FAILURE() << name << " does not read as JSON";
    }
  }
  return uses;
}

// The asset library's clips by id, for the worlds that name them.
std::map<std::string, std::string> LibraryIds(const char* list) {
  std::map<std::string, std::string> ids;
  auto text = engine::Resources::LoadText("scenes/AssetLibrary");
  auto doc = text ? engine::ParseJson(*text) : std::nullopt;
  if (!doc) return ids;
  std::vector<const nlohmann::json*> todo = {&*doc};
  while (!todo.empty()) {
    const nlohmann::json* n = todo.back();
    todo.pop_back();
    if (n->is_object()) {
      auto found = n->find(list);
      if (found != n->end() && found->is_array())
        for (const auto& e : *found) ids[e.value("id", "")] = e.value("audioClip", "");
      for (const auto& child : *n) todo.push_back(&child);
    } else if (n->is_array()) {
      for (const auto& child : *n) todo.push_back(&child);
    }
  }
  return ids;
}

float Rms(const std::vector<float>& s, size_t from, size_t count) {
  double e = 0;
  for (size_t i = from; i < from + count && i < s.size(); ++i) e += static_cast<double>(s[i]) * s[i];
  return static_cast<float>(std::sqrt(e / static_cast<double>(std::max<size_t>(1, count))));
}

Kind KindOf(const std::string& name) {
  for (const GameSounds::Entry& e : GameSounds::All())
    if (name == e.name) return e.kind;
  return name.rfind("Music/", 0) == 0 ? Kind::Music : Kind::Effect;
}

class GameSoundsTest : public ::testing::Test {
protected:
  void SetUp() override {
    wasHeadless = engine::Application::headless();
    engine::Application::SetHeadless(true);
    world = std::make_unique<engine::World>();
    audio = std::make_unique<engine::AudioSystem>(*world, engine::AudioSystem::Output::Silent);
  }
  void TearDown() override {
    audio.reset();
    world.reset();
    engine::Application::SetHeadless(wasHeadless);
  }

  // Loads a clip, checks its length and level for its kind, and plays it through the mixer: a sound ends
  // after its length, a loop is still going after twice it.
  void CheckClip(const std::string& name, const std::string& where) {
    SCOPED_TRACE(name + " (" + where + ")");
    LogCapture cap;
    std::shared_ptr<AudioClip> clip = AudioClip::Load(name);
    ASSERT_TRUE(clip) << "no such sound";
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
    const Kind kind = KindOf(name);
    const Limits l = LimitsOf(kind);
    EXPECT_GE(clip->length(), l.shortest);
    EXPECT_LE(clip->length(), l.longest);

    std::vector<float> s(static_cast<size_t>(clip->samples() * clip->channels()));
    ASSERT_TRUE(clip->GetData(s.data(), s.size(), 0));
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::abs(v));
    EXPECT_GE(peak, l.quietestPeak) << "too quiet";
    EXPECT_LE(peak, l.loudestPeak) << "clipped";
    const auto window = static_cast<size_t>(clip->frequency() / 20 * clip->channels());
    float loudest = 0;
    for (size_t at = 0; at + window <= s.size(); at += window / 2) loudest = std::max(loudest, Rms(s, at, window));
    EXPECT_GE(loudest, l.quietestWindow) << "never really heard";
    if ((kind == Kind::Loop || kind == Kind::Music) && clip->channels() == 1) {
      // A loop meets its start again without a click: the step across the seam is no larger than the
      // steps the sound itself takes.
      float steepest = 0;
      for (size_t i = 1; i < s.size(); ++i) steepest = std::max(steepest, std::abs(s[i] - s[i - 1]));
      EXPECT_LE(std::abs(s.front() - s.back()), steepest) << "a click at the loop's seam";
    }

    engine::SceneObject* obj = engine::SceneObject::Create("player of " + name);
    auto* src = obj->AddComponent<engine::AudioSource>();
    const bool loops = kind == Kind::Loop || kind == Kind::Music;
    src->SetClip(clip);
    src->SetLoop(loops);
    src->Play();
    auto playing = [&] {
      for (const engine::AudioVoice& v : audio->PlayingVoices())
        if (v.clip == clip && v.level > 0) return true;
      return false;
    };
    world->Step();
    EXPECT_TRUE(playing()) << "the mixer has it";
    const int frames = static_cast<int>(std::ceil(clip->length() * 60.0f)) + 3;
    for (int f = 0; f < (loops ? 2 * frames : frames); ++f) world->Step();
    EXPECT_EQ(playing(), loops) << (loops ? "a loop goes on" : "a sound ends after its length");
    engine::Destroy(obj);
    world->Step();
  }

  bool wasHeadless = false;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<engine::AudioSystem> audio;
};

// Every clip a scene or screen file names, and every clip the asset library offers the worlds.
TEST_F(GameSoundsTest, EveryClipTheScenesNamePlays) {
  std::vector<Use> uses = SceneClips();
  ASSERT_FALSE(uses.empty());
  std::set<std::string> checked;
  for (const Use& u : uses)
    if (checked.insert(u.clip).second) CheckClip(u.clip, u.where);
  for (const char* name : {GameSounds::MenuLoop, GameSounds::Stage[0], GameSounds::Jump, GameSounds::Engine})
    EXPECT_TRUE(checked.count(name)) << name << " is named by the game's scene";
}

// The worlds name sounds and music by their id in the asset library; each id must be there.
TEST_F(GameSoundsTest, EveryIdTheWorldsNameIsInTheLibrary) {
  const auto sounds = LibraryIds("mAudioClips");
  const auto music = LibraryIds("mMusicClips");
  ASSERT_FALSE(sounds.empty());
  ASSERT_FALSE(music.empty());
  const std::regex soundRef("audioReferenceName=\"([^\"]*)\""), musicRef("music_id=\"([^\"]*)\"");
  const fs::path dir = fs::path(engine::Application::dataPath()) / "Worlds";
  int worlds = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".xml") continue;
    ++worlds;
    const std::string name = "Worlds/" + entry.path().stem().string();
    const std::string text = engine::Resources::LoadText(name).value_or("");
    for (auto [re, ids, what] : {std::tuple{&soundRef, &sounds, "sound"}, std::tuple{&musicRef, &music, "music"}})
      for (std::sregex_iterator m(text.begin(), text.end(), *re), end; m != end; ++m) {
        const std::string id = (*m)[1];
        if (id.empty()) continue;
        EXPECT_TRUE(ids->count(id)) << name << " names the " << what << " id \"" << id
                                    << "\", which the asset library (data/scenes/AssetLibrary.json) does not have";
      }
  }
  EXPECT_GE(worlds, 1);
  for (const auto& [id, clip] : sounds) EXPECT_FALSE(clip.empty()) << id;
  for (const auto& [id, clip] : music) EXPECT_FALSE(clip.empty()) << id;
}

// Every sound the game makes, named by a scene yet or not (the crash, pickups and whiz-bys are named by the
// templates that play them); and the music, decoded whole, within its memory budget.
TEST_F(GameSoundsTest, EverySoundTheGameMakesIsBuiltAndWithinBudget) {
  size_t musicBytes = 0;
  for (const GameSounds::Entry& e : GameSounds::All()) {
    CheckClip(e.name, "the game's catalogue");
    if (e.kind == Kind::Music || e.kind == Kind::MusicCue)
      if (auto clip = AudioClip::Load(e.name)) musicBytes += clip->pcm().size() * sizeof(int16_t);
  }
  EXPECT_LE(musicBytes, GameSounds::kMusicBudgetBytes);
  EXPECT_GT(musicBytes, GameSounds::kMusicBudgetBytes / 4) << "the budget is stated for what is there";
}

// Tracks are made the same on every machine and every start: the same name gives the same samples, and no
// two tracks are the same.
TEST_F(GameSoundsTest, TracksAreTheSameEachTimeAndEachIsItsOwn) {
  std::vector<int16_t> first;
  {
    auto clip = AudioClip::Load(GameSounds::Stage[1]);
    ASSERT_TRUE(clip);
    first = clip->pcm();
  }
  auto again = AudioClip::Load(GameSounds::Stage[1]);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->pcm(), first);
  std::set<std::vector<int16_t>> distinct;
  int tracks = 0;
  for (const GameSounds::Entry& e : GameSounds::All())
    if (e.kind == Kind::Music) {
      ++tracks;
      distinct.insert(AudioClip::Load(e.name)->pcm());
    }
  EXPECT_EQ(static_cast<int>(distinct.size()), tracks);
}

}  // namespace
