#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/output/OutputFile.h"
#include "host/process/ExitCodes.h"
#include "host/record/RecordedRun.h"
#include "host/keys/KeyScript.h"
#include "host/video/SoundTrack.h"
#include "host/video/VideoEncoder.h"
#include "host/video/VideoFormat.h"
#include "host/video/VideoRun.h"
#include "machine/GusCard.h"

namespace virdanix::host::video {
namespace {

namespace fs = std::filesystem;

// A card out of reset at 14 voices (44100 frames a second), as a program leaves it.
void StartCard(machine::GusCard& card) {
  card.Out8(0x323, 0x4C);
  card.Out8(0x325, 0x01);
}

TEST(SoundTrack, HeldCardIsSilenceThenTheCardAt48000HzFadedAndCutToLength) {
  machine::GusCard card;
  std::vector<float> out;
  SoundTrack track(card, 480, [&](const float* samples, size_t frames) { out.insert(out.end(), samples, samples + 2 * frames); });
  const std::vector<machine::StereoSample> loud(4410, machine::StereoSample{16384, -16384});
  track.PutSamples(loud.data(), loud.size());  // 0.1 s of the held card: silence
  StartCard(card);
  track.FadeOut(24000, 48000);
  for (int i = 0; i < 20; ++i) track.PutSamples(loud.data(), loud.size());  // 2 s of a steady level
  track.Finish(120000);

  ASSERT_EQ(out.size(), 2u * 120000);
  const auto left = [&](size_t frame) { return out[2 * frame]; };
  const auto right = [&](size_t frame) { return out[2 * frame + 1]; };
  // 0.1 s of silence less the lead left out, then the card's level.
  EXPECT_EQ(left(4000), 0.0f);
  EXPECT_NEAR(left(20000), 0.5f, 0.01f);
  EXPECT_NEAR(right(20000), -0.5f, 0.01f);
  // Half way through the fade, half the level; silent at and after its end.
  EXPECT_NEAR(left(48000), 0.25f, 0.01f);
  EXPECT_EQ(left(72000), 0.0f);
  EXPECT_EQ(left(90000), 0.0f);
  EXPECT_EQ(left(119999), 0.0f);
}

TEST(SoundTrack, CardThatNeverRunsGivesSilenceOfTheWholeLength) {
  machine::GusCard card;
  std::vector<float> out;
  SoundTrack track(card, 480, [&](const float* samples, size_t frames) { out.insert(out.end(), samples, samples + 2 * frames); });
  const std::vector<machine::StereoSample> loud(4410, machine::StereoSample{16384, 16384});
  track.PutSamples(loud.data(), loud.size());
  track.Finish(9600);
  ASSERT_EQ(out.size(), 2u * 9600);
  for (float sample : out) ASSERT_EQ(sample, 0.0f);
}

TEST(VideoFormat, ExtensionChoosesContainerAndEncoders) {
  struct Case {
    const char* file;
    bool lossless;
    const char* container;
    const char* picture;
    const char* sound;
  };
  const Case cases[] = {
      {"show.mp4", false, "mp4", "libx264", "aac"},
      {"SHOW.MP4", false, "mp4", "libx264", "aac"},
      {"show.mkv", false, "matroska", "libx264", "aac"},
      {"show.mkv", true, "matroska", "ffv1", "flac"},
      {"show.webm", false, "webm", "libvpx-vp9", "libopus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const VideoFormat format = ChooseVideoFormat(c.file, c.lossless);
    EXPECT_EQ(format.container, c.container);
    EXPECT_EQ(format.picture.encoder, c.picture);
    EXPECT_EQ(format.sound.encoder, c.sound);
  }
}

TEST(VideoFormat, NameThatMakesNoVideoIsABadCommandLine) {
  struct Case {
    const char* file;
    bool lossless;
    const char* message;
  };
  const Case cases[] = {
      {"show.avi", false, ".mp4, .mkv or .webm"},
      {"show", false, ".mp4, .mkv or .webm"},
      {"show.mp4", true, "--video-lossless needs a .mkv file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    run::ShowOptions options;
    options.video = fs::path(::testing::TempDir()) / c.file;
    options.videoLossless = c.lossless;
    std::ostringstream out, err;
    EXPECT_EQ(RunVideo(options, VIRDANIX_DATA_DIR, out, err), 2);
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(*options.video));
  }
}

TEST(VideoEncoder, EncoderThisFfmpegLacksIsNamed) {
  VideoFormat format = ChooseVideoFormat("show.mp4", false);
  format.picture.encoder = "no-such-encoder";
  format.picture.codec = "Imaginary";
  output::OutputFile file(fs::path(::testing::TempDir()) / "lacking.mp4");
  try {
    VideoEncoder encoder(file.Descriptor(), "show.mp4", format, 320, 240);
    FAIL() << "an encoder that does not exist was opened";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("no Imaginary encoder (no-such-encoder)"), std::string::npos) << e.what();
  }
}

std::string Probe(const std::string& arguments) {
  std::string output;
  FILE* pipe = popen(("ffprobe -v error -of csv=p=0 " + arguments).c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 256> line{};
  while (fgets(line.data(), static_cast<int>(line.size()), pipe) != nullptr) output += line.data();
  pclose(pipe);
  return output;
}

// The encoder writes where the output file's descriptor leads, never through a name: a link put in
// the temporary file's place after it was made (a swap by another program) gets not a byte, and the
// mp4's second pass (+faststart, which moves its index to the front) reads the file back through the
// same descriptor. The output then refuses to put the link in place.
TEST(VideoEncoder, WritesThroughTheOutputFilesDescriptorNotItsName) {
  const fs::path dir = fs::path(::testing::TempDir()) / "video_descriptor";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path precious = dir / "precious.txt";
  std::ofstream(precious) << "keep";
  for (const char* name : {"swapped.mp4", "swapped.mkv"}) {
    SCOPED_TRACE(name);
    const VideoFormat format = ChooseVideoFormat(name, false);
    output::OutputFile output(dir / name);
    const fs::path moved = dir / (std::string(name) + ".moved");
    fs::rename(output.WritePath(), moved);
    fs::create_symlink(precious, output.WritePath());
    {
      VideoEncoder encoder(output.Descriptor(), name, format, 64, 48);
      const std::vector<float> sound(2 * 800, 0.25f);
      for (int picture = 0; picture < 10; ++picture) {
        av_frame_make_writable(&encoder.Picture());
        for (int plane = 0; plane < 3; ++plane) {
          const int rows = plane == 0 ? 48 : 24;
          std::fill_n(encoder.Picture().data[plane], encoder.Picture().linesize[plane] * rows, 0x80);
        }
        encoder.AddPicture();
        encoder.AddSound(sound.data(), 685);
      }
      encoder.Finish();
    }
    std::ifstream kept(precious);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
    const std::string quoted = "'" + moved.string() + "'";
    EXPECT_EQ(Probe("-select_streams v -count_frames -show_entries stream=nb_read_frames " + quoted), "10\n");
    EXPECT_THROW(output.Commit(), std::runtime_error);
    EXPECT_TRUE(fs::is_symlink(output.WritePath()));
    fs::remove(output.WritePath());
  }
  fs::remove_all(dir);
}

// Each container with its codecs, from a short run that --until stops: the video is complete up to
// there, the run says it was stopped, and the first sound a player gives comes with the first picture.
TEST(VideoRun, EveryContainerHoldsItsCodecsAtTheAskedSize) {
  struct Case {
    const char* file;
    bool lossless;
    const char* picture;
    const char* sound;
  };
  const Case cases[] = {
      {"short.mp4", false, "h264", "aac"},
      {"short.mkv", true, "ffv1", "flac"},
      {"short.webm", false, "vp9", "opus"},
  };
  const fs::path dir = fs::path(::testing::TempDir()) / "video_containers";
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    run::ShowOptions options;
    options.video = dir / c.file;
    options.videoLossless = c.lossless;
    options.videoSize = scaling::Size{320, 240};
    options.keys = keys::ReadKeyScript("Y 2");
    options.until = 300;
    std::ostringstream out, err;
    EXPECT_EQ(RunVideo(options, VIRDANIX_DATA_DIR, out, err), process::kExitStopped);
    EXPECT_NE(err.str().find("stopped at frame 300"), std::string::npos) << err.str();
    const std::string quoted = "'" + options.video->string() + "'";
    EXPECT_EQ(Probe("-show_entries stream=codec_name,width,height " + quoted),
              std::string(c.picture) + ",320,240\n" + c.sound + "\n");
    EXPECT_EQ(Probe("-select_streams v -count_frames -show_entries stream=nb_read_frames " + quoted), "300\n");
    // The times of the first picture and of the first sound decoded (after what the decoder drops).
    const auto firstTime = [&](const char* stream) {
      const std::string times = Probe(std::string("-select_streams ") + stream +
                                      " -read_intervals %+1 -show_frames -show_entries frame=pts_time " + quoted);
      return times.empty() ? -1.0 : std::stod(times);
    };
    EXPECT_NEAR(firstTime("a"), firstTime("v"), 0.001);
  }
  fs::remove_all(dir);
}

// With the inspector the panel stands at the picture's right, its width added to the picture's, and
// the picture is the one the video has without it. In a video lower than the panel, all of it is made
// smaller to fit: its lowest rows are the DAC's strip of colours, not a row of voices cut off.
TEST(VideoRun, TheInspectorsPanelStandsBesideThePictureItLeavesAsItIs) {
  const fs::path dir = fs::path(::testing::TempDir()) / "video_inspector";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::vector<std::string> pictures;
  for (const bool inspector : {false, true}) {
    run::ShowOptions options;
    options.video = dir / (inspector ? "with.mkv" : "without.mkv");
    options.videoLossless = true;
    options.videoSize = scaling::Size{320, 240};
    options.keys = keys::ReadKeyScript("Y 2");
    options.until = 400;
    options.inspector = inspector;
    std::ostringstream out, err;
    EXPECT_EQ(RunVideo(options, VIRDANIX_DATA_DIR, out, err), process::kExitStopped) << err.str();
    const std::string quoted = "'" + options.video->string() + "'";
    EXPECT_EQ(Probe("-show_entries stream=width,height -select_streams v " + quoted), inspector ? "452,240\n" : "320,240\n");
    const fs::path picture = dir / (inspector ? "with.rgb" : "without.rgb");
    // Picture 350 by its number: a seek from the end may land on another picture in each file.
    ASSERT_EQ(std::system(("ffmpeg -loglevel error -y -i " + quoted + " -vf 'select=eq(n\\,350)' -fps_mode passthrough" +
                           " -frames:v 1 -f rawvideo -pix_fmt rgb24 '" + picture.string() + "'").c_str()), 0);
    std::ifstream in(picture, std::ios::binary);
    pictures.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string& without = pictures[0];
  const std::string& with = pictures[1];
  constexpr size_t kWidth = 452;
  ASSERT_EQ(without.size(), 320u * 240 * 3);
  ASSERT_EQ(with.size(), kWidth * 240 * 3);
  std::set<std::string> panelColours;
  for (size_t y = 0; y < 240; ++y) {
    ASSERT_EQ(with.substr(y * kWidth * 3, 320 * 3), without.substr(y * 320 * 3, 320 * 3)) << "row " << y;
    for (size_t x = 320; x < kWidth; ++x) panelColours.insert(with.substr((y * kWidth + x) * 3, 3));
  }
  EXPECT_GE(panelColours.size(), 5u);  // paper, and text in its colours
  // A strip of the DAC's swatches is rows of pixels alike, each in dozens of colours; a row of glyphs
  // has a few colours, and rows alike only where it is blank.
  const auto panelRow = [&](size_t y) { return with.substr((y * kWidth + 320) * 3, (kWidth - 320) * 3); };
  int stripRows = 0;
  for (size_t y = 200; y + 1 < 240; ++y) {
    const std::string row = panelRow(y);
    std::set<std::string> colours;
    for (size_t x = 0; x < row.size(); x += 3) colours.insert(row.substr(x, 3));
    if (row == panelRow(y + 1) && colours.size() >= 30) ++stripRows;
  }
  EXPECT_GE(stripRows, 2) << "the panel's lowest rows are not its DAC strips";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace virdanix::host::video
