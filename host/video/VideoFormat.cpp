#include "host/video/VideoFormat.h"

#include "host/process/EchoedText.h"
#include "platform/Utf8Names.h"

#include <algorithm>
#include <cctype>

namespace virdanix::host::video {
namespace {

// Near transparent for this content: flat areas, sharp edges, little motion. At 70 pictures a second
// the slower presets' searches cost several times real time and gain little on a picture that mostly
// stands still; long runs of B-frames, which cost little, keep the file about as small. One thread
// makes the same file for a fifth less processor time than x264's frame threads. The runs are always
// the longest (b-adapt=0): choosing each picture's type gains nothing on this content (the same PSNR
// against a lossless file of the run, the file a twelfth to a fifth smaller) and costs up to a sixth of
// the processor time.
EncoderChoice H264() {
  return {"libx264", "H.264", {{"crf", "18"}, {"preset", "superfast"}, {"x264-params", "bframes=8:b-adapt=0:threads=1"}}, 0};
}
EncoderChoice Aac() { return {"aac", "AAC", {}, 192000}; }

}  // namespace

VideoFormat ChooseVideoFormat(const std::filesystem::path& file, bool lossless) {
  std::string extension = platform::Utf8Text(file.extension());
  std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lossless && extension != ".mkv") {
    throw VideoFormatError("--video-lossless needs a .mkv file, not " + process::EscapedText(platform::Utf8Text(file)));
  }
  if (extension == ".mp4") return {"mp4", H264(), Aac(), false};
  if (extension == ".mkv" && !lossless) return {"matroska", H264(), Aac(), false};
  if (extension == ".mkv") {
    return {"matroska", {"ffv1", "FFV1", {{"level", "3"}, {"slices", "4"}}, 0}, {"flac", "FLAC", {}, 0}, true};
  }
  if (extension == ".webm") {
    return {"webm",
            {"libvpx-vp9", "VP9", {{"crf", "24"}, {"deadline", "good"}, {"cpu-used", "4"}, {"row-mt", "1"}}, 0},
            {"libopus", "Opus", {}, 160000},
            false};
  }
  throw VideoFormatError("--video " + process::EscapedText(platform::Utf8Text(file)) +
                         ": the name must end in .mp4, .mkv or .webm");
}

}  // namespace virdanix::host::video
