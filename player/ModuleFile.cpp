/*
 * Reads the head of a module file and decides whether it can be played, filling a ModuleHeader on
 * the way. CheckModuleFile opens the path, refuses anything but a regular file, and reads up to
 * 1084 bytes. It passes them with the file's size to WhyNotPlayable, which returns an empty string
 * when the file is playable and a reason otherwise. A reason becomes a runtime_error naming the
 * file.
 */
#include "player/ModuleFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "music/ModuleSignatures.h"
#include "platform/Files.h"
#include "player/ModuleFormats.h"
#include "platform/Utf8Names.h"

namespace virdanix::player {

namespace {

// 20 title bytes and 31 records of 30 bytes end at 950; the length and a second byte follow, then
// 128 order entries up to 1080, then a 4-byte signature. With 15 records the same layout ends at
// 600.
constexpr size_t kLongHeaderBytes = 1084;
constexpr size_t kShortHeaderBytes = 600;
constexpr size_t kSignatureOffset = 1080;
constexpr size_t kTitleBytes = 20;
constexpr size_t kNameBytes = 22;
constexpr size_t kRecordsOffset = 20;
constexpr size_t kRecordBytes = 30;
constexpr unsigned kOrderEntries = 128;

struct Signature {
  const char* text;
  unsigned channels;
};
// The signatures the intro's replay knows; any other file is read as 15 instruments.
constexpr std::array<Signature, 5> kSignatures = {{{"M.K.", 4}, {"FLT4", 4}, {"6CHN", 6}, {"8CHN", 8}, {"OCTA", 8}}};

// Both bytes are promoted to int before the shift, so the high byte is not lost.
uint16_t BigEndianWord(const uint8_t* at) { return static_cast<uint16_t>((at[0] << 8) | at[1]); }

// An old 15-instrument file has no signature, so its header has to look like one: volumes of at most
// 64, finetunes of one nibble, a song of 1 to 128 positions and pattern numbers below 128.
bool PlausibleShortHeader(const uint8_t* head) {
  for (unsigned i = 0; i < 15; ++i) {
    const uint8_t* record = head + kRecordsOffset + kRecordBytes * i;
    // Byte 24 of a record is its finetune and byte 25 its volume.
    if (record[24] > 15 || record[25] > 64) return false;
  }
  const uint8_t* song = head + kRecordsOffset + kRecordBytes * 15;
  // song[0] is the number of positions; the order entries begin at song + 2, past the byte after
  // it.
  if (song[0] == 0 || song[0] > kOrderEntries) return false;
  return std::all_of(song + 2, song + 2 + kOrderEntries, [](uint8_t p) { return p < kOrderEntries; });
}

// The 15-instrument layout adds up: its patterns and samples make the file's size (a cut-off last
// sample, or a few bytes after it, allowed for).
bool ShortLayoutFits(const uint8_t* head, uint64_t fileSize) {
  const uint8_t* song = head + kRecordsOffset + kRecordBytes * 15;
  // The pattern count comes from the highest number in all 128 entries, not only those within the
  // song's length.
  const uint64_t patterns = 1u + *std::max_element(song + 2, song + 2 + kOrderEntries);
  uint64_t samples = 0;
  uint64_t last = 0;
  for (unsigned i = 0; i < 15; ++i) {
    // Lengths are stored in words; last keeps the final record's length even when it is too short
    // to count.
    last = 2ull * BigEndianWord(head + kRecordsOffset + kRecordBytes * i + 22);
    if (last > 2) samples += last;
  }
  // Each pattern is 64 rows of 4 channels of 4 bytes, 1024 bytes. Example: a highest pattern of 3
  // and 10000 sample bytes expect 600 + 4096 + 10000 = 14696.
  const uint64_t expected = kShortHeaderBytes + patterns * 64 * 4 * 4 + samples;
  constexpr uint64_t kSlack = 1024;
  // The file may lack up to the whole last sample, or run up to 1024 bytes past the expected size.
  return fileSize + last >= expected && fileSize <= expected + kSlack;
}

// Text as the module keeps it: up to its first zero byte, what is not printable shown as '?'.
std::string Text(const uint8_t* bytes, size_t size) {
  std::string text;
  for (size_t i = 0; i < size && bytes[i] != 0; ++i) {
    text += bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '?';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

std::string WhyNotPlayable(const uint8_t* head, size_t headSize, uint64_t fileSize, ModuleHeader& header,
                           music::ReplayRules rules) {
  unsigned channels = 0;
  // A signature is only looked for when the whole 1084-byte head was read.
  if (headSize >= kLongHeaderBytes) {
    if (rules == music::ReplayRules::kTracker) {
      channels = music::TrackerSignatureOf(head + kSignatureOffset).channelCount;
    } else {
      for (const Signature& s : kSignatures) {
        if (std::memcmp(head + kSignatureOffset, s.text, 4) == 0) channels = s.channels;
      }
    }
  }
  size_t headerBytes = kLongHeaderBytes;
  if (channels != 0) {
    header.format = Text(head + kSignatureOffset, 4);
    header.channels = channels;
    header.instruments = 31;
  } else {
    const bool shortLayout =
        headSize >= kShortHeaderBytes && PlausibleShortHeader(head) && ShortLayoutFits(head, fileSize);
    // The result of ShortLayoutFits is used only here, to inform OtherFormatOf; a non-empty answer
    // from it is the reason returned.
    const std::string other = OtherFormatOf(head, headSize, rules, shortLayout);
    if (!other.empty()) return other;
    if (headSize < kShortHeaderBytes) return "not a module (too short for a module header)";
    if (!PlausibleShortHeader(head)) return "not a module (no known signature, and not a 15-instrument header)";
    header.format = "no signature";
    header.channels = 4;
    header.instruments = 15;
    headerBytes = kShortHeaderBytes;
  }
  header.title = Text(head, kTitleBytes);
  header.sampleNames.clear();
  header.instrumentFacts.clear();
  for (unsigned i = 0; i < header.instruments; ++i) {
    const uint8_t* record = head + kRecordsOffset + kRecordBytes * i;
    header.sampleNames.push_back(Text(record, kNameBytes));
    // Sizes in words; the finetune a signed nibble.
    const int finetune = record[24] & 0x0F;
    // The words at record offsets 22, 26 and 28 are doubled into bytes, followed by the finetune
    // and the volume byte.
    header.instrumentFacts.push_back({2u * BigEndianWord(record + 22), 2u * BigEndianWord(record + 26),
                                      2u * BigEndianWord(record + 28), finetune < 8 ? finetune : finetune - 16,
                                      record[25]});
  }
  // The song bytes sit at offset 470 for 15 instruments and 950 for 31.
  const uint8_t* song = head + kRecordsOffset + kRecordBytes * header.instruments;
  header.songLength = std::min<unsigned>(song[0], kOrderEntries);
  header.instrumentsWithData = 0;
  for (unsigned i = 0; i < header.instruments; ++i) {
    // This counts records whose word at offset 22 is above 2.
    if (BigEndianWord(head + kRecordsOffset + kRecordBytes * i + 22) > 2) ++header.instrumentsWithData;
  }
  if (header.songLength == 0) return "no order positions to play";
  const uint64_t patternBytes = 64ull * 4 * header.channels;
  // Example: with 4 channels a pattern is 1024 bytes, so pattern 0 is stored when a 31-instrument
  // file holds at least 1084 + 1024 = 2108 bytes.
  const bool anyStored = std::any_of(song + 2, song + 2 + header.songLength, [&](uint8_t p) {
    return headerBytes + (p + 1ull) * patternBytes <= fileSize;
  });
  if (!anyStored) return "no order position points at pattern data in the file";
  return {};
}

ModuleFile CheckModuleFile(const std::filesystem::path& path, music::ReplayRules rules) {
  const std::string name = platform::Utf8Text(path);
  // Without O_NONBLOCK a FIFO with no writer would hold the open for ever.
  const int descriptor = platform::OpenToRead(path);
  if (descriptor < 0) throw std::runtime_error("cannot read " + name + ": " + std::strerror(errno));
  struct stat status {};
  // fstat works on the open descriptor, so the type tested is that of the file actually opened;
  // each error path closes it first.
  if (::fstat(descriptor, &status) != 0) {
    const int error = errno;
    ::close(descriptor);
    throw std::runtime_error("cannot read " + name + ": " + std::strerror(error));
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(descriptor);
    throw std::runtime_error("cannot play " + name + ": " +
                             (S_ISDIR(status.st_mode) ? "it is a folder" : "it is not a regular file"));
  }
  std::array<uint8_t, kLongHeaderBytes> head{};
  size_t got = 0;
  // Reads until 1084 bytes or end of file, retrying after a signal. A shorter file leaves got
  // below 1084, which WhyNotPlayable checks before using any offset.
  while (got < head.size()) {
    const ssize_t n = platform::ReadSome(descriptor, head.data() + got, head.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(descriptor);
      throw std::runtime_error("cannot read " + name + ": " + std::strerror(error));
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(descriptor);
  ModuleFile file;
  // The size from fstat lets WhyNotPlayable check that patterns lie inside the file beyond the
  // bytes read.
  const std::string why = WhyNotPlayable(head.data(), got, static_cast<uint64_t>(status.st_size), file.header, rules);
  if (!why.empty()) throw std::runtime_error(name + ": " + why);
  return file;
}

}  // namespace virdanix::player
