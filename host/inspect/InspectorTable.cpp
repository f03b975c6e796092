#include "host/inspect/InspectorTable.h"

#include <cstdio>

namespace virdanix::host::inspect {
namespace {

std::string VoiceField(const VoiceFacts& voice) {
  char cents[8] = "";
  if (voice.note >= 0) std::snprintf(cents, sizeof cents, " %+d", voice.cents);
  char field[64];
  std::snprintf(field, sizeof field, "%s%s|%04X|%03X|%X|%c%c%c", NoteText(voice.note).c_str(), cents,
                unsigned{voice.frequency}, unsigned{voice.volume}, unsigned{voice.pan}, voice.moving ? 'M' : '-',
                voice.looping ? 'L' : '-', voice.ramping ? 'R' : '-');
  return field;
}

}  // namespace

std::string TableHeader() {
  std::string header =
      "frame\tphase\tpage\tT\tmode\tstart\tshown\tdrawn\tflips\ttimer_hz\treplay_irq\tbios_irq\tvoices\tmix_hz\t"
      "order\tpattern\trow\tspeed\ttempo";
  for (unsigned n = 0; n < kTableVoices; ++n) header += "\tv" + std::to_string(n);
  return header + "\n";
}

std::string TableLine(const Snapshot& s) {
  char line[256];
  std::snprintf(line, sizeof line, "%llu\t%.*s\t%u\t%llu\t%s\t%04X\t%u\t%u\t%u\t%.3f\t%u\t%u\t%u\t%u",
                static_cast<unsigned long long>(s.frame), static_cast<int>(PhaseName(s.phase).size()),
                PhaseName(s.phase).data(), unsigned{s.fade.textPage}, static_cast<unsigned long long>(s.timer.irq0Count),
                s.vga.textMode ? "text" : "planar", unsigned{s.vga.startAddress}, unsigned{s.vga.shownPage},
                unsigned{s.vga.drawnPage}, s.vga.flips, s.timer.pitHz, s.timer.replayPerSecond, s.timer.biosPerSecond,
                s.activeVoices, s.mixRate);
  std::string text = line;
  const ReplayFacts& replay = s.replay;
  if (replay.rowPlayed) {
    std::snprintf(line, sizeof line, "\t%u\t%u\t%u\t%u\t%u", unsigned{replay.order}, unsigned{replay.pattern},
                  unsigned{replay.row}, unsigned{replay.speed}, unsigned{replay.tempo});
  } else {
    std::snprintf(line, sizeof line, "\t-\t-\t-\t%u\t%u", unsigned{replay.speed}, unsigned{replay.tempo});
  }
  text += line;
  for (unsigned n = 0; n < kTableVoices; ++n) text += "\t" + VoiceField(s.voices[n]);
  return text + "\n";
}

}  // namespace virdanix::host::inspect
