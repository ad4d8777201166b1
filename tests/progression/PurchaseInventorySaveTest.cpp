// [Progression][Inventory] The inventory file: what a first start writes, what survives a restart and a
// kill in the middle of a write, and what a damaged file leaves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ProgressionFixture.h"
#include "engine/io/File.h"
#include "engine/io/InventoryMessage.h"
#include "engine/io/Log.h"
#include "progression/PurchaseInventorySave.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::testing::GetFile;
using engine::testing::PutFile;

namespace progression_test {
namespace {

class Inventory : public ProgressionTest {
protected:
  void SetUp() override {
    ProgressionTest::SetUp();
    PurchaseInventorySave::ResetProcessState();
    mPath = mTmp / "Inventory.bin";
  }
  void TearDown() override {
    PurchaseInventorySave::ResetProcessState();
    ProgressionTest::TearDown();
  }

  // Quitting and starting again: the store forgets everything and reads its file anew.
  void RestartInventory() {
    PurchaseInventorySave::ResetProcessState();
    PurchaseInventorySave::Init();
  }

  // The file as the codec reads it; fails the test if any of it is damaged.
  engine::InventoryMessage OnDisk() const {
    std::optional<engine::InventoryMessage> m = engine::InventoryMessage::Parse(GetFile(mPath));
    EXPECT_TRUE(m.has_value()) << "the file is whole";
    return m.value_or(engine::InventoryMessage{});
  }

  std::vector<std::string> KeptAside() const {
    std::vector<std::string> out;
    for (const std::string& n : mTmp.List())
      if (n.rfind("Inventory.bin.corrupt-", 0) == 0) out.push_back(n);
    return out;
  }

  size_t AnalyticsLines(const std::string& event) const {
    const std::string text = GetFile(mTmp / "Analytics.jsonl");
    size_t count = 0;
    for (size_t at = text.find("\"" + event + "\""); at != std::string::npos;
         at = text.find("\"" + event + "\"", at + 1))
      ++count;
    return count;
  }

  std::string mPath;
};

TEST_F(Inventory, FirstStartWritesTheVersionAndTheFreeShipAndTrail) {
  LogCapture cap;
  PurchaseInventorySave::Init();
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "No save file found, returning fresh save data"));
  EXPECT_EQ(PurchaseInventorySave::saveFileLocation(), mPath);

  engine::InventoryMessage file = OnDisk();
  EXPECT_EQ(file.intValues.Get("gameversion", 0), 1);
  EXPECT_EQ(file.intValues.Get("F2PShip_0", 0), 1);
  EXPECT_EQ(file.intValues.Get("F2PTrail_0", 0), 1);
  EXPECT_EQ(file.intValues.size(), 3u);
  EXPECT_TRUE(PurchaseInventorySave::PlayerOwnsShip(0));
  EXPECT_TRUE(PurchaseInventorySave::PlayerOwnsTrail(0));
  EXPECT_FALSE(PurchaseInventorySave::PlayerOwnsShip(1));
  EXPECT_EQ(PurchaseInventorySave::GetInt("TriCount", 0), 0);
  EXPECT_EQ(AnalyticsLines("Start_New_Game"), 1u) << "flushed at once, before anything else can go wrong";

  // A second start finds the file and reports nothing new.
  cap.Clear();
  RestartInventory();
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "Save file found!"));
  EXPECT_EQ(cap.Count(LogLevel::Warning) + cap.Count(LogLevel::Error), 0u);
  EXPECT_EQ(AnalyticsLines("Start_New_Game"), 1u);
}

TEST_F(Inventory, TrisAndPurchasesSurviveARestart) {
  PurchaseInventorySave::Init();
  // doSave false still writes: every change reaches the file at once.
  PurchaseInventorySave::SetInt("TriCount", 150, false);
  PurchaseInventorySave::PurchaseShip(3);
  PurchaseInventorySave::PurchaseTrail(2);
  // The balance entry is on disk in its documented form.
  const std::string entry = std::string("\x12\x0D\x0A\x08TriCount\x10\x96\x01", 15);
  EXPECT_NE(GetFile(mPath).find(entry), std::string::npos);

  RestartInventory();
  EXPECT_EQ(PurchaseInventorySave::GetInt("TriCount", 0), 150);
  EXPECT_TRUE(PurchaseInventorySave::PlayerOwnsShip(3));
  EXPECT_TRUE(PurchaseInventorySave::PlayerOwnsTrail(2));
  EXPECT_FALSE(PurchaseInventorySave::PlayerOwnsTrail(3));
  EXPECT_TRUE(PurchaseInventorySave::PlayerOwnsShip(0));

  // The game controller's balance is the same store.
  mGame->AddTris(40);
  mGame->SpendTris(100);
  RestartInventory();
  EXPECT_EQ(mGame->GetTriCount(), 90);
}

