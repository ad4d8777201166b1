/*
 * Passes sign-in, progress and score requests to a local account and translates its results into
 * the types of the game-services interface. Saved-game requests never reach the account: their
 * refusals wait in a queue. Poll must be called regularly, because it delivers those refusals and
 * then lets the account do its own polling.
 */
#include "progression/LocalGameServicesClient.h"

#include <utility>

#include "engine/io/Log.h"

LocalGameServicesClient::LocalGameServicesClient(std::shared_ptr<engine::LocalGameServices> account)
    : mAccount(account ? std::move(account) : std::make_shared<engine::LocalGameServices>()) {}

void LocalGameServicesClient::Poll() {
  // The queue is emptied before any callback runs, so a callback may make another saved-game
  // request without disturbing the loop. That new answer waits for the next Poll.
  std::vector<std::function<void()>> due;
  due.swap(mQueue);
  for (auto& answer : due) answer();
  mAccount->Poll();
}

void LocalGameServicesClient::Activate() {
  engine::Log::Info("Game services: the local account in " + mAccount->filePath());
}

void LocalGameServicesClient::Authenticate(std::function<void(bool)> done) {
  mAccount->SignIn([done = std::move(done)](const engine::ServiceResult& r) {
    if (done) done(r.ok);
  });
}

void LocalGameServicesClient::ReportProgress(const std::string& achievementId, double percent,
                                             std::function<void(bool)> done) {
  mAccount->ReportAchievementProgress(achievementId, percent,
                                      [done = std::move(done)](const engine::AchievementResult& r) {
                                        if (done) done(r.ok);
                                      });
}

void LocalGameServicesClient::ReportScore(int64_t score, const std::string& boardId, std::function<void(bool)> done) {
  mAccount->SubmitScore(boardId, score, [done = std::move(done)](const engine::SubmitScoreResult& r) {
    if (done) done(r.ok);
  });
}

void LocalGameServicesClient::LoadScores(const ScoreQuery& query, std::function<void(const ScoreQueryResult&)> done) {
  engine::ScoreQuery q;
  q.boardId = query.boardId;
  q.span = query.timeScope == TimeScope::Today ? engine::LeaderboardSpan::Daily : engine::LeaderboardSpan::AllTime;
  q.dailyIndex = query.dailyIndex;
  q.firstRank = query.firstRank;
  q.count = query.count;
  // The account knows one player; a filter of the local user alone asks for the player's own entry, and
  // any other filter holds nobody the account knows but the player.
  const bool filtered = !query.userFilter.empty();
  bool playerInFilter = false;
  for (const std::string& id : query.userFilter) playerInFilter |= id == mAccount->playerId();
  // Even a filter without the player asks for the player's entry. With only a stranger's id in the
  // filter, the result has no scores, yet localUserScore can still be filled below.
  if (filtered) q.window = engine::ScoreQuery::Window::PlayerOnly;
  mAccount->LoadScores(q, [done = std::move(done), filtered, playerInFilter](const engine::LeaderboardScores& page) {
    ScoreQueryResult result;
    result.ok = page.ok;
    auto convert = [](const engine::LeaderboardScore& s) { return Score{s.rank, s.value, s.playerId, s.playerName}; };
    if (!filtered || playerInFilter)
      for (const engine::LeaderboardScore& s : page.scores) result.scores.push_back(convert(s));
    if (page.player) result.localUserScore = convert(*page.player);
    if (done) done(result);
  });
}

void LocalGameServicesClient::OpenSavedGame(const std::string& name, std::function<void(std::string, SavedGame)> done) {
  // The name is copied, since the caller's string may be gone by the next Poll. The refusal hands
  // back a SavedGame made from that name.
  mQueue.push_back([done = std::move(done), name] {
    if (done) done(kNotSupported, SavedGame{name});
  });
}

void LocalGameServicesClient::ReadSavedGame(const SavedGame&, std::function<void(std::string, std::string)> done) {
  mQueue.push_back([done = std::move(done)] {
    if (done) done(kNotSupported, std::string());
  });
}

void LocalGameServicesClient::CommitSavedGame(const SavedGame& game, const std::string&, const std::string&,
                                              const std::optional<std::vector<uint8_t>>&,
                                              std::function<void(std::string, SavedGame)> done) {
  // The contents, description and cover are dropped unread; the caller gets its own game record
  // back beside the refusal.
  mQueue.push_back([done = std::move(done), game] {
    if (done) done(kNotSupported, game);
  });
}
