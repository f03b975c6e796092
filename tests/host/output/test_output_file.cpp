#include "host/output/OutputFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
#ifdef _WIN32
  const fs::path device = "NUL";
#else
  const fs::path device = "/dev/null";
#endif
  OutputFile output(device);
  EXPECT_EQ(output.WritePath(), device);
  output.Commit();
#ifndef _WIN32  // NUL is no name in a folder
  EXPECT_TRUE(fs::exists(device));
#endif
}

// The temporary file is this run's own: whatever holds its name beforehand (a user's file, a link to
// another file, another run's temporary file) is neither written, followed nor removed.
TEST_F(OutputFileTest, WhatHoldsTheTemporaryNameIsLeftAlone) {
  const fs::path file = dir_ / "out.wav";
  Write(dir_ / "precious.txt", "precious");
#ifndef _WIN32  // a symbolic link needs a privilege on Windows
  fs::create_symlink("precious.txt", dir_ / "out.wav.part");
#endif
  Write(dir_ / "own.wav.part", "mine");
  for (const fs::path& final : {file, dir_ / "own.wav"}) {
    OutputFile first(final);
    OutputFile second(final);  // another run at the same time
    EXPECT_NE(first.WritePath(), second.WritePath());
    EXPECT_EQ(::write(first.Descriptor(), "first", 5), 5);
    EXPECT_EQ(::write(second.Descriptor(), "second", 6), 6);
    first.Commit();
    EXPECT_EQ(Read(final), "first");
    second.Commit();
    EXPECT_EQ(Read(final), "second");
    EXPECT_FALSE(fs::is_symlink(final));
  }
  EXPECT_EQ(Read(dir_ / "precious.txt"), "precious");
#ifndef _WIN32
  EXPECT_TRUE(fs::is_symlink(dir_ / "out.wav.part"));
#endif
  EXPECT_EQ(Read(dir_ / "own.wav.part"), "mine");
}

#ifndef _WIN32  // Windows lets no other program remove a file this run holds open
// A temporary name that stops leading to this run's file (replaced meanwhile) is not renamed into
// place, nor is what now holds it removed; the failure names the file.
TEST_F(OutputFileTest, ATemporaryNameThatNoLongerLeadsToTheFileIsNeitherRenamedNorRemoved) {
  const fs::path file = dir_ / "out.wav";
  for (const bool commit : {true, false}) {
    OutputFile output(file);
    fs::remove(output.WritePath());
    Write(output.WritePath(), "someone else's");
    if (commit) {
      try {
        output.Commit();
        FAIL() << "a replaced temporary file was committed";
      } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
      }
    } else {
      output.Discard();
    }
    EXPECT_EQ(Read(output.WritePath()), "someone else's");
    EXPECT_FALSE(fs::exists(file));
    fs::remove(output.WritePath());
  }
}
#endif

#ifndef _WIN32  // Windows has no FIFO in a folder
// A FIFO that no program reads would block the open where no signal can end it: refused at once.
TEST_F(OutputFileTest, AFifoWithoutAReaderIsRefusedAtOnce) {
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  try {
    OutputFile output(fifo);
    FAIL() << "a FIFO without a reader was opened";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("no program reads"), std::string::npos) << error.what();
  }
}
#endif

}  // namespace
}  // namespace virdanix::host::output
