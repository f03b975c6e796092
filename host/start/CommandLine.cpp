#include "host/start/CommandLine.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <ostream>

#include "host/process/CliFailure.h"
#include "host/process/ExitCodes.h"
#include "host/process/EchoedText.h"
#include "host/keys/Keys.h"

namespace virdanix::host::start {
namespace {

constexpr const char* kVersion = VIRDANIX_VERSION;

constexpr scaling::Size kSmallestSize{64, 48};
constexpr scaling::Size kLargestWindow{16384, 16384};
// Beyond this the encoder's frames in flight take gigabytes of memory.
constexpr scaling::Size kLargestVideo{2880, 2160};

std::optional<scaling::Size> ParseSize(const std::string& text) {
  scaling::Size size;
  const char* const end = text.data() + text.size();
  const auto [afterWidth, widthError] = std::from_chars(text.data(), end, size.width);
  if (widthError != std::errc{} || afterWidth == end || *afterWidth != 'x') return std::nullopt;
  const auto [afterHeight, heightError] = std::from_chars(afterWidth + 1, end, size.height);
  if (heightError != std::errc{} || afterHeight != end) return std::nullopt;
  return size;
}

std::string SizeText(scaling::Size size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

// What is wrong with `text` as a size of `option`, nothing when it is one.
std::optional<std::string> SizeProblem(const std::string& option, const std::string& text,
                                       const std::optional<scaling::Size>& size, scaling::Size largest, bool video) {
  const std::string said = "virdanix: " + option + " '" + process::EscapedText(process::CutLongWords(text)) + "': ";
  if (!size) return said + "expected WIDTHxHEIGHT, such as " + (video ? "1280x960" : "640x480");
  if (size->width < kSmallestSize.width || size->height < kSmallestSize.height || size->width > largest.width ||
      size->height > largest.height) {
    return said + "the size is from " + SizeText(kSmallestSize) + " to " + SizeText(largest);
  }
  if (video && (size->width * 3 != size->height * 4 || size->width % 8 != 0)) {
    return said + "expected 4:3 with the width a multiple of 8, such as 1280x960 or 640x480";
  }
  return std::nullopt;
}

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
  return help + "\n";
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "virdanix: a small PC intro on an emulated PC.\n"
      "Without --record it opens a window and plays the show with sound; Escape ends it.",
      "virdanix"};
  app.failure_message(process::CliFailureLine);
  app.allow_windows_style_options(false);  // on Windows too, /x is a path, never an option
  app.set_version_flag("--version", std::string("virdanix ") + kVersion);
  app.footer(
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
      "the timer); F12 with it open saves it too, as a second file, virdanix-NNNN-inspector.png.");

