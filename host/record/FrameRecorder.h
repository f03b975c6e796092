#pragma once
// What a recorded run keeps of each frame: a line of frames.tsv, and for the chosen frames a PNG of
// the picture the VGA shows from that retrace on.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "host/output/OutputFile.h"
#include "host/run/FrameList.h"

namespace virdanix::machine {
class Vga;
}

namespace virdanix::host::record {

class FrameRecorder {
 public:
  // Writes DIR/frames.tsv and, when any frame is listed, DIR/frames/NNNNNN.png. Throws
  // std::runtime_error naming what cannot be written.
  FrameRecorder(const std::filesystem::path& dir, run::FrameList pngFrames);

  void Record(const machine::Vga& vga, uint32_t frame);

  // Completes frames.tsv and puts it in place; throws if it could not be written completely. Without
  // Finish() frames.tsv is removed.
  void Finish();

  // Removes from DIR/frames the PNGs of frame numbers this run did not write (another run's, given
  // --force), or with `all` every PNG of a frame there.
  void RemovePngs(bool all) const;

 private:
  std::filesystem::path tsvPath_;
  output::OutputFile tsvOutput_;
  std::filesystem::path pngDir_;
  run::FrameList pngFrames_;
  std::FILE* tsv_ = nullptr;  // tsvOutput_'s
  bool tsvFailed_ = false;
  std::vector<uint8_t> picture_;
  uint32_t lastFrame_ = 0;  // recorded so far
};

// DIR/frames/NNNNNN.png: the frame number in 6 digits (more when it needs more).
std::filesystem::path FramePngPath(const std::filesystem::path& framesDir, uint32_t frame);

}  // namespace virdanix::host::record
