// Start-up, sign-in, focus and the operations this platform answers with fixed values.
#include "progression/GooglePlayPlatform.h"

#include <memory>
#include <string>

#include "core/GameState.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Messages.h"
#include "engine/scene/World.h"
#include "progression/LocalGameServicesClient.h"
#include "progression/Platform.h"
#include "ui/UIInput.h"

using engine::Log;
using engine::Routine;

ENGINE_REGISTER_COMPONENT(GooglePlayPlatform)

namespace {
const bool kMessages = [] {
  engine::Messages::Register<GooglePlayPlatform>("Init", &GooglePlayPlatform::Init);
  return true;
}();
}  // namespace

// A new platform object starts with no sign-in answer.
GooglePlayPlatform::GooglePlayPlatform() { signedIn.reset(); }

GooglePlayPlatform::GooglePlayPlatform(const GooglePlayPlatform& other)
    : engine::Component(other),
      IPlatform(other),
      initialized(other.initialized),
      currentDailyLeaderboardIndex(other.currentDailyLeaderboardIndex),
      GP_Achievements(other.GP_Achievements),
      ScreenImage(other.ScreenImage),
      mClient(other.mClient),
      mClock(other.mClock) {}

GameServicesClient& GooglePlayPlatform::client() {
  if (!mClient) mClient = std::make_shared<LocalGameServicesClient>();
  return *mClient;
}

void GooglePlayPlatform::Init() {
  Platform::SetPlatform(this);
  engine::Application::SetTargetFrameRate(60);
  // A phone's share sheet reports when it closes so that UI input comes back; our stand-in saves the
  // picture and returns at once, so there is nothing to listen to.
  StartRoutine("SignIn", SignIn());
}

void GooglePlayPlatform::Update() {
  if (mClient) mClient->Poll();
}

void GooglePlayPlatform::OnApplicationFocus(bool focus) {
  // The client's own displays switch UI input off while they cover the game.
  if (focus && GameState::loadSequenceDone) UIInput::SetDisabled(false);
}

bool GooglePlayPlatform::IsSignedInAndConnected() { return client().IsAuthenticated(); }

Routine GooglePlayPlatform::SignIn() {
  if (client().IsAuthenticated()) {
    signedIn = true;
    co_return;
  }
  auto success = std::make_shared<bool>(false);
  auto done = std::make_shared<bool>(false);
  auto abandoned = std::make_shared<bool>(false);
  client().Activate();
  std::shared_ptr<GameServicesClient> account = mClient;
  // The client holds this callback until it answers; a weak handle keeps the two from holding each other.
  std::weak_ptr<GameServicesClient> weakAccount = account;
  auto answered = [weakAccount, success, done, abandoned](bool ok) {
    if (*abandoned) {
      Log::Warning(std::string("Sign-in answered after it had timed out (") + (ok ? "signed in" : "failed") +
                   "); the next sign-in picks it up");
      return;
    }
    if (!ok) {
      std::shared_ptr<GameServicesClient> account = weakAccount.lock();
      Log::Info("Authentication Failed: " + (account ? account->LocalUserId() : std::string()));
    }
    *success = ok;
    *done = true;
  };
  account->Authenticate(answered);

  // A client that never answers must not hold up the start: after the time-out the attempt counts as
  // failed, and the platform is initialised signed out.
  const float started = engine::Time::realtimeSinceStartup();
  while (!*done) {
    if (engine::Time::realtimeSinceStartup() - started >= kSignInTimeoutSeconds) {
      *abandoned = true;
      Log::Warning("Sign-in got no answer within " + std::to_string(static_cast<int>(kSignInTimeoutSeconds)) +
                   " seconds; carrying on signed out");
      break;
    }
    co_await engine::WaitForNextFrame{};
  }
  signedIn = *success;
  InitializeAchievementRefs();
  initialized = true;
}

void GooglePlayPlatform::SignOut() {
  client().SignOut();
  signedIn = false;
}

Routine GooglePlayPlatform::EndsAtOnce() { co_return; }

Routine GooglePlayPlatform::SetPresence(std::string) { return EndsAtOnce(); }
Routine GooglePlayPlatform::PublishCloudFile(std::string, std::vector<std::any>) { return EndsAtOnce(); }
Routine GooglePlayPlatform::SubmitUserVote(bool) { return EndsAtOnce(); }
Routine GooglePlayPlatform::SubmitUserRating(WorldInfoPtr, float) { return EndsAtOnce(); }
Routine GooglePlayPlatform::UnsubscribeFromLevel(WorldInfoPtr, WorldInfoCallback, PlainCallback) {
  return EndsAtOnce();
}
Routine GooglePlayPlatform::DownloadAndPlayUGCLevel(WorldInfoPtr, PlainCallback, PlainCallback) { return EndsAtOnce(); }
Routine GooglePlayPlatform::DuplicateUGCLevel(WorldInfoPtr, std::string, PlainCallback, PlainCallback) {
  return EndsAtOnce();
}
Routine GooglePlayPlatform::DownloadPortalLevel() { return EndsAtOnce(); }
