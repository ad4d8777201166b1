/*
 * Checks which folder shared pictures go to, and how a PNG is named, saved or refused there. The
 * folder test stages the lookup step by step, with environment variables and a user-dirs.dirs file
 * under a temporary home. The saving tests hand SharePicture a folder directly, so they don't
 * depend on the environment. Error and success reports are read back through a LogCapture that has
 * to exist before the call it watches.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/io/Log.h"
#include "engine/services/ShareSheet.h"
#include "tests/engine/io/TempFolder.h"

namespace {

using engine::testing::GetFile;
using engine::testing::PutFile;
using engine::testing::TempFolder;

// The explicit length 8 takes exactly the signature bytes. What follows is plain text, so a save
// must succeed without the data being a decodable picture.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest of the picture";

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : mName(name) {
    // The old value is copied before setenv runs, because the pointer from getenv may not survive
    // it. An unset variable leaves mOld empty, which the destructor tells apart from one set to
    // "".
    if (const char* old = std::getenv(name)) mOld = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (mOld) setenv(mName, mOld->c_str(), 1);
    else unsetenv(mName);
  }

private:
  const char* mName;
  std::optional<std::string> mOld;
};

TEST(ShareSheet, PicturesFolderFollowsXdg) {
  TempFolder home;
  // Declared after home, so the variables are restored before the folder object is destroyed.
  ScopedEnv h("HOME", home.path().c_str());
  ScopedEnv config("XDG_CONFIG_HOME", nullptr);
  ScopedEnv pictures("XDG_PICTURES_DIR", nullptr);

  PutFile(home / ".config/user-dirs.dirs", "# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  EXPECT_EQ(engine::PicturesFolder(), home / "Bilder");
  {
    ScopedEnv env("XDG_PICTURES_DIR", "/srv/pictures");
    EXPECT_EQ(engine::PicturesFolder(), "/srv/pictures");
  }
  PutFile(home / ".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/\"\n");  // "none"
  std::filesystem::create_directories(home / "Pictures");
  EXPECT_EQ(engine::PicturesFolder(), home / "Pictures");
}

TEST(ShareSheet, PictureIsSavedUnderASafeNameNeverOverwriting) {
  TempFolder dir;
  engine::LogCapture capture;
  auto first = engine::SharePicture(kPng, "Sunward 2025-06-01 18-04-11.png", dir.path());
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, dir / "Sunward 2025-06-01 18-04-11.png");
  EXPECT_EQ(GetFile(*first), kPng);
  EXPECT_TRUE(capture.Contains(*first));

  auto second = engine::SharePicture(kPng, "Sunward 2025-06-01 18-04-11.png", dir.path());
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, dir / "Sunward 2025-06-01 18-04-11 (2).png");

  struct Case {
    const char* given;
    const char* saved;
  };
  // Leading dots go first, then unsuitable characters become underscores: "../../etc/passwd" loses
  // ".." and its three slashes turn into "_". The extension is added unless present in either
  // case.
  const Case cases[] = {{"../../etc/passwd", "_.._etc_passwd.png"},
                        {"/abs/shot", "_abs_shot.png"},
                        {".hidden.PNG", "hidden.PNG"},
                        {"", "Picture.png"},
                        {"$(id);`x`", "_(id)__x_.png"}};
  for (const Case& c : cases) {
    auto path = engine::SharePicture(kPng, c.given, dir.path());
    ASSERT_TRUE(path) << c.given;
    EXPECT_EQ(*path, dir / c.saved) << c.given;
  }
}

TEST(ShareSheet, NotAPngIsRefused) {
  TempFolder dir;
  engine::LogCapture capture;
  EXPECT_FALSE(engine::SharePicture("GIF89a....", "x.png", dir.path()));
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "not PNG"));
  EXPECT_TRUE(dir.List().empty());
}

}  // namespace
