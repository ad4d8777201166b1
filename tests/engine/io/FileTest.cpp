#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TempFolder.h"
#include "engine/io/Application.h"
#include "engine/io/File.h"
#include "engine/io/Log.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::testing::GetFile;
using engine::testing::PutFile;
using engine::testing::TempFolder;

namespace {

bool HasLeftoverTemp(const std::vector<std::string>& names) {
  for (const auto& n : names)
    if (n.find(".tmp-") != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(IoFile, WriteAtomicThenReadGivesTheExactBytes) {
  TempFolder tmp;
  const std::string path = tmp / "Inventory.bin";
  const std::string cases[] = {
      std::string("binary\0with\xff\x01 bytes\r\n", 21),
      // A replacement shorter than the old file must not keep the old tail.
      "shorter",
      std::string(),
      // Larger than one read chunk.
      std::string(200000, 'x'),
  };
  for (const std::string& bytes : cases) {
    ASSERT_TRUE(engine::WriteFileAtomic(path, bytes));
    auto back = engine::ReadFile(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, bytes);
  }
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(tmp.List(), std::vector<std::string>{"Inventory.bin"});
}

TEST(IoFile, WriteAtomicReplacesTheFileInsteadOfRewritingIt) {
  TempFolder tmp;
  const std::string path = tmp / "world.xml";
  PutFile(path, "old world");
  ::chmod(path.c_str(), 0600);

  // A reader holding the old file open still sees it whole: the new bytes went into a different file.
  int oldFd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(oldFd, 0);
  struct stat before {};
  ::fstat(oldFd, &before);

  ASSERT_TRUE(engine::WriteFileAtomic(path, "new world, rather longer"));

  char buf[64] = {};
  ssize_t n = ::pread(oldFd, buf, sizeof buf, 0);
  ::close(oldFd);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), "old world");
  EXPECT_EQ(GetFile(path), "new world, rather longer");

  struct stat after {};
  ::stat(path.c_str(), &after);
  EXPECT_NE(after.st_ino, before.st_ino);
  // The replacement keeps the old file's permissions rather than the temp file's.
  EXPECT_EQ(after.st_mode & 07777, 0600u);
}

TEST(IoFile, FailedWriteLeavesTheOldStateAndNoTempFile) {
  struct Case {
    const char* name;
    std::string target;   // relative to the temp folder
    std::string listDir;  // the folder that must hold no leftover temp file
  };
  TempFolder tmp;
  PutFile(tmp / "a-file", "I am a file");
  ::mkdir((tmp / "occupied").c_str(), 0755);
  PutFile(tmp / "occupied/inside.txt", "kept");
  const Case cases[] = {
      {"folder missing", "missing/prefs.json", ""},
      {"parent is a file", "a-file/prefs.json", ""},
      {"target is a folder", "occupied", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture cap;
    const std::string path = tmp / c.target;
    EXPECT_FALSE(engine::WriteFileAtomic(path, "new"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, path)) << "the log line names the file";
    EXPECT_FALSE(HasLeftoverTemp(tmp.List(c.listDir)));
  }
  EXPECT_EQ(GetFile(tmp / "a-file"), "I am a file");
  EXPECT_EQ(GetFile(tmp / "occupied/inside.txt"), "kept");
}

TEST(IoFile, WriteAtomicRefusesPathsWithNoFileName) {
  TempFolder tmp;
  LogCapture cap;
  EXPECT_FALSE(engine::WriteFileAtomic(tmp.path() + "/", "x"));
  EXPECT_FALSE(engine::WriteFileAtomic("", "x"));
  EXPECT_EQ(cap.Count(LogLevel::Error), 2u);
  EXPECT_TRUE(tmp.List().empty());
}

TEST(IoFile, WriteAtomicInTheWorkingFolder) {
  TempFolder tmp;
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(::chdir(tmp.path().c_str()), 0);
  bool ok = engine::WriteFileAtomic("bare-name.txt", "here");
  ASSERT_EQ(::chdir(old), 0);
  EXPECT_TRUE(ok);
  EXPECT_EQ(GetFile(tmp / "bare-name.txt"), "here");
}

TEST(IoFile, ReadFileAnswersNothingForWhatIsNotAFile) {
  TempFolder tmp;
  EXPECT_FALSE(engine::ReadFile(tmp / "missing.txt").has_value());
  EXPECT_FALSE(engine::ReadFile(tmp.path()).has_value());
  PutFile(tmp / "empty.txt", "");
  auto empty = engine::ReadFile(tmp / "empty.txt");
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, "");
}

TEST(IoFile, ExistenceTellsFilesFromFolders) {
  TempFolder tmp;
  PutFile(tmp / "f.txt", "x");
  ::symlink((tmp / "f.txt").c_str(), (tmp / "link").c_str());
  ::symlink((tmp / "gone").c_str(), (tmp / "dangling").c_str());
  struct Case {
    const char* name;
    bool file;
    bool folder;
  };
  // clang-format off
  const Case cases[] = {
      {"f.txt", true, false},
      {"link", true, false},  // a link to a file is that file
      {"dangling", false, false},
      {"missing", false, false},
      {"", false, true},  // the temp folder itself
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = *c.name ? tmp / c.name : tmp.path();
    EXPECT_EQ(engine::FileExists(path), c.file);
    EXPECT_EQ(engine::DirectoryExists(path), c.folder);
  }
}

TEST(IoFile, CreateDirectoriesMakesParentsAndFailsOnAFileInTheWay) {
  TempFolder tmp;
  EXPECT_TRUE(engine::CreateDirectories(tmp / "a/b/c"));
  EXPECT_TRUE(engine::DirectoryExists(tmp / "a/b/c"));
  EXPECT_TRUE(engine::CreateDirectories(tmp / "a/b/c")) << "an existing folder is success";

  PutFile(tmp / "blocker", "x");
  LogCapture cap;
  EXPECT_FALSE(engine::CreateDirectories(tmp / "blocker/sub"));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "blocker/sub"));
}

