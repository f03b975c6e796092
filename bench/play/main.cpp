// How fast `virdanix-play --wav` renders, as a multiple of real time: a 4-channel song, the same song
// widened to 8 channels, and the 6-channel song at hand, each for 120 emulated seconds. The baseline is
// the same command on a module with no notes, so its ratio shows what the machine and the card cost
// when the replay has nothing to play. Times are the child's CPU time (the machine may be shared), the
// best of 3 runs each.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr double kSeconds = 120.0;
constexpr int kRuns = 3;

std::vector<uint8_t> ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

unsigned PatternCount(const std::vector<uint8_t>& mod) {
  return 1u + *std::max_element(mod.begin() + 952, mod.begin() + 1080);
}

// The same song in an "8CHN" file: channels 4 to 7 play channels 0 to 3 again.
std::vector<uint8_t> Widened(const std::vector<uint8_t>& mod) {
  std::vector<uint8_t> out(mod.begin(), mod.begin() + 1084);
  std::copy_n("8CHN", 4, out.begin() + 1080);
  const unsigned patterns = PatternCount(mod);
  for (unsigned p = 0; p < patterns; ++p) {
    for (unsigned row = 0; row < 64; ++row) {
      const auto cells = mod.begin() + 1084 + (p * 64 + row) * 16;
      out.insert(out.end(), cells, cells + 16);
      out.insert(out.end(), cells, cells + 16);
    }
  }
  out.insert(out.end(), mod.begin() + 1084 + patterns * 1024, mod.end());
  return out;
}

// The song's header and samples with every cell emptied.
std::vector<uint8_t> Silenced(std::vector<uint8_t> mod) {
  std::fill_n(mod.begin() + 1084, PatternCount(mod) * 1024, uint8_t{0});
  return mod;
}

// CPU seconds of one run of the command.
double Run(const std::vector<std::string>& arguments) {
  rusage before{};
  getrusage(RUSAGE_CHILDREN, &before);
  const pid_t child = fork();
  if (child == 0) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench_play: %s failed\n", arguments.back().c_str());
    std::exit(1);
  }
  rusage after{};
  getrusage(RUSAGE_CHILDREN, &after);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime);
}

double Best(const fs::path& module, const fs::path& wav) {
  double best = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    best = std::min(best, Run({VIRDANIX_PLAY, "--wav", wav.string(), "--force", "-q", "--seconds",
                               std::to_string(kSeconds), module.string()}));
  }
  return best;
}

}  // namespace

int main() {
  const fs::path mods = fs::path(VIRDANIX_SOURCE_DIR) / ".." / "shared" / "mods";
  const fs::path song4 = mods / "debian-freedroid" / "AnarchyMenu1.mod";
  const fs::path song6 = mods / "debian-freedroid" / "starpaws.mod";
  for (const fs::path& song : {song4, song6}) {
    if (!fs::exists(song)) {
      std::fprintf(stderr, "bench_play: %s is missing\n", song.c_str());
      return 1;
    }
  }
  const fs::path work = fs::temp_directory_path() / ("virdanix-bench-play-" + std::to_string(getpid()));
  fs::create_directories(work);
  const std::vector<uint8_t> original = ReadFile(song4);
  WriteFile(work / "empty4.mod", Silenced(original));
  WriteFile(work / "song8.mod", Widened(original));

  struct Row {
    const char* what;
    fs::path module;
  };
  const Row rows[] = {{"baseline: 4 channels, no notes", work / "empty4.mod"},
                      {"4 channels (AnarchyMenu1)", song4},
                      {"8 channels (AnarchyMenu1 widened)", work / "song8.mod"},
                      {"6 channels (starpaws)", song6}};
  std::printf("virdanix-play --wav, %.0f emulated seconds, best of %d, CPU time\n", kSeconds, kRuns);
  double baseline = 0;
  for (const Row& row : rows) {
    if (!fs::exists(row.module)) continue;
    const double cpu = Best(row.module, work / "out.wav");
    const double realTime = kSeconds / cpu;
    if (baseline == 0) baseline = realTime;
    std::printf("  %-36s %7.0fx real time  (%.2f of the baseline's speed)\n", row.what, realTime, realTime / baseline);
  }
  fs::remove_all(work);
  return 0;
}