TEST_F(Inventory, ValuesReadBackAsStoredAndOnlyOneMeansOwned) {
  PurchaseInventorySave::Init();
  PurchaseInventorySave::SetInt("F2PShip_3", 2, true);
  PurchaseInventorySave::SetInt("F2PShip_4", -1, true);
  PurchaseInventorySave::SetInt("TriCount", -5, true);
  PurchaseInventorySave::SetInt("zero", 0, true);
  PurchaseInventorySave::SetInt("", 7, true);
  RestartInventory();
  EXPECT_FALSE(PurchaseInventorySave::PlayerOwnsShip(3));
  EXPECT_FALSE(PurchaseInventorySave::PlayerOwnsShip(4));
  EXPECT_EQ(PurchaseInventorySave::GetInt("TriCount", 0), -5);
  EXPECT_EQ(PurchaseInventorySave::GetInt("zero", 99), 0) << "present with 0, not missing";
  EXPECT_EQ(PurchaseInventorySave::GetInt("", 0), 7);
  EXPECT_EQ(PurchaseInventorySave::GetInt("never", 42), 42);
}

TEST_F(Inventory, TextValuesAndUnknownFieldsOfTheFile) {
  engine::InventoryMessage m;
  m.stringValues.Set("note", "from an older build");
  m.intValues.Set("TriCount", 30);
  // A top-level field 3 (varint 1) that this program does not know.
  PutFile(mPath, m.Serialize() + std::string("\x18\x01", 2));

  PurchaseInventorySave::Init();
  EXPECT_EQ(PurchaseInventorySave::GetInt("TriCount", 0), 30);
  EXPECT_TRUE(KeptAside().empty()) << "an unknown field is not damage";
  // The next save (Init's grant of the free ship) writes fields 1 and 2 only, the text value unchanged.
  engine::InventoryMessage file = OnDisk();
  EXPECT_EQ(file.stringValues.Get("note", ""), "from an older build");
  engine::InventoryMessage rewritten;
  rewritten.stringValues = file.stringValues;
  rewritten.intValues = file.intValues;
  EXPECT_EQ(GetFile(mPath), rewritten.Serialize());
}

TEST_F(Inventory, ADamagedFileKeepsWhatItCanAndIsKeptAside) {
  engine::InventoryMessage m;
  m.intValues.Set("gameversion", 1);
  m.intValues.Set("TriCount", 480);
  m.intValues.Set("F2PShip_2", 1);
  m.intValues.Set("F2PTrail_1", 1);
  const std::string whole = m.Serialize();
  // Where the damage starts: inside the last entry, or garbage after the last good entry.
  const std::string cut = whole.substr(0, whole.size() - 4);
  const std::string garbage = whole + std::string("\xff\xff\xff", 3);
  struct Case {
    const char* what;
    std::string bytes;
    bool trailKept;
  };
  const Case cases[] = {{"cut off inside an entry", cut, false}, {"garbage after the entries", garbage, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::testing::TempFolder folder;
    engine::Application::SetPersistentDataPath(folder.path());
    PurchaseInventorySave::ResetProcessState();
    const std::string path = folder / "Inventory.bin";
    PutFile(path, c.bytes);

    LogCapture cap;
    PurchaseInventorySave::Init();
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Deserialize Exception when reading " + path + "!! "));
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Kept the damaged inventory file as " + path + ".corrupt-"));
    EXPECT_EQ(PurchaseInventorySave::GetInt("TriCount", 0), 480) << "entries before the damage stay";
    EXPECT_TRUE(PurchaseInventorySave::PlayerOwnsShip(2));
    EXPECT_EQ(PurchaseInventorySave::PlayerOwnsTrail(1), c.trailKept);
    EXPECT_TRUE(PurchaseInventorySave::PlayerOwnsShip(0));
    EXPECT_TRUE(PurchaseInventorySave::PlayerOwnsTrail(0));
    EXPECT_EQ(AnalyticsLines("Start_New_Game"), 0u) << "a damaged file is not a new player";

    // The damaged bytes are kept as they were; the file itself was rewritten whole from what was read.
    std::vector<std::string> aside;
    for (const std::string& n : folder.List())
      if (n.rfind("Inventory.bin.corrupt-", 0) == 0) aside.push_back(n);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(GetFile(folder / aside[0]), c.bytes);
    cap.Clear();
    RestartInventory();
    EXPECT_FALSE(cap.Contains(LogLevel::Warning, "Deserialize Exception")) << "the rewritten file is whole";
    EXPECT_EQ(PurchaseInventorySave::GetInt("TriCount", 0), 480);
  }
  engine::Application::SetPersistentDataPath(mTmp.path());
}

TEST_F(Inventory, AnEmptyFileIsAFreshInventory) {
  PutFile(mPath, "");
  LogCapture cap;
  PurchaseInventorySave::Init();
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "Save file found!"));
  EXPECT_FALSE(cap.Contains("No save file found"));
  EXPECT_EQ(OnDisk().intValues.Get("gameversion", 0), 1);
  EXPECT_TRUE(KeptAside().empty()) << "nothing was lost";
  EXPECT_EQ(AnalyticsLines("Start_New_Game"), 1u);
}

