// The game-services client on our local account (engine/services/LocalGameServices): the player is the
// local user, boards and achievements live in the account's file. The account has no cloud storage, so
// saved-game requests answer "NotSupported", and it has no leaderboard display of its own.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/services/LocalGameServices.h"
#include "progression/GameServicesClient.h"

class LocalGameServicesClient final : public GameServicesClient {
public:
  static constexpr const char* kNotSupported = "NotSupported";

  // The account in the persistent data folder unless one is given.
  explicit LocalGameServicesClient(std::shared_ptr<engine::LocalGameServices> account = nullptr);

  engine::LocalGameServices& account() { return *mAccount; }

  void Poll() override;
  void Activate() override;
  bool IsAuthenticated() const override { return mAccount->IsSignedIn(); }
  void Authenticate(std::function<void(bool)> done) override;
  void SignOut() override { mAccount->SignOut(); }
  std::string LocalUserId() const override { return mAccount->playerId(); }
  std::string LocalUserName() const override { return mAccount->playerName(); }
  void ReportProgress(const std::string& achievementId, double percent, std::function<void(bool)> done) override;
  void ReportScore(int64_t score, const std::string& boardId, std::function<void(bool)> done) override;
  void LoadScores(const ScoreQuery& query, std::function<void(const ScoreQueryResult&)> done) override;
  void SetDefaultLeaderboardForUI(const std::string& boardId) override { mDefaultBoard = boardId; }
  bool ShowLeaderboardUI() override { return false; }
  void OpenSavedGame(const std::string& name, std::function<void(std::string, SavedGame)> done) override;
  void ReadSavedGame(const SavedGame& game, std::function<void(std::string, std::string)> done) override;
  void CommitSavedGame(const SavedGame& game, const std::string& bytes, const std::string& description,
                       const std::optional<std::vector<uint8_t>>& coverPng,
                       std::function<void(std::string, SavedGame)> done) override;

private:
  std::shared_ptr<engine::LocalGameServices> mAccount;
  // Answers of our own (the saved-game refusals), delivered on the next Poll like the account's.
  std::vector<std::function<void()>> mQueue;
  std::string mDefaultBoard;
};
