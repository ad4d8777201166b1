// The platform under test: a GooglePlayPlatform on its own object, talking either to the local account
// (in the test's data folder, on a clock the test sets) or to a scripted client.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ProgressionFixture.h"
#include "engine/io/Log.h"
#include "engine/services/LocalGameServices.h"
#include "progression/GameServicesClient.h"
#include "progression/GooglePlayPlatform.h"
#include "progression/LocalGameServicesClient.h"
#include "progression/Platform.h"

namespace progression_test {

// A client whose answers the test decides: sign-in succeeds, fails or never answers; saved games are kept
// in memory; every request is written down.
class ScriptedClient : public GameServicesClient {
public:
  enum class Answer { Succeed, Fail, Never };

  // Read at the moment Authenticate is called, so a test has to set it before StartPlatform.
  Answer signIn = Answer::Succeed;
  bool authenticated = false;
  // Affects OpenSavedGame alone; reading and committing report success whatever its value.
  bool savedGamesWork = true;
  std::string userId = "player-1";
  std::string userName = "Ada";
  std::vector<std::pair<std::string, float>> reports;  // achievement id, percent
  std::map<std::string, std::string> savedGames;
  std::vector<std::string> requests;
  int commits = 0;
  std::string lastDescription;
  std::optional<std::vector<uint8_t>> lastCover;
  std::function<void(bool)> pendingSignIn;  // the callback of a sign-in that was never answered

  void Poll() override {
    // The queue is swapped out before its callbacks run, so a request made from inside a callback
    // lands in the fresh queue and is answered by the next Poll. A score report followed by a rank
    // query thus takes two polls, and pushing into the queue cannot disturb the loop.
    std::vector<std::function<void()>> due;
    due.swap(mQueue);
    for (auto& f : due) f();
  }
  void Activate() override { requests.push_back("Activate"); }
  bool IsAuthenticated() const override { return authenticated; }
  void Authenticate(std::function<void(bool)> done) override {
    requests.push_back("Authenticate");
    if (signIn == Answer::Never) {
      // Nothing is queued here, so polling never settles this sign-in. A test may call the stored
      // callback itself, but that leaves authenticated unchanged.
      pendingSignIn = std::move(done);
      return;
    }
    // The outcome is fixed when the request is made, but authenticated changes only when the
    // answer is delivered, just before the callback sees it.
    const bool ok = signIn == Answer::Succeed;
    Later([this, ok, done] {
      authenticated = ok;
      done(ok);
    });
  }
  void SignOut() override { authenticated = false; }
  std::string LocalUserId() const override { return userId; }
  std::string LocalUserName() const override { return userName; }
  void ReportProgress(const std::string& id, double percent, std::function<void(bool)> done) override {
    // Recorded at once, before the answer is due. The percentage is narrowed to float, so expected
    // values should be compared as floats.
    reports.emplace_back(id, static_cast<float>(percent));
    Later([done] {
      if (done) done(true);
    });
  }
  void ReportScore(int64_t score, const std::string& boardId, std::function<void(bool)> done) override {
    requests.push_back("ReportScore " + boardId + " " + std::to_string(score));
    Later([done] { done(true); });
  }
  void LoadScores(const ScoreQuery& q, std::function<void(const ScoreQueryResult&)> done) override {
    requests.push_back("LoadScores " + q.boardId);
    Later([done] { done(ScoreQueryResult{true, {}, std::nullopt}); });
  }
  void SetDefaultLeaderboardForUI(const std::string&) override {}
  bool ShowLeaderboardUI() override { return false; }
  void OpenSavedGame(const std::string& name, std::function<void(std::string, SavedGame)> done) override {
    requests.push_back("OpenSavedGame " + name);
    const std::string status = savedGamesWork ? kSuccess : "InternalError";
    Later([done, status, name] { done(status, SavedGame{name}); });
  }
  void ReadSavedGame(const SavedGame& game, std::function<void(std::string, std::string)> done) override {
    requests.push_back("ReadSavedGame " + game.name);
    // The lookup checks count first because operator[] would insert an empty entry for an unknown
    // name. The bytes are taken at request time, so a commit still waiting in the queue is not
    // seen by this read.
    std::string bytes = savedGames.count(game.name) ? savedGames[game.name] : std::string();
    Later([done, bytes] { done(kSuccess, bytes); });
  }
  void CommitSavedGame(const SavedGame& game, const std::string& bytes, const std::string& description,
                       const std::optional<std::vector<uint8_t>>& cover,
                       std::function<void(std::string, SavedGame)> done) override {
    requests.push_back("CommitSavedGame " + game.name);
    // The arguments are captured by value because the caller's references may be gone by the next
    // Poll. Until then savedGames and commits keep their old values.
    Later([this, game, bytes, description, cover, done] {
      savedGames[game.name] = bytes;
      ++commits;
      lastDescription = description;
      lastCover = cover;
      done(kSuccess, game);
    });
  }

private:
  void Later(std::function<void()> f) { mQueue.push_back(std::move(f)); }
  std::vector<std::function<void()>> mQueue;
};

class PlatformTest : public ProgressionTest {
protected:
  void SetUp() override {
    ProgressionTest::SetUp();
    // Day 20000 after the epoch at 12:00 UTC. Starting at noon lets a test move the clock by
    // several hours either way without crossing a UTC day boundary.
    mNow = std::chrono::system_clock::time_point(std::chrono::hours(24 * 20000) + std::chrono::hours(12));
    engine::LogCapture quiet;
    SaveGame::Init();
  }
  void TearDown() override {
    // The facade's platform is static and would otherwise carry over into the next test, which may
    // expect to start with none installed.
    Platform::SetPlatform(nullptr);
    ProgressionTest::TearDown();
  }

  // The platform object as the game core makes it, on the local account in the test's data folder.
  GooglePlayPlatform* MakePlatform() {
    // The lambda reads mNow on each call, as does the one given to SetClock, so changing mNow
    // moves the account and the platform together.
    mAccount = std::make_shared<engine::LocalGameServices>(mTmp.path(), [this] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(mNow.time_since_epoch()).count();
    });
    return MakePlatform(std::make_shared<LocalGameServicesClient>(mAccount));
  }
  GooglePlayPlatform* MakePlatform(std::shared_ptr<GameServicesClient> client) {
    mPlatformObject = engine::SceneObject::Create("Platform");
    mPlatform = mPlatformObject->AddComponent<GooglePlayPlatform>();
    // Client and clock are set before anything sends "Init"; this function does not send it, so a
    // test can still adjust the client before calling StartPlatform.
    mPlatform->SetClient(std::move(client));
    mPlatform->SetClock([this] { return mNow; });
    return mPlatform;
  }
  // Sends "Init" and runs frames until the sign-in attempt has settled.
  void StartPlatform() {
    mPlatformObject->SendMessage("Init", true);
    // The loop stops at the first frame that finds the platform ready and gives up after ten, so a
    // platform that never settles fails the test instead of hanging it.
    for (int i = 0; i < 10 && !Platform::IsInitialized(); ++i) Frames(1);
    ASSERT_TRUE(Platform::IsInitialized());
  }

  std::chrono::system_clock::time_point mNow;
  std::shared_ptr<engine::LocalGameServices> mAccount;
  engine::SceneObject* mPlatformObject = nullptr;
  GooglePlayPlatform* mPlatform = nullptr;
};

}  // namespace progression_test