TEST_F(Inventory, InitTwiceOnlySetsThePath) {
  PurchaseInventorySave::Init();
  PurchaseInventorySave::SetInt("TriCount", 20, true);
  engine::testing::TempFolder other;
  engine::Application::SetPersistentDataPath(other.path());
  LogCapture cap;
  PurchaseInventorySave::Init();
  EXPECT_FALSE(cap.Contains("Save file found!"));
  EXPECT_FALSE(cap.Contains("No save file found"));
  EXPECT_EQ(PurchaseInventorySave::saveFileLocation(), other / "Inventory.bin");
  EXPECT_EQ(PurchaseInventorySave::GetInt("TriCount", 0), 20);
  EXPECT_FALSE(engine::FileExists(other / "Inventory.bin")) << "written at the next change, not by Init";
  engine::Application::SetPersistentDataPath(mTmp.path());
}

TEST_F(Inventory, AFailedWriteKeepsTheChangeForTheNextOne) {
  PurchaseInventorySave::Init();
  // A folder where the file should be: the replacement cannot be renamed over it.
  ASSERT_TRUE(engine::DeleteFile(mPath));
  ASSERT_TRUE(engine::CreateDirectories(mPath));
  LogCapture cap;
  PurchaseInventorySave::SetInt("TriCount", 75, true);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "DoSaveLocal Exception: "));
  EXPECT_EQ(PurchaseInventorySave::GetInt("TriCount", 0), 75) << "the change stays in memory";

  std::error_code ec;
  std::filesystem::remove(mPath, ec);
  PurchaseInventorySave::PurchaseShip(1);
  RestartInventory();
  EXPECT_EQ(PurchaseInventorySave::GetInt("TriCount", 0), 75) << "written with the next change";
  EXPECT_TRUE(PurchaseInventorySave::PlayerOwnsShip(1));
}

TEST_F(Inventory, AChangeBeforeInitSaysWhatWasForgotten) {
  LogCapture cap;
  PurchaseInventorySave::SetInt("TriCount", 5, true);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "was PurchaseInventorySave.Init called?"));
  EXPECT_FALSE(engine::FileExists(mPath));
}

// A real process writing the file over and over is killed at a random moment; whatever it leaves is the
// old file or a new one, whole.
TEST_F(Inventory, AKillDuringTheWriteLeavesTheOldFileOrTheNewNeverATornOne) {
  // Large enough that a write takes a while, so most kills land inside one.
  engine::InventoryMessage start;
  for (int i = 0; i < 2000; ++i) start.stringValues.Set("pad" + std::to_string(i), std::string(100, 'a' + i % 26));
  start.intValues.Set("gameversion", 1);
  start.intValues.Set("F2PShip_0", 1);
  start.intValues.Set("F2PTrail_0", 1);
  start.intValues.Set("TriCount", 0);
  ASSERT_TRUE(engine::WriteFileAtomic(mPath, start.Serialize()));

  int32_t lastSeen = 0;
  // Kills that came between a write's temporary file and its rename: each leaves the temporary behind.
  int midWrite = 0;
  for (int trial = 0; trial < 12; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      LogCapture quiet;
      PurchaseInventorySave::ResetProcessState();
      PurchaseInventorySave::Init();
      for (int32_t n = PurchaseInventorySave::GetInt("TriCount", 0) + 1;; ++n)
        PurchaseInventorySave::SetInt("TriCount", n, true);
    }
    // Let it write a few times (each write is fsynced), then kill it wherever it is.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + 7 * trial));
    while (std::chrono::steady_clock::now() < deadline) {
      std::optional<engine::InventoryMessage> now = engine::InventoryMessage::Parse(GetFile(mPath));
      if (now && now->intValues.Get("TriCount", 0) > lastSeen + 2) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    for (const std::string& n : mTmp.List())
      if (n.rfind(".Inventory.bin.tmp-", 0) == 0) {
        ++midWrite;
        engine::DeleteFile(mTmp / n);
      }

    engine::InventoryMessage file = OnDisk();
    for (const auto& [key, value] : start.stringValues) ASSERT_EQ(file.stringValues.Get(key, ""), value) << key;
    const int32_t tris = file.intValues.Get("TriCount", -1);
    EXPECT_GT(tris, lastSeen) << "the child's writes reached the file";
    lastSeen = tris;

    LogCapture cap;
    RestartInventory();
    EXPECT_EQ(cap.Count(LogLevel::Warning) + cap.Count(LogLevel::Error), 0u);
    EXPECT_EQ(PurchaseInventorySave::GetInt("TriCount", -1), tris);
    EXPECT_TRUE(KeptAside().empty());
  }
  EXPECT_GT(midWrite, 0) << "no kill landed inside a write, so nothing was shown";
}

}  // namespace
}  // namespace progression_test
