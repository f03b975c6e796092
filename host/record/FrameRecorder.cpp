#include "host/record/FrameRecorder.h"

#include <cstdio>
#include <stdexcept>

#include "host/output/PngWriter.h"
#include "host/setup/Crc32.h"
#include "host/setup/FrameLine.h"
#include "machine/Vga.h"

namespace virdanix::host {

using machine::Vga;

FrameRecorder::FrameRecorder(const std::filesystem::path& dir, FrameList pngFrames)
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
  FrameFacts facts;
  facts.frame = frame;
  facts.textMode = vga.IsTextMode();
  facts.startAddress = vga.StartAddress();
  facts.dacCrc = Crc32(vga.Dac());
  const bool png = pngFrames_.Contains(frame);
  if (facts.textMode) {
    facts.pictureCrc = Crc32(vga.TextCells().first(Vga::kTextScreenBytes));
    if (png) {
      picture_.resize(size_t{Vga::kTextPixelWidth} * Vga::kTextPixelHeight * 3);
      vga.RenderTextRgb(picture_, frame);
      OutputFile output(FramePngPath(pngDir_, frame));
      WriteRgbPng(output.WritePath(), Vga::kTextPixelWidth, Vga::kTextPixelHeight, picture_);
      output.Commit();
    }
  } else {
    picture_.resize(size_t{Vga::kIndexedWidth} * Vga::kIndexedHeight);
    vga.RenderIndexed(picture_);
    facts.pictureCrc = Crc32(picture_);
    if (png) {
      OutputFile output(FramePngPath(pngDir_, frame));
      WriteIndexedPng(output.WritePath(), Vga::kIndexedWidth, Vga::kIndexedHeight, picture_, WidenDac(vga.Dac()));
      output.Commit();
    }
  }
  tsv_ << FrameLine(facts);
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

}  // namespace virdanix::host
