#include "host/output/OutputFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace virdanix::host::output {
namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("output_file_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_;
};

TEST_F(OutputFileTest, CommittedFileReplacesTheOldOneOnlyWhenComplete) {
  const fs::path file = dir_ / "out.wav";
  Write(file, "old");
  OutputFile output(file);
  EXPECT_NE(output.WritePath(), file);
  EXPECT_EQ(output.WritePath().parent_path(), dir_);
  Write(output.WritePath(), "new");
  EXPECT_EQ(Read(file), "old");
  output.Commit();
  EXPECT_EQ(Read(file), "new");
  EXPECT_FALSE(fs::exists(output.WritePath()));
}

TEST_F(OutputFileTest, UncommittedFileIsRemovedAndTheOldOneKept) {
  const fs::path file = dir_ / "frames.tsv";
  Write(file, "old");
  fs::path temporary;
  {
    OutputFile output(file);
    temporary = output.WritePath();
    Write(temporary, "half");
  }
  EXPECT_FALSE(fs::exists(temporary));
  EXPECT_EQ(Read(file), "old");

  OutputFile discarded(dir_ / "new.wav");
  Write(discarded.WritePath(), "half");
  discarded.Discard();
  EXPECT_FALSE(fs::exists(discarded.WritePath()));
  EXPECT_FALSE(fs::exists(dir_ / "new.wav"));
}

TEST_F(OutputFileTest, DeviceIsWrittenInPlace) {
  OutputFile output("/dev/null");
  EXPECT_EQ(output.WritePath(), "/dev/null");
  output.Commit();
  EXPECT_TRUE(fs::exists("/dev/null"));
}

TEST_F(OutputFileTest, FailedRenameNamesTheFile) {
  const fs::path file = dir_ / "out.wav";
  OutputFile output(file);
  // Nothing was written under the temporary name, so there is nothing to rename.
  try {
    output.Commit();
    FAIL() << "a missing temporary file was committed";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace virdanix::host::output
