/*
 * Checks how the persistent data, documents and data folders are picked from setters, environment
 * variables and fallbacks, and then the quit flag, the quit signals and the build and platform
 * settings. The fixture clears the relevant variables, points HOME at a temporary folder and puts
 * the old values back afterwards. Application is used through static calls, so its overrides
 * outlive a test unless they are reset. A test that changes a variable therefore calls the
 * matching setter with an empty string before it reads the folder again.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <optional>

#include "TempFolder.h"
#include "engine/io/Application.h"
#include "engine/io/File.h"

using engine::Application;
using engine::testing::PutFile;
using engine::testing::TempFolder;

namespace {

// Every test here rewrites the environment the folders are worked out from; this puts it back, along with
// the Application overrides, so no test sees another's folders (or the real home folder).
class IoApplication : public ::testing::Test {
protected:
  static constexpr const char* kVars[] = {
      "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR", "SUNWARD_DATA_HOME", "SUNWARD_DATA_DIR"};

  void SetUp() override {
    for (const char* v : kVars) {
      const char* value = std::getenv(v);
      // Copied before the unset, since the pointer from getenv may not stay valid after it. An
      // empty optional marks a variable that wasn't set, which TearDown must unset rather than set
      // to "".
      mSaved[v] = value ? std::optional<std::string>(value) : std::nullopt;
      ::unsetenv(v);
    }
    ::setenv("HOME", mHome.path().c_str(), 1);
    // Comes after the environment changes, so a folder worked out earlier from the real
    // environment isn't carried into the test.
    ResetOverrides();
  }

  void TearDown() override {
    for (const auto& [name, value] : mSaved) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
    ResetOverrides();
  }

  // An empty string means no override, and makes the next read work the folder out again.
  static void ResetOverrides() {
    Application::SetPersistentDataPath("");
    Application::SetDocumentsPath("");
    Application::SetDataPath("");
  }

  TempFolder mHome;
  std::map<std::string, std::optional<std::string>> mSaved;
};

}  // namespace

TEST_F(IoApplication, PersistentPathIsSdlsPrefPathUnderXdgData) {
  ::setenv("XDG_DATA_HOME", (mHome / "share").c_str(), 1);
  EXPECT_EQ(Application::persistentDataPath(), mHome / "share/sunward/Sunward");
  EXPECT_TRUE(engine::DirectoryExists(Application::persistentDataPath()));
}

TEST_F(IoApplication, PersistentPathPrefersTheSetterThenTheEnvironment) {
  ::setenv("XDG_DATA_HOME", (mHome / "share").c_str(), 1);
  ::setenv("SUNWARD_DATA_HOME", (mHome / "from-env/").c_str(), 1);
  // Both variables are set, so the next check shows SUNWARD_DATA_HOME winning over XDG_DATA_HOME.
  Application::SetPersistentDataPath("");
  EXPECT_EQ(Application::persistentDataPath(), mHome / "from-env") << "no trailing slash";
  EXPECT_TRUE(engine::DirectoryExists(mHome / "from-env")) << "created on first use";

  // SUNWARD_DATA_HOME is still set, so the setter has to beat it. The missing parent folders must
  // be made as well.
  Application::SetPersistentDataPath(mHome / "set/deep/folder");
  EXPECT_EQ(Application::persistentDataPath(), mHome / "set/deep/folder");
  EXPECT_TRUE(engine::DirectoryExists(mHome / "set/deep/folder"));

  // Clearing the override goes back to the environment, read afresh.
  ::setenv("SUNWARD_DATA_HOME", (mHome / "changed").c_str(), 1);
  Application::SetPersistentDataPath("");
  EXPECT_EQ(Application::persistentDataPath(), mHome / "changed");
  EXPECT_FALSE(engine::DirectoryExists(mHome / "share/sunward")) << "SDL's folder was never asked for";
}

TEST_F(IoApplication, DocumentsFolderFollowsXdgThenDocumentsThenData) {
  struct Case {
    const char* name;
    const char* envDocs;          // XDG_DOCUMENTS_DIR, or null
    const char* userDirs;         // contents of ~/.config/user-dirs.dirs, or null
    bool makeHomeDocuments;       // create ~/Documents
    // A leading '!' marks an absolute path, compared without the mark: "!/srv/docs" expects
    // "/srv/docs".
    std::string expectUnderHome;  // expected path relative to home; "" means the persistent data folder
  };
  // Sources are tried in the order environment, user-dirs file, ~/Documents, data folder, and a
  // row that creates ~/Documents while expecting something else shows an earlier source winning. A
  // relative value is passed over wherever it comes from. The "last wins" row also has leading
  // spaces and a carriage return, which must not end up in the path. "$HOMEX" starts with "$HOME"
  // but has no slash after it, so it isn't expanded.
  const Case cases[] = {
      {"environment wins", "/env/Docs", "XDG_DOCUMENTS_DIR=\"$HOME/FromFile\"\n", true, "!/env/Docs"},
      {"user-dirs file", nullptr,
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
       true, "Dokumente"},
      {"user-dirs absolute", nullptr, "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n", false, "!/srv/docs"},
      {"user-dirs escaped", nullptr, "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n", false, "My \"Docs\""},
      {"user-dirs last wins", nullptr, "XDG_DOCUMENTS_DIR=\"$HOME/A\"\n  XDG_DOCUMENTS_DIR=\"$HOME/B\"\r\n", false,
       "B"},
      {"commented out", nullptr, "#XDG_DOCUMENTS_DIR=\"$HOME/Nope\"\n", true, "Documents"},
      {"disabled by pointing at home", nullptr, "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", true, "Documents"},
      {"relative value ignored", nullptr, "XDG_DOCUMENTS_DIR=\"Docs\"\n", true, "Documents"},
      {"$HOMEX is not home", nullptr, "XDG_DOCUMENTS_DIR=\"$HOMEX/Docs\"\n", false, ""},
      {"relative environment ignored", "Docs", nullptr, true, "Documents"},
      {"Documents exists", nullptr, nullptr, true, "Documents"},
      {"nothing at all", nullptr, nullptr, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new home for each row keeps one row's user-dirs.dirs or Documents folder from reaching the
    // next.
    TempFolder home;
    ::setenv("HOME", home.path().c_str(), 1);
    if (c.envDocs) ::setenv("XDG_DOCUMENTS_DIR", c.envDocs, 1);
    else ::unsetenv("XDG_DOCUMENTS_DIR");
    if (c.userDirs) PutFile(home / ".config/user-dirs.dirs", c.userDirs);
    if (c.makeHomeDocuments) engine::CreateDirectories(home / "Documents");
    // Gives the last fallback a known place, so the rows that expect "" have a path to compare
    // with.
    Application::SetPersistentDataPath(home / "data");
    // Has to follow the variables and files set up above, so that the folder is worked out from
    // this row.
    Application::SetDocumentsPath("");

    // The empty case is tested first, so [0] has a character to look at. "Dokumente" becomes that
    // folder under this row's home.
    std::string expected = c.expectUnderHome.empty()     ? home / "data"
                           : c.expectUnderHome[0] == '!' ? c.expectUnderHome.substr(1)
                                                         : home / c.expectUnderHome;
    EXPECT_EQ(Application::documentsPath(), expected);
  }
}

TEST_F(IoApplication, DocumentsFolderHonoursXdgConfigHome) {
  ::setenv("XDG_CONFIG_HOME", (mHome / "elsewhere").c_str(), 1);
  PutFile(mHome / "elsewhere/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
  // A decoy in the default place: it must be ignored once XDG_CONFIG_HOME names another folder.
  // $HOME inside the value still means the home folder, not the config folder.
  PutFile(mHome / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Wrong\"\n");
  Application::SetDocumentsPath("");
  EXPECT_EQ(Application::documentsPath(), mHome / "Papers");
}

TEST_F(IoApplication, DocumentsFallbackFollowsTheDataFolderWhenItMoves) {
  Application::SetPersistentDataPath(mHome / "first");
  EXPECT_EQ(Application::documentsPath(), mHome / "first");
  // The documents setter isn't called between the two reads, so a fallback remembered from the
  // first one would fail here.
  Application::SetPersistentDataPath(mHome / "second");
  EXPECT_EQ(Application::documentsPath(), mHome / "second");

  Application::SetDocumentsPath(mHome / "chosen/");
  EXPECT_EQ(Application::documentsPath(), mHome / "chosen");
}

TEST_F(IoApplication, DataPathPrefersTheSetterThenTheEnvironmentThenTheBuild) {
  // The bare SUNWARD_DATA_DIR is a path fixed at build time, while the quoted one below is an
  // environment variable of the same name, which SetUp has cleared.
  EXPECT_EQ(Application::dataPath(), std::string(SUNWARD_DATA_DIR));
  ::setenv("SUNWARD_DATA_DIR", "/opt/sunward/data/", 1);
  Application::SetDataPath("");
  EXPECT_EQ(Application::dataPath(), "/opt/sunward/data");
  Application::SetDataPath(mHome / "data");
  EXPECT_EQ(Application::dataPath(), mHome / "data");
}

TEST_F(IoApplication, QuitOnlyRaisesAFlag) {
  Application::ClearQuitRequest();
  EXPECT_FALSE(Application::quitRequested());
  Application::Quit();
  // Asked twice but cleared once below: the request is a flag, not a count.
  Application::Quit();
  EXPECT_TRUE(Application::quitRequested());
  Application::ClearQuitRequest();
  EXPECT_FALSE(Application::quitRequested());
}

TEST_F(IoApplication, QuitSignalsAskForTheOrderlyQuit) {
  Application::ClearQuitRequest();
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGINT");
    // Must come before raise, because the default action of either signal would end the test
    // process. raise returns after the handler has run, so the flag can be checked at once.
    Application::InstallQuitSignalHandlers();
    ASSERT_EQ(raise(sig), 0);
    EXPECT_TRUE(Application::quitRequested()) << "the process lives on to quit in order";
    Application::RemoveQuitSignalHandlers();
    Application::ClearQuitRequest();
  }
}

TEST_F(IoApplication, BuildFlagsAndPlatform) {
#ifdef SUNWARD_DEV_BUILD
  EXPECT_TRUE(Application::isDevelopmentBuild());
#else
  EXPECT_FALSE(Application::isDevelopmentBuild());
#endif
  // The fixture doesn't reset the headless setting or the frame rate, so this test puts both back
  // itself.
  const bool wasHeadless = Application::headless();
  Application::SetHeadless(true);
  EXPECT_EQ(Application::platform(), engine::RuntimePlatform::LinuxHeadless);
  Application::SetHeadless(false);
  EXPECT_EQ(Application::platform(), engine::RuntimePlatform::LinuxPlayer);
  Application::SetHeadless(wasHeadless);

  const int fps = Application::targetFrameRate();
  Application::SetTargetFrameRate(30);
  EXPECT_EQ(Application::targetFrameRate(), 30);
  Application::SetTargetFrameRate(fps);
}
