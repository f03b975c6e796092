#include "shell/EndScreen.h"

#include <algorithm>

#include "effects/DataFile.h"

namespace virdanix::shell {
namespace {

constexpr uint16_t kTextSegment = 0xB800;

}  // namespace

void LoadEndScreen(machine::Pc& pc, effects::FileBufferBytes& FileBuffer) {
  effects::DataFile file(pc, "virdanix.002", "the end screen file");
  const uint16_t delivered = file.Read(FileBuffer);
  file.Close();
  file.ReportIfShort(effects::kFileBufferSize);
  // The picture loader's last line is still in the buffer; cells the file did not fill are shown
  // blank, not as leftovers of the picture.
  std::fill(FileBuffer.begin() + delivered, FileBuffer.end(), uint8_t{0});
}

void ShowEndScreen(machine::Pc& pc, const effects::FileBufferBytes& FileBuffer) {
  pc.BiosSetMode(0x03);
  for (uint16_t word = 0; word < effects::kFileBufferSize / 2; ++word) {
    const auto cell = static_cast<uint16_t>(FileBuffer[2 * word] | FileBuffer[2 * word + 1] << 8);
    pc.Write16({kTextSegment, static_cast<uint16_t>(word * 2)}, cell);
  }
  pc.BiosSetCursorPosition(0x00, 0x12, 0x00);
}

}  // namespace virdanix::shell
