#pragma once
// What a video file holds, chosen by its extension: the container and the encoders of picture and
// sound, each with the settings that keep this content's sharp pixels and its music.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace virdanix::host::video {

struct EncoderChoice {
  std::string encoder;  // FFmpeg's name of the encoder
  std::string codec;    // what a user calls the format
  std::vector<std::pair<std::string, std::string>> settings;  // the encoder's private options
  int bitRate = 0;      // bits a second where the encoder is driven by one; 0 leaves it to quality
};

struct VideoFormat {
  std::string container;  // FFmpeg's name of the muxer
  EncoderChoice picture;
  EncoderChoice sound;
  bool lossless = false;
};

// A file name whose extension or whose combination with --video-lossless makes no video.
class VideoFormatError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Throws VideoFormatError naming the file and the extensions there are.
VideoFormat ChooseVideoFormat(const std::filesystem::path& file, bool lossless);

}  // namespace virdanix::host::video