  std::string record, keys, pngFrames, cardTrace, data, window, video, videoSize, shots;
  uint32_t until = 0;
  bool lossless = false;
  CLI::Option* recordOption =
      app.add_option("--record", record, "Record a run in virtual time into DIR, with no window or sound device")
          ->type_name("DIR")
          ->check(process::kNamesAFile);
  CLI::Option* keysOption =
      app.add_option("--keys", keys, "Key script of the recorded run or video (names below)")->type_name("SCRIPT");
  CLI::Option* pngOption =
      app.add_option("--png-frames", pngFrames, "Frames to write as PNG: 'all' or numbers and ranges, as 1,100-120")
          ->type_name("LIST");
  CLI::Option* untilOption =
      app.add_option("--until", until, "Stop a recorded run that has not ended by frame N (exit code 3)")
          ->type_name("N")
          ->check(CLI::Range(uint32_t{1}, keys::kLastFrame).description(""));
  CLI::Option* cardTraceOption =
      app.add_option("--card-trace", cardTrace, "Write every sound-card port access to FILE")
          ->type_name("FILE")
          ->check(process::kNamesAFile);
  CLI::Option* dataOption = app.add_option("--data", data,
                                           "Folder that holds virdanix.001 to .003, the program's current "
                                           "directory (default: here when they are here, else where the "
                                           "build or the install put them)")
                                ->type_name("DIR")
                                ->check(process::kNamesAFile);
  CLI::Option* windowOption =
      app.add_option("--window", window, "Open the window at this size, e.g. 640x480, from 64x48 (default: as large as fits)")
          ->type_name("WxH");
  bool plain = false;
  app.add_flag("--plain", plain, "Write the end screen as plain text, without colours");
  std::string vsync = "on";
  app.add_option("--vsync", vsync, "Show frames at the display's vertical blank (on, the default) or at once (off)")
      ->check(CLI::IsMember({"on", "off"}));
  int refresh = 0;
  CLI::Option* refreshOption =
      app.add_option("--refresh", refresh, "In fullscreen, ask for a display mode of this refresh rate, e.g. 70")
          ->type_name("HZ")
          ->check(CLI::Range(20, 500));
  bool verbose = false;
  app.add_flag("-v,--verbose", verbose, "Say on stderr how the window shows the frames");
  CLI::Option* videoOption =
      app.add_option("--video", video, "Make a video of a run in virtual time: FILE.mp4, .mkv or .webm")
          ->type_name("FILE")
          ->check(process::kNamesAFile);
  CLI::Option* videoSizeOption =
      app.add_option("--video-size", videoSize, "Size of the video's picture, 4:3, from 64x48 to 2880x2160 (default: 1280x960)")
          ->type_name("WxH");
  CLI::Option* losslessOption =
      app.add_flag("--video-lossless", lossless, "A .mkv video in FFV1 and FLAC, without loss");
  CLI::Option* shotsOption =
      app.add_option("--shots", shots, "Folder for the window's screenshots (default: the current one)")
          ->type_name("DIR")
          ->check(process::kNamesAFile);
  bool inspector = false;
  app.add_flag("--inspector", inspector,
               "The inspector: open in the window (Tab); beside the picture in a --video (its width added); DIR/inspector.tsv with --record");
  bool force = false;
  app.add_flag("-f,--force", force, "Replace an existing video, card trace or recorded run in DIR");
  pngOption->needs(recordOption);
  videoSizeOption->needs(videoOption);
  losslessOption->needs(videoOption);
  windowOption->excludes(recordOption)->excludes(videoOption);
  shotsOption->excludes(recordOption)->excludes(videoOption);
  refreshOption->excludes(recordOption)->excludes(videoOption);

  CommandLine result;
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    result.exitCode = app.exit(e, out, err);
    return result;
  } catch (const CLI::ParseError& e) {
    app.exit(e, out, err);
    result.exitCode = process::kExitUsage;
    return result;
  }

  run::ShowOptions& options = result.options;
  options.videoLossless = lossless;
  options.force = force;
  options.inspector = inspector;
  for (CLI::Option* option : {keysOption, untilOption}) {
    if (*option && !*recordOption && !*videoOption) {
      err << "virdanix: " << option->get_name() << " needs --record or --video\n";
      result.exitCode = process::kExitUsage;
      return result;
    }
  }
  try {
    if (*recordOption) options.recordDir = record;
    options.keys = keys::ReadKeyScript(keys);
    if (*pngOption) options.pngFrames = run::FrameList::Parse(pngFrames);
  } catch (const std::runtime_error& e) {
    err << "virdanix: " << process::EscapedText(e.what()) << "\n";
    result.exitCode = process::kExitUsage;
    return result;
  }
  options.plain = plain;
  options.vsync = vsync == "on";
  if (*refreshOption) options.refresh = refresh;
  options.verbose = verbose;
  if (*untilOption) options.until = until;
  if (*cardTraceOption) options.cardTrace = cardTrace;
  if (*dataOption) options.dataDir = data;
  if (*videoOption) options.video = video;
  if (*shotsOption) options.shotsDir = shots;
  std::optional<std::string> problem;
  if (*videoSizeOption) {
    options.videoSize = ParseSize(videoSize);
    problem = SizeProblem("--video-size", videoSize, options.videoSize, kLargestVideo, true);
  }
  if (*windowOption) {  // never with --video-size
    options.window = ParseSize(window);
    problem = SizeProblem("--window", window, options.window, kLargestWindow, false);
  }
  if (problem) {
    err << *problem << "\n";
    result.exitCode = process::kExitUsage;
  }
  return result;
}

}  // namespace virdanix::host::start
