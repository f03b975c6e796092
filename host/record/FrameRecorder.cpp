/*
 * Turns each retrace of a recorded run into one frames.tsv line and, for the listed frames, a PNG
 * in DIR/frames. The TSV goes through an OutputFile that Finish() either commits or discards. A
 * short write only sets a flag, so the run goes on and the failure is raised at Finish(). picture_
 * is shared with FactsOf: in graphics modes FactsOf leaves the frame's indices in it, and the PNG
 * is written from those indices without a second render.
 */
#include "host/record/FrameRecorder.h"

#include <charconv>
#include <cstdio>
#include <string_view>
#include <stdexcept>

#include "host/output/Crc32.h"
#include "host/output/PngWriter.h"
#include "host/run/FrameLine.h"
#include "machine/Vga.h"
#include "platform/Utf8Names.h"

namespace virdanix::host::record {

using machine::Vga;

// tsvOutput_ is built from tsvPath_, which works only because tsvPath_ is declared before it. The
// frames folder is made only when some frame is listed.
FrameRecorder::FrameRecorder(const std::filesystem::path& dir, run::FrameList pngFrames)
    : tsvPath_(dir / "frames.tsv"), tsvOutput_(tsvPath_), pngDir_(dir / "frames"), pngFrames_(std::move(pngFrames)) {
  tsv_ = tsvOutput_.Stream();
  if (!pngFrames_.IsEmpty()) {
    std::error_code error;
    std::filesystem::create_directories(pngDir_, error);
    if (error) throw std::runtime_error("cannot make the folder " + platform::Utf8Text(pngDir_) + ": " + error.message());
  }
}

void FrameRecorder::Record(const Vga& vga, uint32_t frame) {
  // Runs for every frame, not only the listed ones, because the TSV line needs the CRCs.
  const run::FrameFacts facts = run::FactsOf(vga, frame, picture_, output::Crc32);
  if (pngFrames_.Contains(frame)) {
    const std::filesystem::path png = FramePngPath(pngDir_, frame);
    if (facts.textMode) {
      // In text mode FactsOf checksums the text cells and leaves picture_ alone, so the RGB
      // picture (3 bytes a pixel) is rendered here.
      picture_.resize(size_t{Vga::kTextPixelWidth} * Vga::kTextPixelHeight * 3);
      vga.RenderTextRgb(picture_, frame);
      output::WriteRgbPng(png, Vga::kTextPixelWidth, Vga::kTextPixelHeight, picture_);
    } else {  // the indices FactsOf rendered
      output::WriteIndexedPng(png, Vga::kIndexedWidth, Vga::kIndexedHeight, picture_, output::WidenDac(vga.Dac()));
    }
  }
  // RemovePngs uses this as the bound for what this run reached.
  lastFrame_ = frame;
  const std::string line = run::FrameLine(facts);
  if (std::fwrite(line.data(), 1, line.size(), tsv_) != line.size()) tsvFailed_ = true;
}

void FrameRecorder::Finish() {
  if (tsvFailed_) {
    tsvOutput_.Discard();
    throw std::runtime_error("cannot write " + platform::Utf8Text(tsvPath_));
  }
  tsvOutput_.Commit();
}

void FrameRecorder::RemovePngs(bool all) const {
  std::error_code error;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(pngDir_, error)) {
    const std::string name = platform::Utf8Text(entry.path().filename());
    uint32_t frame = 0;
    const auto [end, problem] = std::from_chars(name.data(), name.data() + name.size(), frame);
    // Only names that FramePngPath would give for the parsed number are touched, such as
    // "000042.png". "42.png" parses to 42 but differs from "000042.png", so it is skipped, as is
    // any other file.
    if (problem != std::errc{} || std::string_view(end) != ".png" || entry.path() != FramePngPath(pngDir_, frame)) continue;
    // Removal errors are ignored. A missing folder makes the iterator empty, so nothing happens.
    if (all || frame > lastFrame_ || !pngFrames_.Contains(frame)) std::filesystem::remove(entry.path(), error);
  }
}

std::filesystem::path FramePngPath(const std::filesystem::path& framesDir, uint32_t frame) {
  char name[24];
  // Frame 1234567 overflows the six-digit padding and gives "1234567.png". 24 bytes fit any
  // uint32_t (10 digits) plus ".png".
  std::snprintf(name, sizeof name, "%06u.png", frame);
  return framesDir / name;
}

}  // namespace virdanix::host::record
