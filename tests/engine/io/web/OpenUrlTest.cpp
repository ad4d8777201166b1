/*
 * Runs OpenUrl against a real child process to check what reaches the opener program and which
 * addresses never get that far. The fixture writes a small shell script, installs it as the opener
 * and reads back the arguments the script recorded. The opener setting and the environment
 * variable belong to the whole process, so tests that change them put them back.
 */
#include <gtest/gtest.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/io/Log.h"
#include "engine/io/OpenUrl.h"

namespace {

namespace fs = std::filesystem;

size_t GlobCount(const char* pattern) {
  glob_t g{};
  // glob returns an error code when nothing matches, which counts as 0 here. g starts zeroed, so
  // globfree can be called either way.
  const size_t n = glob(pattern, 0, nullptr, &g) == 0 ? g.gl_pathc : 0;
  globfree(&g);
  return n;
}

// Children of this process that have exited but were never waited for.
int ZombieChildren() {
  int zombies = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "stat");
    std::string line;
    // Entries that are not processes have no stat file, and a process can end while the folder is
    // being listed; both are passed over.
    if (!std::getline(in, line)) continue;
    // The program name stands in parentheses and may itself hold spaces or ")", so the last ")"
    // marks its end. In "12 (a) b) Z 7" the state Z and the parent 7 start two characters after
    // it.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    long ppid = 0;
    rest >> state >> ppid;
    if (state == 'Z' && ppid == getpid()) ++zombies;
  }
  return zombies;
}

// An opener that records its arguments: the count, then each argument on its own line.
class RecordingOpener : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/sunward-opener-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    script = dir + "/opener.sh";
    // The script writes to argv.tmp and then renames it, so argv appears only when complete and
    // the waiting test can't read half of it. The unnamed stream closes at the end of the
    // statement, before the script can be run.
    std::ofstream(script) << "#!/bin/sh\n"
                          << "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '"
                          << dir << "/argv.tmp' && mv '" << dir << "/argv.tmp' '" << dir << "/argv'\n";
    chmod(script.c_str(), 0755);
    engine::SetUrlOpener(script);
  }
  void TearDown() override {
    engine::SetUrlOpener("");
    fs::remove_all(dir);
  }
  // What the opener was given, once it has run.
  std::string WaitForArgv() {
    const std::string path = dir + "/argv";
    // Waits up to 10 seconds (1000 times 10 ms). If the file never comes, the result is an empty
    // string and the caller's comparison fails.
    for (int i = 0; i < 1000 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    // Removed so that the wait for the next address can't pick up this one's record.
    fs::remove(path);
    return s.str();
  }
  std::string dir, script;
};

TEST_F(RecordingOpener, AddressWithShellMetacharactersArrivesAsOneArgument) {
  const std::string urls[] = {
      "https://x.test/a;touch /tmp/pwned$(id)&b='c'",
      "http://x.test/`id`|cat>/tmp/pwned-pipe",
      "https://x.test/\"quoted\" and 'single' \\back $HOME ${PATH} * ? ~ #frag",
      "HTTPS://Example.org/?q=a&&b||c",
  };
  // Counted before and after instead of expecting 0, as such files may be left from something
  // else.
  const size_t pwnedBefore = GlobCount("/tmp/pwned*");
  for (const std::string& url : urls) {
    engine::LogCapture capture;
    ASSERT_TRUE(engine::OpenUrl(url)) << url;
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Info, "Opening web address"));
    // The leading 1 is the script's argument count: an address split at its spaces would give a
    // higher number.
    EXPECT_EQ(WaitForArgv(), "1\n" + url + "\n");
  }
  EXPECT_EQ(GlobCount("/tmp/pwned*"), pwnedBefore);

  // The opener is reaped once it exits, without anyone waiting for it.
  int zombies = ZombieChildren();
  // Reaping happens some time after the script exits, so it gets up to 5 seconds.
  for (int i = 0; i < 500 && zombies > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    zombies = ZombieChildren();
  }
  EXPECT_EQ(zombies, 0);
}

TEST_F(RecordingOpener, OnlyHttpAndHttpsAddressesAreOpened) {
  // Besides other schemes, these cover missing slashes, an empty host (also behind "@" or before a
  // port), a leading space or dash, and control characters.
  const char* refused[] = {
      "file:///etc/passwd", "javascript:alert(1)", "mailto:someone@example.org", "ftp://example.org/",
      "httpx://example.org", "https:example.org", "https:/example.org", "https://", "http:///path",
      "https://@/", "https://:443/", " https://example.org", "-https://example.org",
      "https://example.org/\nsecond line", "https://example.org/\ttab", "xdg-open", "",
  };
  for (const char* url : refused) {
    engine::LogCapture capture;
    EXPECT_FALSE(engine::OpenUrl(url)) << url;
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "Refused to open")) << url;
  }
  // The refused line shows control characters escaped, so an address cannot forge log lines.
  engine::LogCapture capture;
  engine::OpenUrl("https://example.org/\nFAKE LINE");
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].text.find('\n'), std::string::npos);

  EXPECT_FALSE(fs::exists(dir + "/argv"));  // the opener never ran

  for (const char* url : {"http://x.test", "https://user@host.test/path", "https://[::1]:8080/", "HTTP://X.TEST/"})
    EXPECT_TRUE(engine::IsOpenableUrl(url)) << url;
}

TEST(OpenUrl, OpenerComesFromSetterThenEnvironmentThenDefault) {
  // Cleared first so that a value from the surrounding environment can't decide the default case.
  unsetenv("SUNWARD_URL_OPENER");
  engine::SetUrlOpener("");
  EXPECT_EQ(engine::UrlOpener(), "xdg-open");
  setenv("SUNWARD_URL_OPENER", "/opt/browser", 1);
  EXPECT_EQ(engine::UrlOpener(), "/opt/browser");
  // The variable is still set here, which shows that the setter wins over it. Setting "" hands the
  // choice back.
  engine::SetUrlOpener("/usr/bin/firefox");
  EXPECT_EQ(engine::UrlOpener(), "/usr/bin/firefox");
  engine::SetUrlOpener("");
  unsetenv("SUNWARD_URL_OPENER");
}

TEST(OpenUrl, MissingOpenerIsReportedNotFatal) {
  engine::SetUrlOpener("/nonexistent/sunward-opener");
  engine::LogCapture capture;
  // The failed start has to be known before OpenUrl returns, as both its result and the log are
  // checked straight away.
  EXPECT_FALSE(engine::OpenUrl("https://example.org/"));
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Couldn't start"));
  engine::SetUrlOpener("");
}

}  // namespace
