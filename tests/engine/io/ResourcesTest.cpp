/*
 * Checks how Resources turns names into files under the data folder set through Application. The
 * fixture builds a real tree on disk, with links that stay inside it and links that leave it, then
 * points the process-wide data path at it; each test asks for names through LoadText, Exists or
 * FullPath and reads the captured log. Three outcomes are kept apart: a name is found, is missing
 * without a log line, or is refused with a warning.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "TempFolder.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/io/Resources.h"

using engine::Application;
using engine::LogCapture;
using engine::LogLevel;
using engine::Resources;
using engine::testing::PutFile;
using engine::testing::TempFolder;

namespace {

// A data folder with a neighbour whose name starts the same way ("data2"), so a string-prefix check on the
// resolved path would wrongly let links into it through.
class IoResources : public ::testing::Test {
protected:
  void SetUp() override {
    mData = mTmp / "data";
    PutFile(mData + "/Worlds/Basic.xml", "basic xml");
    PutFile(mData + "/Worlds/Basic.txt", "basic txt");
    PutFile(mData + "/Localized/English/Strings.txt", "strings");
    PutFile(mData + "/Levels.json", "levels json");
    PutFile(mData + "/Levels/Level1.json", "level 1");
    PutFile(mData + "/Sounds/Blip.bytes", "blip");
    // Name and Name.xml exist side by side, so the lookup of "Exact/Name" shows whether the bare
    // name is tried before an extension is added.
    PutFile(mData + "/Exact/Name", "no extension");
    PutFile(mData + "/Exact/Name.xml", "with extension");
    PutFile(mData + "/Odd/v1.2.json", "dotted");
    PutFile(mTmp / "data2/secret.txt", "neighbour's secret");
    PutFile(mTmp / "outside.txt", "outside");
    std::filesystem::create_directories(mData + "/Links");
    Link(mData + "/Worlds/Basic.xml", mData + "/Alias.xml");
    // A relative target is resolved from the folder holding the link: from data/Links, "../Worlds"
    // is data/Worlds, while "../../data2" below climbs out to the neighbour.
    Link("../Worlds", mData + "/Links/Worlds");
    Link(mTmp / "outside.txt", mData + "/Escape.txt");
    Link("../../data2", mData + "/Links/Neighbour");
    Link("/", mData + "/Root");
    Application::SetDataPath(mData);
  }
  // The data path outlives the fixture object, so it is reset here before mTmp deletes the folder
  // it points to.
  void TearDown() override { Application::SetDataPath(""); }

  static void Link(const std::string& target, const std::string& at) {
    ASSERT_EQ(::symlink(target.c_str(), at.c_str()), 0) << at;
  }

  TempFolder mTmp;
  std::string mData;
};

}  // namespace

TEST_F(IoResources, NamesFindTheirFileByTheExtensionOrder) {
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"Worlds/Basic", "basic xml"},  // .xml comes before .txt
      {"Worlds/Basic.txt", "basic txt"},
      {"Localized/English/Strings", "strings"},
      {"Levels", "levels json"},  // a folder of the same name is not a file
      {"Levels/Level1", "level 1"},
      {"Sounds/Blip", "blip"},
      {"Exact/Name", "no extension"},  // the name as written comes first
      {"Odd/v1.2", "dotted"},
      {"./Worlds//Basic", "basic xml"},
      {"Alias", "basic xml"},  // a link that stays inside is fine
      {"Links/Worlds/Basic", "basic xml"},
  };
  LogCapture cap;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto text = Resources::LoadText(c.name);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, c.text);
    EXPECT_TRUE(Resources::Exists(c.name));
    auto full = Resources::FullPath(c.name);
    ASSERT_TRUE(full.has_value());
    // rfind from position 0 can match only at the start, so 0 means the path begins with the data
    // folder. The added slash keeps "data2" from matching.
    EXPECT_EQ(full->rfind(mData + "/", 0), 0u) << *full;
  }
  EXPECT_TRUE(cap.Lines().empty());
}

TEST_F(IoResources, MissingNamesAnswerNothingQuietly) {
  LogCapture cap;
  // "Worlds" and "Levels/" name folders. Levels.json exists, but the trailing slash must not lead
  // to it.
  for (const char* name : {"Worlds/Nope", "Worlds", "Levels/", "Worlds/Basic.xml.bak"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Resources::LoadText(name).has_value());
    EXPECT_FALSE(Resources::Exists(name));
  }
  EXPECT_TRUE(cap.Lines().empty());
}

TEST_F(IoResources, NamesThatReachOutsideTheDataFolderAreRefused) {
  struct Case {
    // A std::string, since one case holds a NUL byte: 12 characters, the NUL and ".xml" make the
    // 17 passed as its length.
    std::string name;
    const char* logged;  // what the warning shows of the name
  };
  const Case cases[] = {
      {"/etc/passwd", "/etc/passwd"},
      {mTmp / "outside.txt", "outside.txt"},
      {"../outside", "../outside"},
      {"Worlds/../../outside", "Worlds/../../outside"},
      {"Worlds/../Worlds/Basic", "Worlds/../Worlds/Basic"},  // stays inside, still refused: no ".." at all
      {"..", ".."},
      {"Worlds/..", "Worlds/.."},
      {"Worlds\\Basic", "Worlds\\Basic"},
      {"..\\outside", "..\\outside"},
      {std::string("Worlds/Basic\0.xml", 17), "Worlds/Basic\\x00.xml"},
      {"", "\"\""},
      {"Escape", "Escape"},                           // link to a file outside
      {"Links/Neighbour/secret", "Links/Neighbour"},  // link to the neighbour folder
      {"Root/etc/passwd", "Root/etc/passwd"},         // link to /
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    // A new capture for each case, so the count of 3 is exactly one warning from each of the three
    // calls below.
    LogCapture cap;
    EXPECT_FALSE(Resources::LoadText(c.name).has_value());
    EXPECT_FALSE(Resources::Exists(c.name));
    EXPECT_FALSE(Resources::FullPath(c.name).has_value());
    EXPECT_EQ(cap.Count(LogLevel::Warning), 3u) << "every refusal is logged";
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, c.logged));
  }
}

TEST_F(IoResources, ADataFolderReachedThroughALinkStillWorks) {
  Link(mData, mTmp / "data-link");
  Application::SetDataPath(mTmp / "data-link");
  LogCapture cap;
  EXPECT_EQ(Resources::LoadText("Worlds/Basic").value_or(""), "basic xml");
  // Escape still leads outside once both paths are resolved, so reaching the data folder through a
  // link must not loosen the check.
  EXPECT_FALSE(Resources::LoadText("Escape").has_value());
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Escape"));
}
