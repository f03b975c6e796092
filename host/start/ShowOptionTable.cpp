/*
 * Builds the table of every option the show takes, in three groups: runs in virtual time, the
 * window, and any run, joined after help and version. Each row pairs its names with a short line
 * for --help and a longer one for the manual, a binding that stores the value into ShowOptions, an
 * optional check, and the options it needs, needs one of or excludes. The binding helpers here
 * turn a failed parse, or an exception thrown by a reader, into one message returned to the
 * parser.
 */
#include "host/start/ShowOptionTable.h"

#include <charconv>
#include <stdexcept>

#include "host/keys/Keys.h"
#include "host/process/CliFailure.h"
#include "host/process/EchoedText.h"

namespace virdanix::host::start {
namespace {

using options::Row;
using run::ShowOptions;
using Rows = options::Table<ShowOptions>;

// Each side is bound on its own; 64x48 is the least for the window and the video alike.
constexpr scaling::Size kSmallestSize{64, 48};
constexpr scaling::Size kLargestWindow{16384, 16384};
// Beyond this the encoder's frames in flight take gigabytes of memory.
constexpr scaling::Size kLargestVideo{2880, 2160};

// Accepts only digits, a lower-case x, then digits, with nothing before or after. "640x480"
// parses; "640X480", " 640x480", "640x" and "640x480px" do not, and a number too large for its
// field fails as out of range.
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

// Reads the size of `option` into `field`, or says what is wrong with it.
options::Bind<ShowOptions> SizeInto(std::optional<scaling::Size> ShowOptions::*field, const std::string& option,
                                    scaling::Size largest, bool video) {
  return options::Read<ShowOptions>(
      [=](const std::string& text, ShowOptions& showOptions) -> std::optional<std::string> {
        const std::optional<scaling::Size> size = ParseSize(text);
        // The field is set before the checks, so it holds the parsed size, or nothing when the
        // text did not parse, whatever message is returned.
        showOptions.*field = size;
        // Every message starts with the option and its text, escaped and with long words cut, as
        // in: --window '10x10': the size is from 64x48 to 16384x16384.
        const std::string said = option + " '" + process::EscapedText(process::CutLongWords(text)) + "': ";
        if (!size) return said + "expected WIDTHxHEIGHT, such as " + (video ? "1280x960" : "640x480");
        // The range comes first, which also keeps the products in the 4:3 test small.
        if (size->width < kSmallestSize.width || size->height < kSmallestSize.height || size->width > largest.width ||
            size->height > largest.height) {
          return said + "the size is from " + SizeText(kSmallestSize) + " to " + SizeText(largest);
        }
        // 4:3 is tested by cross-multiplying, so no division rounds. 1280x960 gives 3840 = 3840,
        // and 1280 is a multiple of 8. 1004x753 is 4:3 (3012 = 3012), but 1004 leaves 4 over 8, so
        // it is refused.
        if (video && (size->width * 3 != size->height * 4 || size->width % 8 != 0)) {
          return said + "expected 4:3 with the width a multiple of 8, such as 1280x960 or 640x480";
        }
        return std::nullopt;
      });
}

// A value read by `read`, which throws what is wrong with it.
template <class Read>
options::Bind<ShowOptions> ReadOrSay(Read read) {
  // Only std::runtime_error becomes a message, its text escaped; any other exception passes on
  // uncaught here.
  return options::Read<ShowOptions>(
      [read](const std::string& text, ShowOptions& showOptions) -> std::optional<std::string> {
        try {
          read(text, showOptions);
        } catch (const std::runtime_error& e) {
          return process::EscapedText(e.what());
        }
        return std::nullopt;
      });
}

// The two options that make a run in virtual time; rows below need one of them or exclude both.
const std::vector<std::string> kVirtualTime = {"--record", "--video"};

// A run in virtual time: recorded into a folder, or made into a video, or both.
Rows VirtualTimeRows() {
  // --keys and --png-frames store what ReadKeyScript and FrameList::Parse return, and those refuse
  // a value by throwing. --until takes 1 to keys::kLastFrame, leaving frame 0 out, and the empty
  // description replaces the text CLI11 would give the range. --png-frames needs --record itself,
  // while --keys and --until accept either kind of run. --video-size goes through SizeInto with
  // the video's limit and its 4:3 rule.
  return {
      {.names = "--record",
       .value = "DIR",
       .help = "Record a run in virtual time into DIR, with no window or sound device",
       .manual = "Record a run in virtual time into _DIR_, with no window or sound device (see *RECORDED RUNS*).",
       .completion = options::Folders(),
       .bind = options::Into(&ShowOptions::recordDir),
       .check = process::kNamesAFile},
      {.names = "--keys",
       .value = "SCRIPT",
       .help = "Key script of the recorded run or video (names below)",
       .manual = "The key script of a recorded run or a video (see *KEY SCRIPTS*). Without one, the run waits at "
                 "the question about the sound card until it stops 10 seconds later.",
       .bind = ReadOrSay([](const std::string& text, ShowOptions& o) { o.keys = keys::ReadKeyScript(text); }),
       .needsOneOf = kVirtualTime},
      {.names = "--png-frames",
       .value = "LIST",
       .help = "Frames to write as PNG: 'all' or numbers and ranges, as 1,100-120",
       .manual = "With *--record*, the frames to write as PNG files: *all*, or numbers and ranges such as "
                 "*1,100-120*.",
       .bind = ReadOrSay([](const std::string& text, ShowOptions& o) { o.pngFrames = run::FrameList::Parse(text); }),
       .needs = {"--record"}},
      {.names = "--until",
       .value = "N",
       .help = "Stop a recorded run that has not ended by frame N (exit code 3)",
       .manual = "Stop a recorded run or a video that has not ended by frame _N_, at most 6055430 (24 hours), "
                 "instead of 10 seconds after the key script's end (exit status 3).",
       .bind = options::Into(&ShowOptions::until),
       .check = CLI::Range(uint32_t{1}, keys::kLastFrame).description(""),
       .needsOneOf = kVirtualTime},
      {.names = "--video",
       .value = "FILE",
       .help = "Make a video of a run in virtual time: FILE.mp4, .mkv or .webm",
       .manual = "Make a video of a run in virtual time. The extension of _FILE_ chooses the format: *.mp4*, "
                 "*.mkv* or *.webm* (see *VIDEOS*).",
       .completion = options::Files("@(mp4|mkv|webm)"),
       .bind = options::Into(&ShowOptions::video),
       .check = process::kNamesAFile},
      {.names = "--video-size",
       .value = "WxH",
       .help = "Size of the video's picture, 4:3, from 64x48 to 2880x2160 (default: 1280x960)",
       .manual = "The size of the video's picture, 4:3 with a width that is a multiple of 8, from *64x48* to "
                 "*2880x2160* (default *1280x960*).",
       .completion = options::Words("640x480 960x720 1280x960 1600x1200"),
       .bind = SizeInto(&ShowOptions::videoSize, "--video-size", kLargestVideo, true),
       .needs = {"--video"}},
      {.names = "--video-lossless",
       .help = "A .mkv video in FFV1 and FLAC, without loss",
       .manual = "A *.mkv* video in FFV1 and FLAC, without loss.",
       .bind = options::Flag(&ShowOptions::videoLossless),
       .needs = {"--video"}},
  };
}

// The show in a window.
Rows WindowRows() {
  // --window is checked against the window's far larger limit with no 4:3 rule. Like --refresh and
  // --shots, it is refused alongside either kind of run in virtual time. --vsync stores true only
  // for the text "on", and its check allows only on and off.
  return {
      {.names = "--window",
       .value = "WxH",
       .help = "Open the window at this size, e.g. 640x480, from 64x48 (default: as large as fits)",
       .manual = "Open the window at this size, for example *640x480* (default: as large as fits on the desktop).",
       .completion = options::Words("640x480 960x720 1280x960 1600x1200"),
       .bind = SizeInto(&ShowOptions::window, "--window", kLargestWindow, false),
       .excludes = kVirtualTime},
      {.names = "--plain",
       .help = "Write the end screen as plain text, without colours",
       .manual = "Write the end screen as plain UTF-8 text, without colours.",
       .bind = options::Flag(&ShowOptions::plain)},
      {.names = "--vsync",
       .help = "Show frames at the display's vertical blank (on, the default) or at once (off)",
       .manual = "Show frames at the display's vertical blank (*on*, the default) or as soon as each is complete "
                 "(*off*).",
       .completion = options::Words("on off"),
       .bind = options::Take<std::string, ShowOptions>(
           [](const std::string& value, ShowOptions& o) { o.vsync = value == "on"; }),
       .check = CLI::IsMember({"on", "off"})},
      {.names = "--refresh",
       .value = "HZ",
       .help = "In fullscreen, ask for a display mode of this refresh rate, e.g. 70",
       .manual = "In fullscreen, ask for a display mode of this refresh rate, from 20 to 500, for example *70*, "
                 "the emulated card's own rate.",
       .bind = options::Into(&ShowOptions::refresh),
       .check = CLI::Range(20, 500),
       .excludes = kVirtualTime},
      {.names = "-v,--verbose",
       .help = "Say on stderr how the window shows the frames",
       .manual = "Say on standard error how the window shows the frames.",
       .bind = options::Flag(&ShowOptions::verbose)},
      {.names = "--shots",
       .value = "DIR",
       .help = "Folder for the window's screenshots (default: the current one)",
       .manual = "The folder for the window's screenshots (default: the current folder).",
       .completion = options::Folders(),
       .bind = options::Into(&ShowOptions::shotsDir),
       .check = process::kNamesAFile,
       .excludes = kVirtualTime},
  };
}

// Every kind of run.
Rows EveryRunRows() {
  // These rows neither need nor exclude another option, so they serve the window, recorded runs
  // and videos alike. The --inspector help states the panel's sizes: a quarter of the picture's
  // width, but at least 264. So 1280 wide gives 1280 + 320 = 1600, and 640 wide gives 640 + 264 =
  // 904, since 640 / 4 = 160 is below that floor.
  return {
      {.names = "--card-trace",
       .value = "FILE",
       .help = "Write every sound-card port access to FILE",
       .manual = "Write every access to the sound card's ports to _FILE_.",
       .completion = options::Files(),
       .bind = options::Into(&ShowOptions::cardTrace),
       .check = process::kNamesAFile},
      {.names = "--inspector",
       .help = "The inspector: open in the window (Tab); beside the picture in a --video (a quarter of its width "
               "added: 1600x960 for 1280x960); DIR/inspector.tsv with --record",
       .manual = "Open the window with the inspector beside the picture (see *Tab* under *KEYS*). With *--video*, "
                 "the whole panel stands beside the picture in every frame, its width added to the picture's: a "
                 "quarter of the picture's width (1600x960 for 1280x960), the panel made smaller and smoothed to "
                 "fit, but at least 264 pixels wide (its text 9 pixels high) and at most what the frame's height "
                 "holds: as high as the frame below 816 rows (904x480 for 640x480), 448 pixels from 816 rows, 896 "
                 "from 1632. With *--record*, also write "
                 "_DIR_/*inspector.tsv*: a line for every frame with what the emulated machine is doing (see "
                 "*RECORDED RUNS*).",
       .bind = options::Flag(&ShowOptions::inspector)},
      {.names = "--data",
       .value = "DIR",
       .help = "Folder that holds virdanix.001 to .003, the program's current directory (default: here when "
               "they are here, else where the build or the install put them)",
       .manual = "The folder that holds *virdanix.001* to *virdanix.003*, which is also the program's current "
                 "directory on the emulated PC. Without it, the current folder is used when it holds all three "
                 "files, else the folder the package installed them in (see *FILES*).",
       .completion = options::Folders(),
       .bind = options::Into(&ShowOptions::dataDir),
       .check = process::kNamesAFile},
      {.names = "-f,--force",
       .help = "Replace an existing video, card trace or recorded run in DIR",
       .manual = "Replace an existing video or card trace, or an earlier run recorded in _DIR_. Without it, the "
                 "run says what exists and ends with exit status 2 before writing anything.",
       .bind = options::Flag(&ShowOptions::force)},
  };
}

}  // namespace

// Help and version come first, then the groups in the order they are joined here; the version line
// is the program's name followed by VIRDANIX_VERSION. The table is built anew on each call.
options::Table<ShowOptions> ShowOptionTable() {
  return options::Joined<ShowOptions>(
      {options::HelpAndVersion<ShowOptions>("Print the options, the key names and the exit codes, and exit.",
                                            std::string("virdanix ") + VIRDANIX_VERSION),
       VirtualTimeRows(), WindowRows(), EveryRunRows()});
}

}  // namespace virdanix::host::start
