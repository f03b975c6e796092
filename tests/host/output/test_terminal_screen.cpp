/*
 * Checks how an 80×25 text screen of character and attribute byte pairs becomes terminal output.
 * Screen builds such a buffer, all blanks in attribute 07h, and Put writes text at a row and
 * column. The tests check Cp437ToUtf8 for single codes, ChooseTextStyle for the choice between
 * colour and plain, and TerminalText. As the calls use it, TerminalText takes the cells, a cursor
 * row and a cursor column.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "host/output/TerminalScreen.h"

namespace virdanix::host::output {
namespace {

// Put does no wrapping or bounds checks, so callers keep text inside its row.
class Screen {
 public:
  Screen() {
    for (size_t i = 0; i < cells.size(); i += 2) {
      cells[i] = 0x20;
      cells[i + 1] = 0x07;
    }
  }
  void Put(unsigned row, unsigned column, std::string_view text, uint8_t attribute) {
    for (char c : text) {
      // Cell bytes sit at (row×80+column)×2, character first: row 2, column 3 is byte 326.
      cells[(row * 80 + column) * 2] = static_cast<uint8_t>(c);
      cells[(row * 80 + column) * 2 + 1] = attribute;
      ++column;
    }
  }
  // 80 columns × 25 rows × 2 bytes.
  std::array<uint8_t, 4000> cells{};
};

TEST(TerminalScreen, Cp437DrawsEveryCodeAsOneCharacter) {
  const struct {
    uint8_t code;
    const char* utf8;
  } cases[] = {{0x00, " "}, {0x01, "☺"}, {0x41, "A"}, {0x7F, "⌂"}, {0x80, "Ç"},
               {0xB0, "░"}, {0xC9, "╔"}, {0xDB, "█"}, {0xE1, "ß"}, {0xFF, "\u00A0"}};
  // 0x00 shows as a space and 0xFF as a no-break space, so each code is still one visible
  // character.
  for (const auto& c : cases) EXPECT_EQ(Cp437ToUtf8(c.code), c.utf8) << int{c.code};
}

// Low nibble is the foreground, bits 4–6 the background, and bit 7 is dropped. Display order puts
// blue at 1 and red at 4, the reverse of ANSI. So 0x63 is cyan (36) on brown 6, which becomes ANSI
// 43, and 0xC5 keeps background 4, red, as 41.
TEST(TerminalScreen, AttributesBecomeAnsiColoursInTheirOrder) {
  const struct {
    uint8_t attribute;
    const char* sgr;
  } cases[] = {
      {0x07, "\x1b[37;40m"},  // light grey on black
      {0x1F, "\x1b[97;44m"},  // white on blue: display blue is colour 1, ANSI blue is 4
      {0x4E, "\x1b[93;41m"},  // yellow on red
      {0x63, "\x1b[36;43m"},  // cyan on brown
      {0x08, "\x1b[90;40m"},  // dark grey
      {0xC5, "\x1b[35;41m"},  // blink bit: left out, the background stays red
  };
  for (const auto& c : cases) {
    Screen screen;
    screen.Put(0, 0, "X", c.attribute);
    // Cursor row 1 shows only row 0. Each line ends with a reset and a newline.
    EXPECT_EQ(TerminalText(screen.cells, 1, 0, TextStyle::kColour), std::string(c.sgr) + "X\x1b[0m\n") << int{c.attribute};
  }
}

// The grey blanks that trail row 0 are dropped, but its blank on blue is kept. Row 1 is only a
// reset, and row 2 sends one escape for its three default spaces. Row 3 holds the cursor at column
// 0, so it shows nothing.
TEST(TerminalScreen, RowsAboveTheCursorAreShownUpToTheirLastVisibleCell) {
  Screen screen;
  screen.Put(0, 0, "Hi", 0x0A);
  screen.Put(0, 2, " ", 0x10);  // a blank on blue shows
  screen.Put(2, 3, "\xDB", 0x04);
  screen.Put(3, 0, "below", 0x07);  // the cursor row, right of the cursor
  const std::string expected =
      "\x1b[92;40mHi\x1b[30;44m \x1b[0m\n"
      "\x1b[0m\n"
      "\x1b[37;40m   \x1b[31;40m█\x1b[0m\n";
  EXPECT_EQ(TerminalText(screen.cells, 3, 0, TextStyle::kColour), expected);
}

TEST(TerminalScreen, TheCursorRowIsShownLeftOfTheCursorWhenItHoldsText) {
  Screen screen;
  screen.Put(0, 0, "Do you have it [Y/N]: ", 0x07);
  // The prompt is 22 characters; its trailing blank on black is dropped, and a cursor at column 2
  // cuts the text to "Do".
  EXPECT_EQ(TerminalText(screen.cells, 0, 22, TextStyle::kColour), "\x1b[37;40mDo you have it [Y/N]:\x1b[0m\n");
  EXPECT_EQ(TerminalText(screen.cells, 0, 2, TextStyle::kColour), "\x1b[37;40mDo\x1b[0m\n");
  // An empty cursor row with nothing above it gives an empty string.
  EXPECT_EQ(TerminalText(Screen().cells, 0, 40, TextStyle::kColour), "");
  // A cursor beyond the screen shows all 25 rows.
  EXPECT_EQ(TerminalText(Screen().cells, 200, 0, TextStyle::kColour), [] {
    std::string all;
    for (int i = 0; i < 25; ++i) all += "\x1b[0m\n";
    return all;
  }());
}

TEST(TerminalScreen, PlainTextIsTheCharactersAlone) {
  Screen screen;
  screen.Put(0, 0, "\xC9\xCD\xBB", 0x1F);
  screen.Put(1, 0, "Hi", 0x4E);
  // Plain style sends no escapes, only the CP437 characters converted.
  EXPECT_EQ(TerminalText(screen.cells, 2, 0, TextStyle::kPlain), "╔═╗\nHi\n");
}

// A non-empty NO_COLOR turns colour off but an empty one does not, and output that is not a
// terminal or a request for plain text also gives plain.
TEST(TerminalScreen, ColoursOnlyForATerminalThatWantsThem) {
  const struct {
    bool plainAsked, toTerminal;
    const char* noColor;
    TextStyle style;
  } cases[] = {
      {false, true, nullptr, TextStyle::kColour},  {false, true, "", TextStyle::kColour},
      {false, true, "1", TextStyle::kPlain},       {false, false, nullptr, TextStyle::kPlain},
      {true, true, nullptr, TextStyle::kPlain},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseTextStyle(c.plainAsked, c.toTerminal, c.noColor), c.style)
        << c.plainAsked << c.toTerminal << (c.noColor != nullptr ? c.noColor : "(unset)");
  }
}

}  // namespace
}  // namespace virdanix::host::output
