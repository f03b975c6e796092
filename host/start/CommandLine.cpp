/*
 * Describes virdanix to the generic option parser: its name, a short description, and a long
 * --help footer on the window's keys, recorded runs, key scripts, exit codes and videos, with the
 * key names wrapped into it. ParseCommandLine hands that, with the option table, to
 * options::ParseCommandLine and returns its result.
 */
#include "host/start/CommandLine.h"

#include "host/keys/Keys.h"
#include "host/options/ParseCommandLine.h"
#include "host/start/ShowOptionTable.h"

namespace virdanix::host::start {
namespace {

// Wraps the names of keys::NamedKeys into lines of at most 78 columns; each name goes after a
// space, and each line starts with one more, so names stand two columns in. lineLength counts the
// current line from its leading space: a line at 74 takes a three-letter name (74 + 1 + 3 = 78)
// but not a four-letter one, which starts a new line and leaves it at 1 + 1 + 4 = 6.
std::string KeyHelp() {
  std::string help = "Key names for --keys (case does not matter):\n ";
  size_t lineLength = 1;
  for (const keys::NamedKey& named : keys::NamedKeys()) {
    if (lineLength + 1 + named.name.size() > 78) {
      help += "\n ";
      lineLength = 1;
    }
    help += ' ';
    help += named.name;
    lineLength += 1 + named.name.size();
  }
  // This closing newline and the one that opens the exit codes leave a blank line between the two
  // parts.
  return help + "\n";
}

}  // namespace

options::Program ShowProgram() {
  // The footer states its numbers as text, so they must be kept in line with the values the run
  // uses: 701 frames is 10 seconds at 70.086 retraces a second (700.86, rounded up), and 6055430
  // is the whole frames in 24 hours (86400 × 70.086 = 6055430.4).
  return {.name = "virdanix",
          .description =
              "virdanix: a small PC intro on an emulated PC.\n"
              "Without --record it opens a window and plays the show with sound; Escape ends it.",
          .footer =
              "Keys in the window: Y or N answers the question about the sound card, 1 to 6 chooses its port,\n"
              "Escape ends the show (and shows the end screen), F11 or Alt+Enter switches to fullscreen and back.\n"
              "The end screen is written to the terminal in colour, or as plain UTF-8 text when the output is\n"
              "not a terminal, with --plain, or when NO_COLOR is set.\n\n"
              "Recorded runs (--record DIR) need no display or sound device and write DIR/frames.tsv (one line a\n"
              "frame: number, text or planar, start address, CRC-32 of the picture, CRC-32 of the DAC),\n"
              "DIR/console.txt (what the program printed), DIR/audio.wav and DIR/frames/NNNNNN.png.\n"
              "A key script is tokens separated by spaces, run in order from the start (frame 0): a key name\n"
              "presses the key and releases it 5 frames later, and the next token starts after the release;\n"
              "@N waits until frame N (frame k is the k-th vertical retrace); +N waits N frames.\n"
              "The show reads Escape once its picture is up: an Esc counts from 253 frames after the key that\n"
              "answers N or chooses the port.\n"
              "A run whose program has not ended stops at --until N, or else 10 seconds (701 frames) after\n"
              "the key script's end, with exit code 3. No run goes beyond frame 6055430 (24 hours).\n"
              "Example: virdanix --record out --keys \"N @2000 Esc\" --png-frames 1,100-120\n\n" +
              KeyHelp() +
              "\nExit codes: the program's own (0), 1 no window can be opened, 2 bad command line or key script,\n"
              "or an output that exists (see --force), 3 a run stopped before the program ended (see above),\n"
              "4 a run that failed (an output that cannot be written), 128 + the signal's number for a run\n"
              "ended by a signal (130 Ctrl+C, 143 SIGTERM, 129 SIGHUP).\n\n"
              "Videos (--video FILE) are made in virtual time as --record runs are, and can be made with one:\n"
              "one frame per retrace (70.086 a second), sharp 4:3 pictures, the sound at 48000 Hz, 3 seconds of\n"
              "the end screen. The extension chooses: .mp4 (H.264, AAC), .mkv (the same, or with --video-lossless\n"
              "FFV1 and FLAC), .webm (VP9, Opus). Example: virdanix --video show.mp4 --keys \"Y 2 @9000 Esc\"\n"
              "In the window, F12 or PrintScreen saves the screen as virdanix-NNNN.png (see --shots). Tab opens\n"
              "the inspector beside the picture (the machine at work: the card's voices, the replay, the VGA,\n"
              "the timer); F12 with it open saves it too, as a second file, virdanix-NNNN-inspector.png."};
}

CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  // The program's description and the option table are built afresh on each call.
  return options::ParseCommandLine(ShowProgram(), ShowOptionTable(), argc, argv, out, err);
}

}  // namespace virdanix::host::start
