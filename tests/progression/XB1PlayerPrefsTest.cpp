/*
 * Takes one key through setting, a change of type and deletion, to show that a getter answers the
 * stored value only for the type set last and otherwise the caller's default.
 */
#include <gtest/gtest.h>

#include "progression/XB1PlayerPrefs.h"

TEST(XB1PlayerPrefs, ReadsAValueOnlyAsTheTypeItWasSetWith) {
  // The store is static, so earlier entries are cleared first.
  XB1PlayerPrefs::DeleteAll();
  XB1PlayerPrefs::SetInt("k", 3);
  EXPECT_EQ(XB1PlayerPrefs::GetInt("k", 9), 3);
  EXPECT_EQ(XB1PlayerPrefs::GetString("k", "d"), "d");
  EXPECT_EQ(XB1PlayerPrefs::GetFloat("k", 1.5f), 1.5f);
  XB1PlayerPrefs::SetFloat("k", 0.25f);  // a new type replaces the old
  EXPECT_EQ(XB1PlayerPrefs::GetInt("k", 9), 9);
  EXPECT_EQ(XB1PlayerPrefs::GetFloat("k", 1.5f), 0.25f);
  EXPECT_TRUE(XB1PlayerPrefs::HasKey("k"));
  XB1PlayerPrefs::DeleteKey("k");
  EXPECT_FALSE(XB1PlayerPrefs::HasKey("k"));
  EXPECT_EQ(XB1PlayerPrefs::GetString("missing", "d"), "d");
}