TEST(IoFile, DeleteFileRemovesFilesOnly) {
  TempFolder tmp;
  PutFile(tmp / "doomed.txt", "x");
  ::mkdir((tmp / "folder").c_str(), 0755);

  EXPECT_TRUE(engine::DeleteFile(tmp / "doomed.txt"));
  EXPECT_FALSE(engine::FileExists(tmp / "doomed.txt"));

  LogCapture cap;
  EXPECT_FALSE(engine::DeleteFile(tmp / "doomed.txt"));
  EXPECT_TRUE(cap.Lines().empty()) << "a file already gone is no error";

  EXPECT_FALSE(engine::DeleteFile(tmp / "folder"));
  EXPECT_TRUE(engine::DirectoryExists(tmp / "folder"));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "folder"));
}

namespace {
// Another process in the middle of an atomic write: it holds the lock on its temporary file until stopped, as
// a write killed before its rename would have held it until then.
class WriterInAnotherProcess {
public:
  explicit WriterInAnotherProcess(const std::string& temp) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    mPid = ::fork();
    if (mPid == 0) {
      int fd = ::open(temp.c_str(), O_RDWR | O_CREAT, 0600);
      char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 1 : 0;
      (void)!::write(ready[1], &ok, 1);
      for (;;) ::pause();
    }
    char ok = 0;
    mReady = mPid > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 1;
    ::close(ready[0]);
    ::close(ready[1]);
  }
  ~WriterInAnotherProcess() { Kill(); }
  bool ready() const { return mReady; }
  void Kill() {
    if (mPid <= 0) return;
    ::kill(mPid, SIGKILL);
    ::waitpid(mPid, nullptr, 0);
    mPid = -1;
  }

private:
  pid_t mPid = -1;
  bool mReady = false;
};
}  // namespace

// A write interrupted by a kill leaves its hidden temporary behind; the next write of that file removes it,
// and leaves alone the temporaries of other files and any a live write still holds.
TEST(IoFile, TheNextWriteRemovesTheTemporariesAnInterruptedWriteLeft) {
  TempFolder tmp;
  PutFile(tmp / ".prefs.json.tmp-a1B2c3", "half a save");
  PutFile(tmp / ".prefs.json.tmp-zzzzzz", "another");
  PutFile(tmp / ".world.xml.tmp-q9w8e7", "someone else's");
  WriterInAnotherProcess live(tmp / ".prefs.json.tmp-LIVE00");
  ASSERT_TRUE(live.ready());

  LogCapture cap;
  ASSERT_TRUE(engine::WriteFileAtomic(tmp / "prefs.json", "whole"));
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "Removed 2 temporary files left by interrupted writes"));
  EXPECT_EQ(tmp.List(), (std::vector<std::string>{".prefs.json.tmp-LIVE00", ".world.xml.tmp-q9w8e7", "prefs.json"}));

  live.Kill();  // the writer dies before its rename: its temporary is stale now
  ASSERT_TRUE(engine::WriteFileAtomic(tmp / "prefs.json", "again"));
  EXPECT_EQ(tmp.List(), (std::vector<std::string>{".world.xml.tmp-q9w8e7", "prefs.json"}));
  EXPECT_EQ(GetFile(tmp / "prefs.json"), "again");
}

// At start-up the data folder is swept of every stale temporary, whichever file it was for; names that only
// look alike, folders and subfolders are left alone.
TEST(IoFile, FirstUseOfTheDataFolderSweepsItsStaleTemporaries) {
  TempFolder tmp;
  const std::vector<std::string> stale = {".prefs.json.tmp-a1B2c3", ".GameServices.json.tmp-XyZ123",
                                          ".Inventory.bin.tmp-000000"};
  for (const std::string& n : stale) PutFile(tmp / n, std::string(1000, 'x'));
  const std::vector<std::string> kept = {
      ".prefs.json.tmp-short",    // not mkstemp's six characters
      "prefs.json.tmp-a1B2c3",    // not hidden
      ".tmp-a1B2c3",              // names no file
      ".prefs.json.tmp-a1B2c3x",  // too long
      "prefs.json",
  };
  for (const std::string& n : kept) PutFile(tmp / n, "keep");
  PutFile(tmp / ".folder.tmp-abcdef/inside", "keep");
  PutFile(tmp / "Worlds/.mine.xml.tmp-abcdef", "a subfolder's: its next write sees to it");
  WriterInAnotherProcess live(tmp / ".Inventory.bin.tmp-LIVE00");
  ASSERT_TRUE(live.ready());

  engine::Application::SetPersistentDataPath(tmp.path());
  LogCapture cap;
  EXPECT_EQ(engine::Application::persistentDataPath(), tmp.path());
  engine::Application::SetPersistentDataPath("");
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "Removed 3 temporary files"));
  std::vector<std::string> want = kept;
  want.insert(want.end(), {".folder.tmp-abcdef", ".Inventory.bin.tmp-LIVE00", "Worlds"});
  std::sort(want.begin(), want.end());
  EXPECT_EQ(tmp.List(), want);
  EXPECT_EQ(tmp.List("Worlds"), std::vector<std::string>{".mine.xml.tmp-abcdef"});

  live.Kill();
  EXPECT_EQ(engine::RemoveStaleTemporaries(tmp.path()), 1);
  EXPECT_EQ(engine::RemoveStaleTemporaries(tmp.path()), 0);
}
