#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/record/RecordedRun.h"
#include "host/keys/KeyScript.h"
#include "host/video/SoundTrack.h"
#include "host/video/VideoEncoder.h"
#include "host/video/VideoRun.h"
#include "machine/Vga.h"

namespace virdanix::host::video {
namespace {

namespace fs = std::filesystem;

constexpr double kFramesPerSecond = 25175000.0 / 359200.0;
// The show with its music, Escape after about 18 s: some 1500 pictures with the end screen.
constexpr const char* kKeys = "Y 2 @1300 Esc";
constexpr uint32_t kTextFrame = 10;      // the dialogue
constexpr uint32_t kPlanarFrame = 1000;  // the show

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a command of the shell; its output and errors.
std::string Shell(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 4096> buffer;
  while (const size_t count = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), count);
  pclose(pipe);
  return output;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// ffprobe's facts of one stream, as key=value lines.
std::map<std::string, std::string> StreamFacts(const fs::path& file, const char* stream) {
  std::istringstream lines(Shell(std::string("ffprobe -v error -select_streams ") + stream +
                                 " -show_entries stream=codec_name,width,height,sample_aspect_ratio,pix_fmt,"
                                 "r_frame_rate,nb_frames,duration,sample_rate,channels -of default=nw=1 " +
                                 Quoted(file)));
  std::map<std::string, std::string> facts;
  for (std::string line; std::getline(lines, line);) {
    if (const size_t equals = line.find('='); equals != std::string::npos) facts[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return facts;
}

// Stereo 16-bit samples at 48000 Hz of a file's sound, through ffmpeg.
std::vector<int16_t> DecodeSound(const fs::path& file, const fs::path& raw) {
  Shell("ffmpeg -v error -y -i " + Quoted(file) + " -vn -af aresample=48000:resampler=soxr -f s16le -ac 2 " +
        Quoted(raw));
  const std::string bytes = Read(raw);
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

double Correlation(const int16_t* a, const int16_t* b, size_t count) {
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < count; ++i) {
    ab += static_cast<double>(a[i]) * b[i];
    aa += static_cast<double>(a[i]) * a[i];
    bb += static_cast<double>(b[i]) * b[i];
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// The recorded PNG enlarged as the window does (whole numbers, nearest, then smoothly to 4:3) and
// put into BT.709 YUV as the file is, against the decoded picture.
double PsnrAgainstRecorded(const fs::path& video, const fs::path& png, uint32_t frame, int factorX, int factorY) {
  const std::string filter = "[0:v]select=eq(n\\," + std::to_string(frame - 1) +
                             "),setpts=N/TB[video];[1:v]scale=iw*" + std::to_string(factorX) + ":ih*" +
                             std::to_string(factorY) +
                             ":flags=neighbor,scale=1280:960:flags=bilinear:out_color_matrix=bt709:out_range=tv,"
                             "format=yuv420p[recorded];[video][recorded]psnr";
  const std::string report =
      Shell("ffmpeg -v info -nostats -i " + Quoted(video) + " -i " + Quoted(png) + " -lavfi '" + filter + "' -f null -");
  const size_t at = report.find("average:");
  if (at == std::string::npos) {
    ADD_FAILURE() << report;
    return 0;
  }
  return std::stod(report.substr(at + 8));
}

// One recorded run alone and one with a video made beside it. Making the video is the slow part, so
// one test checks all that it shows.
class VideoOfTheShow {
 public:
  VideoOfTheShow() {
    fs::remove_all(root_);
    const std::string pngFrames = std::to_string(kTextFrame) + "," + std::to_string(kPlanarFrame);
    run::ShowOptions alone;
    alone.recordDir = root_ / "alone";
    alone.keys = keys::ReadKeyScript(kKeys);
    alone.pngFrames = run::FrameList::Parse(pngFrames);
    std::ostringstream out, err;
    aloneCode_ = record::RunRecorded(alone, VIRDANIX_DATA_DIR, out, err);

    run::ShowOptions both = alone;
    both.recordDir = root_ / "with_video";
    both.video = root_ / "show.mp4";
    std::ostringstream videoOut, videoErr;
    videoCode_ = RunVideo(both, VIRDANIX_DATA_DIR, videoOut, videoErr);
    videoErr_ = videoErr.str();
  }
  ~VideoOfTheShow() { fs::remove_all(root_); }

  size_t RecordedFrames() const {
    const std::string tsv = Read(root_ / "with_video" / "frames.tsv");
    return static_cast<size_t>(std::count(tsv.begin(), tsv.end(), '\n'));
  }

  void TheRecordedRunIsTheSameWithAVideoBesideIt() const;
  void FileHoldsEveryRetraceAtTheDotClocksRateWithItsSound() const;
  void PicturesAreTheRecordedFramesSharplyScaled() const;
  void SoundIsTheRecordedSoundAt48000Hz() const;
  void EndScreenFillsTheLastThreeSeconds() const;

 private:
  fs::path root_ = fs::path(::testing::TempDir()) / ("video_of_the_show_" + std::to_string(::getpid()));
  int aloneCode_ = -1;
  int videoCode_ = -1;
  std::string videoErr_;
};

void VideoOfTheShow::TheRecordedRunIsTheSameWithAVideoBesideIt() const {
  ASSERT_EQ(aloneCode_, 0);
  ASSERT_EQ(videoCode_, 0) << videoErr_;
  EXPECT_TRUE(videoErr_.empty()) << videoErr_;
  for (const char* name : {"frames.tsv", "audio.wav", "console.txt", "frames/000010.png", "frames/001000.png"}) {
    SCOPED_TRACE(name);
    const std::string alone = Read(root_ / "alone" / name);
    EXPECT_FALSE(alone.empty());
    EXPECT_TRUE(alone == Read(root_ / "with_video" / name));
  }
  EXPECT_FALSE(fs::exists(root_ / "show.mp4.part"));
}

void VideoOfTheShow::FileHoldsEveryRetraceAtTheDotClocksRateWithItsSound() const {
  const auto picture = StreamFacts(root_ / "show.mp4", "v:0");
  EXPECT_EQ(picture.at("codec_name"), "h264");
  EXPECT_EQ(picture.at("width"), "1280");
  EXPECT_EQ(picture.at("height"), "960");
  EXPECT_EQ(picture.at("sample_aspect_ratio"), "1:1");
  EXPECT_EQ(picture.at("pix_fmt"), "yuv420p");
  EXPECT_EQ(picture.at("r_frame_rate"), "125875/1796");
  const size_t frames = RecordedFrames() + kEndScreenFrames;
  EXPECT_EQ(picture.at("nb_frames"), std::to_string(frames));
  const double duration = static_cast<double>(frames) / kFramesPerSecond;
  EXPECT_NEAR(std::stod(picture.at("duration")), duration, 1 / kFramesPerSecond);

  const auto sound = StreamFacts(root_ / "show.mp4", "a:0");
  EXPECT_EQ(sound.at("codec_name"), "aac");
  EXPECT_EQ(sound.at("sample_rate"), "48000");
  EXPECT_EQ(sound.at("channels"), "2");
  EXPECT_NEAR(std::stod(sound.at("duration")), duration, 1 / kFramesPerSecond);
}

void VideoOfTheShow::PicturesAreTheRecordedFramesSharplyScaled() const {
  struct Case {
    const char* name;
    uint32_t frame;
    int factorX;
    int factorY;
  };
  const Case cases[] = {{"text", kTextFrame, 1, 2}, {"planar", kPlanarFrame, 4, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char png[32];
    std::snprintf(png, sizeof png, "frames/%06u.png", c.frame);
    EXPECT_GT(PsnrAgainstRecorded(root_ / "show.mp4", root_ / "with_video" / png, c.frame, c.factorX, c.factorY),
              35.0);
  }
}

void VideoOfTheShow::SoundIsTheRecordedSoundAt48000Hz() const {
  const std::vector<int16_t> video = DecodeSound(root_ / "show.mp4", root_ / "video.raw");
  const std::vector<int16_t> recorded = DecodeSound(root_ / "with_video" / "audio.wav", root_ / "recorded.raw");
  // The video starts at the first retrace; the recording at power-on.
  const size_t lead = 2 * SoundSamplesAtDots(machine::Vga::RetraceStartDots(1));
  ASSERT_GT(recorded.size(), lead);
  const size_t common = std::min(video.size(), recorded.size() - lead);
  ASSERT_GT(common, size_t{2 * 48000 * 10});
  EXPECT_GT(Correlation(video.data(), recorded.data() + lead, common), 0.99);
}

void VideoOfTheShow::EndScreenFillsTheLastThreeSeconds() const {
  // The program's last words on its console are on the end screen from its first picture to the last.
  const size_t frames = RecordedFrames() + kEndScreenFrames;
  const fs::path first = root_ / "end-first.png";
  const fs::path last = root_ / "end-last.png";
  for (const auto& [index, file] : {std::pair{frames - kEndScreenFrames, first}, std::pair{frames - 1, last}}) {
    Shell("ffmpeg -v error -y -i " + Quoted(root_ / "show.mp4") + " -vf 'select=eq(n\\," + std::to_string(index) +
          ")' -frames:v 1 " + Quoted(file));
  }
  const std::string compare = Shell("ffmpeg -v info -nostats -i " + Quoted(first) + " -i " + Quoted(last) +
                                    " -lavfi psnr -f null -");
  const size_t at = compare.find("average:");
  ASSERT_NE(at, std::string::npos) << compare;
  EXPECT_GT(std::stod(compare.substr(at + 8)), 35.0);  // still, apart from the cursor's blink
  // A text screen: mostly black with bright letters, unlike the planar frame before it.
  const double mean = std::stod(Shell("pngtopnm " + Quoted(last) + " | pamsumm -mean -brief"));
  EXPECT_GT(mean, 5.0);
  EXPECT_LT(mean, 60.0);
  const std::string before = root_.string() + "/before-end.png";
  Shell("ffmpeg -v error -y -i " + Quoted(root_ / "show.mp4") + " -vf 'select=eq(n\\," +
        std::to_string(frames - kEndScreenFrames - 1) + ")' -frames:v 1 '" + before + "'");
  const std::string beforeVsEnd = Shell("ffmpeg -v info -nostats -i '" + before + "' -i " + Quoted(first) +
                                        " -lavfi psnr -f null -");
  const size_t differs = beforeVsEnd.find("average:");
  ASSERT_NE(differs, std::string::npos) << beforeVsEnd;
  EXPECT_LT(std::stod(beforeVsEnd.substr(differs + 8)), 20.0);
}

TEST(VideoRun, MakesAVideoOfTheShowWithItsRecordedRunUnchanged) {
  const VideoOfTheShow run;
  {
    SCOPED_TRACE("recorded run");
    run.TheRecordedRunIsTheSameWithAVideoBesideIt();
  }
  {
    SCOPED_TRACE("streams");
    run.FileHoldsEveryRetraceAtTheDotClocksRateWithItsSound();
  }
  {
    SCOPED_TRACE("pictures");
    run.PicturesAreTheRecordedFramesSharplyScaled();
  }
  {
    SCOPED_TRACE("sound");
    run.SoundIsTheRecordedSoundAt48000Hz();
  }
  {
    SCOPED_TRACE("end screen");
    run.EndScreenFillsTheLastThreeSeconds();
  }
}

}  // namespace
}  // namespace virdanix::host::video
