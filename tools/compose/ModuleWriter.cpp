#include "tools/compose/ModuleWriter.h"

#include <algorithm>

namespace virdanix::tools::compose {

namespace {

void PutText(std::vector<uint8_t>& out, const std::string& text, size_t width) {
  for (size_t i = 0; i < width; ++i) {
    out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
  }
}

// Words in the file are big-endian.
void PutWord(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value & 0xFF));
}

}  // namespace

std::vector<uint8_t> WriteModule(const Song& song, const std::vector<ModuleInstrument>& instruments) {
  std::vector<const ModuleInstrument*> slots(31, nullptr);
  for (const ModuleInstrument& instrument : instruments) {
    slots.at(static_cast<size_t>(instrument.number - 1)) = &instrument;
  }
  std::vector<uint8_t> out;
  PutText(out, song.title, 20);
  for (const ModuleInstrument* instrument : slots) {
    if (instrument == nullptr) {
      PutText(out, "", 22);
      PutWord(out, 0);
      out.push_back(0);
      out.push_back(0);
      PutWord(out, 0);
      PutWord(out, 1);
      continue;
    }
    const SampleData& sample = instrument->sample;
    PutText(out, instrument->name, 22);
    PutWord(out, static_cast<uint32_t>(sample.bytes.size() / 2));
    out.push_back(static_cast<uint8_t>(instrument->finetune & 0x0F));
    out.push_back(static_cast<uint8_t>(instrument->volume));
    // A loop of one word is the format's way of saying "no loop".
    PutWord(out, sample.loopStart / 2);
    PutWord(out, sample.loopLength == 0 ? 1 : sample.loopLength / 2);
  }
  out.push_back(static_cast<uint8_t>(song.order.size()));
  out.push_back(0);  // restart position: the song's own jump closes the loop
  for (size_t i = 0; i < 128; ++i) {
    out.push_back(i < song.order.size() ? song.order[i] : 0);
  }
  PutText(out, song.channels == 4 ? "M.K." : "8CHN", 4);
  for (const auto& pattern : song.patterns) {
    for (const Cell& cell : pattern) {
      out.push_back(static_cast<uint8_t>((cell.instrument & 0xF0) | (cell.period >> 8)));
      out.push_back(static_cast<uint8_t>(cell.period & 0xFF));
      out.push_back(static_cast<uint8_t>(((cell.instrument & 0x0F) << 4) | cell.command));
      out.push_back(cell.parameter);
    }
  }
  for (const ModuleInstrument* instrument : slots) {
    if (instrument != nullptr) {
      for (const int8_t byte : instrument->sample.bytes) {
        out.push_back(static_cast<uint8_t>(byte));
      }
    }
  }
  return out;
}

}  // namespace virdanix::tools::compose
