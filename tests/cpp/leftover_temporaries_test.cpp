// The start-up sweep of temporary files left by writes cut short by a hard stop.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "core/file_io.hpp"
#include "core/leftover_temporaries.hpp"
#include "test_support.hpp"

namespace velorane {
namespace {
namespace fs = std::filesystem;

void age(const fs::path& file, std::chrono::minutes by) {
  fs::last_write_time(file, fs::file_time_type::clock::now() - by);
}

TEST(LeftoverTemporaries, OnlyTheProgramsOwnOldTemporaryFilesGo) {
  test::TempDir tmp;
  const fs::path data = tmp / "data";
  const fs::path profile = data / "profile";
  const fs::path outside = tmp / "outside";
  fs::create_directories(data / "exports" / "deep");
  fs::create_directories(profile);
  fs::create_directories(outside);
  const fs::path cutShort = data / ".velorane-0123456789abcdef.tmp";
  const fs::path deepCutShort = data / "exports" / "deep" / ".velorane-fedcba9876543210.tmp";
  const fs::path underWay = data / ".velorane-00000000000000aa.tmp";
  const std::vector<fs::path> keptOld = {
      data / ".velorane-0123.tmp",                  // not of our form
#ifndef _WIN32  // where names ignore case, the same file as cutShort
      data / ".velorane-0123456789ABCDEF.tmp",      // not of our form (upper case)
#endif
      data / "velorane-0123456789abcdef.tmp",       // not of our form (no dot)
      data / "backup.tmp",                          // the user's
      profile / ".velorane-0123456789abcdef.tmp",   // the engine's folder is not entered
      outside / ".velorane-0123456789abcdef.tmp",   // reached only through a link
  };
  test::writeText(cutShort, "cut");
  test::writeText(deepCutShort, "cut deeper");
  test::writeText(underWay, "now");
  for (const fs::path& f : keptOld) test::writeText(f, "kept");
  VELORANE_LINK_OR_SKIP(outside, data / "link");
  fs::create_directories(data / ".velorane-1111111111111111.tmp");  // a folder of that name
  for (const fs::path& f : keptOld) age(f, std::chrono::minutes(60));
  age(cutShort, std::chrono::minutes(60));
  age(deepCutShort, std::chrono::minutes(11));
  age(underWay, std::chrono::minutes(2));

  const LeftoverSweep sweep = removeLeftoverTemporaries({data, data, tmp / "missing"}, {profile});
  EXPECT_TRUE(sweep.failures.empty());
  ASSERT_EQ(sweep.removed.size(), 2u);
  EXPECT_FALSE(fs::exists(cutShort));
  EXPECT_FALSE(fs::exists(deepCutShort));
  EXPECT_TRUE(fs::exists(underWay));
  for (const fs::path& f : keptOld) EXPECT_TRUE(fs::exists(f)) << f;
  EXPECT_TRUE(fs::is_directory(data / ".velorane-1111111111111111.tmp"));
  std::uint64_t bytes = 0;
  for (const auto& r : sweep.removed) bytes += r.bytes;
  EXPECT_EQ(bytes, 3u + 10u);
}

TEST(LeftoverTemporaries, TheNameFormIsTheOneTheWritesUse) {
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(isTemporaryName(temporaryName()));
  for (const char* name : {"", ".velorane-.tmp", ".velorane-0123456789abcdef.tmpx", ".velorane-0123456789abcdeg.tmp",
                           "x.velorane-0123456789abcdef.tmp", ".velorane-0123456789abcdef0.tmp"}) {
    EXPECT_FALSE(isTemporaryName(name)) << name;
  }
}

}  // namespace
}  // namespace velorane
