#include "host/record/FrameRecorder.h"

#include <cstdio>
#include <stdexcept>

#include "host/output/Crc32.h"
#include "host/output/PngWriter.h"
#include "host/run/FrameLine.h"
#include "machine/Vga.h"

namespace virdanix::host::record {

using machine::Vga;

FrameRecorder::FrameRecorder(const std::filesystem::path& dir, run::FrameList pngFrames)
    : tsvPath_(dir / "frames.tsv"), tsvOutput_(tsvPath_), pngDir_(dir / "frames"), pngFrames_(std::move(pngFrames)) {
  tsv_.open(tsvOutput_.WritePath(), std::ios::binary | std::ios::trunc);
  if (!tsv_) throw std::runtime_error("cannot write " + tsvPath_.string());
  if (!pngFrames_.IsEmpty()) {
    std::error_code error;
    std::filesystem::create_directories(pngDir_, error);
    if (error) throw std::runtime_error("cannot make the folder " + pngDir_.string() + ": " + error.message());
  }
}

void FrameRecorder::Record(const Vga& vga, uint32_t frame) {
  const run::FrameFacts facts = run::FactsOf(vga, frame, picture_, output::Crc32);
  if (pngFrames_.Contains(frame)) {
    output::OutputFile output(FramePngPath(pngDir_, frame));
    if (facts.textMode) {
      picture_.resize(size_t{Vga::kTextPixelWidth} * Vga::kTextPixelHeight * 3);
      vga.RenderTextRgb(picture_, frame);
      output::WriteRgbPng(output.WritePath(), Vga::kTextPixelWidth, Vga::kTextPixelHeight, picture_);
    } else {  // the indices FactsOf rendered
      output::WriteIndexedPng(output.WritePath(), Vga::kIndexedWidth, Vga::kIndexedHeight, picture_,
                              output::WidenDac(vga.Dac()));
    }
    output.Commit();
  }
  tsv_ << run::FrameLine(facts);
}

void FrameRecorder::Finish() {
  tsv_.close();
  if (!tsv_) {
    tsvOutput_.Discard();
    throw std::runtime_error("cannot write " + tsvPath_.string());
  }
  tsvOutput_.Commit();
}

std::filesystem::path FramePngPath(const std::filesystem::path& framesDir, uint32_t frame) {
  char name[24];
  std::snprintf(name, sizeof name, "%06u.png", frame);
  return framesDir / name;
}

}  // namespace virdanix::host::record
