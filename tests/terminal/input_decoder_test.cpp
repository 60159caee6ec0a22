// The input decoder: bytes in, key strokes and mouse reports out.
#include "platform/terminal/input_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::MouseReport;
using platform::terminal::InputDecoder;
using platform::terminal::InputEvent;

// Events as short text: "c:s" for a key (character, scan code), mouse
// reports as "press0@c,r", "release2@c,r", "move@c,r", "wheelup@c,r".
std::string Describe(const std::vector<InputEvent>& events) {
  std::string out;
  for (const InputEvent& e : events) {
    if (!out.empty()) out += ' ';
    if (e.kind == InputEvent::kKey) {
      out += std::to_string(e.key.character) + ":" + std::to_string(e.key.scan);
      continue;
    }
    const MouseReport& m = e.mouse;
    switch (m.action) {
      case MouseReport::kPress:
        out += "press" + std::to_string(m.button);
        break;
      case MouseReport::kRelease:
        out += "release" + std::to_string(m.button);
        break;
      case MouseReport::kMotion:
        out += "move";
        break;
      case MouseReport::kWheelUp:
        out += "wheelup";
        break;
      case MouseReport::kWheelDown:
        out += "wheeldown";
        break;
      case MouseReport::kStep:  // never decoded from a terminal
        out += "step";
        break;
    }
    // Appended piece by piece: GCC 12 at -O3 reports a false overlap for a
    // literal + std::string (-Wrestrict, GCC bug 105329).
    out += '@';
    out += std::to_string(m.column);
    out += ',';
    out += std::to_string(m.row);
  }
  return out;
}

// Everything arriving at once, then the timers run out.
std::string Decode(const std::string& bytes, bool utf8 = true) {
  InputDecoder decoder(utf8);
  std::vector<InputEvent> out;
  decoder.Feed(bytes, 1000, out);
  decoder.Expire(100000, out);
  return Describe(out);
}

struct Case {
  const char* what;
  std::string bytes;
  std::string events;
};

TEST(InputDecoder, KeysInEveryCommonEncoding) {
  const Case cases[] = {
      {"letters and digits", "aZ5?", "97:0 90:0 53:0 63:0"},
      {"Enter", "\r", "13:28"},
      {"Backspace as DEL", "\x7f", "8:14"},
      {"Backspace as BS", "\x08", "8:14"},
      {"Tab", "\t", "9:15"},
      {"Ctrl+A", "\x01", "1:0"},
      {"F1-F4 xterm", "\x1bOP\x1bOQ\x1bOR\x1bOS", "0:59 0:60 0:61 0:62"},
      {"F1-F5 rxvt and tmux", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
       "0:59 0:60 0:61 0:62 0:63"},
      {"F1-F5 Linux console", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", "0:59 0:60 0:61 0:62 0:63"},
      {"F6-F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", "0:64 0:65 0:66 0:67 0:68"},
      {"F11 F12", "\x1b[23~\x1b[24~", "0:133 0:134"},
      {"arrows normal mode", "\x1b[A\x1b[B\x1b[C\x1b[D", "0:72 0:80 0:77 0:75"},
      {"arrows application mode", "\x1bOA\x1bOB\x1bOC\x1bOD", "0:72 0:80 0:77 0:75"},
      {"Home End xterm", "\x1b[H\x1b[F\x1bOH\x1bOF", "0:71 0:79 0:71 0:79"},
      {"Home End screen tmux linux", "\x1b[1~\x1b[4~", "0:71 0:79"},
      {"Home End rxvt", "\x1b[7~\x1b[8~", "0:71 0:79"},
      {"PgUp PgDn", "\x1b[5~\x1b[6~", "0:73 0:81"},
      {"Insert Delete", "\x1b[2~\x1b[3~", "0:82 0:83"},
      {"Shift+F1 xterm", "\x1b[1;2P", "0:84"},
      {"Ctrl+F1 xterm", "\x1b[1;5P", "0:94"},
      {"Alt+F1 xterm", "\x1b[1;3P", "0:104"},
      {"Shift+F1 Konsole old", "\x1bO2P", "0:84"},
      {"Shift F5 Ctrl F10 Alt F10", "\x1b[15;2~\x1b[21;5~\x1b[21;3~", "0:88 0:103 0:113"},
      {"Shift+F3..F10 rxvt and Linux", "\x1b[25~\x1b[34~", "0:86 0:93"},
      {"rxvt Shift and Ctrl F-keys", "\x1b[11$\x1b[11^\x1b[21^", "0:84 0:94 0:103"},
      {"Ctrl+arrows xterm", "\x1b[1;5A\x1b[1;5B\x1b[1;5D\x1b[1;5C", "0:141 0:145 0:115 0:116"},
      {"Ctrl+arrows rxvt", "\x1bOa\x1bOd", "0:141 0:115"},
      {"Shift+arrows rxvt", "\x1b[a", "0:72"},
      {"Ctrl+Home End PgUp PgDn", "\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~",
       "0:119 0:117 0:132 0:118"},
      {"Alt+Up xterm", "\x1b[1;3A", "0:152"},
      {"Alt+Up rxvt", "\x1b\x1b[A", "0:152"},
      {"Alt+1..Alt+0 stand for F1..F10",
       "\x1b"
       "1\x1b"
       "5\x1b"
       "0",
       "0:59 0:63 0:68"},
      {"Alt+letter", "\x1bx", "0:45"},
      {"Shift+Tab", "\x1b[Z", "0:15"},
      {"keypad Enter", "\x1bOM", "13:28"},
      {"lone Escape", "\x1b", "27:1"},
      {"two Escapes", "\x1b\x1b", "27:1 27:1"},
      {"Escape then Enter", "\x1b\r", "27:1 13:28"},
      {"focus reports dropped",
       "\x1b[I\x1b[O"
       "a",
       "97:0"},
      {"unknown sequence dropped", "\x1b[99~b", "98:0"},
      // Alt+] is ESC ], as the start of a terminal's reply is: only a
      // number and ";" make a reply of it.
      {"Alt+] and the keys after it", "\x1b]a\x1b]\r\x1b]x\x1b]]",
       "93:0 97:0 93:0 13:28 93:0 120:0 93:0 93:0"},
      {"Alt+] and digits", "\x1b]57", "93:0 53:0 55:0"},
      {"terminal replies type nothing",
       "\x1b]11;rgb:0/0/0\x07\x1b]0;t\x1b\\\x1b]10;rgb:ffff/ffff/ffff\x1b\\z", "122:0"},
      {"UTF-8 letters with a glyph", "\xc3\xa9\xc3\x9c\xe2\x96\x91", "130:0 154:0 176:0"},
      {"Greek beta and mu typed for sharp s and micro", "\xce\xb2\xce\xbc", "225:0 230:0"},
      {"UTF-8 without a glyph dropped",
       "\xe2\x82\xac"
       "x\xf0\x9f\x98\x80"
       "y",
       "120:0 121:0"},
      {"invalid UTF-8 dropped", "\xff\x80z", "122:0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.events) << c.what;
}

TEST(InputDecoder, Latin1InASingleByteLocale) {
  EXPECT_EQ(Decode("\xe9\xdc", false), "130:0 154:0");
}

TEST(InputDecoder, MouseReportsInSgrX10AndRxvtEncodings) {
  const Case cases[] = {
      {"SGR left press release", "\x1b[<0;10;5M\x1b[<0;10;5m", "press0@10,5 release0@10,5"},
      {"SGR right", "\x1b[<2;1;1M\x1b[<2;3;4m", "press2@1,1 release2@3,4"},
      {"SGR any-motion, no button", "\x1b[<35;120;40M", "move@120,40"},
      {"SGR drag with left", "\x1b[<32;7;8M", "move@7,8"},
      {"SGR wheel", "\x1b[<64;5;5M\x1b[<65;5;6M", "wheelup@5,5 wheeldown@5,6"},
      {"SGR sideways wheel dropped", "\x1b[<66;5;5M", ""},
      {"SGR with Ctrl held", "\x1b[<16;2;2M", "press0@2,2"},
      {"X10 press and release", "\x1b[M !!\x1b[M#!!", "press0@1,1 release-1@1,1"},
      {"X10 motion", "\x1b[MC*+", "move@10,11"},
      {"rxvt 1015", "\x1b[32;4;5M", "press0@4,5"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.events) << c.what;
}

TEST(InputDecoder, TerminfoKeyStringsComeOnTop) {
  InputDecoder decoder(true, {{"\x1b[29~", {0, 67}}, {"\x1bOw", {0, 59}}});
  std::vector<InputEvent> out;
  decoder.Feed("\x1b[29~\x1bOw\x1bOP", 0, out);
  EXPECT_EQ(Describe(out), "0:67 0:59 0:59");
}

// Bytes arriving at given times (ms): (time, bytes) pairs, and the time at
// which the timers are checked.
struct Timed {
  int64_t at;
  std::string bytes;
};
std::string DecodeTimed(const std::vector<Timed>& parts, int64_t check_at) {
  InputDecoder decoder(true);
  std::vector<InputEvent> out;
  for (const Timed& t : parts) {
    decoder.Expire(t.at, out);
    decoder.Feed(t.bytes, t.at, out);
  }
  decoder.Expire(check_at, out);
  return Describe(out);
}

TEST(InputDecoder, EscapeAloneAndSplitSequences) {
  struct TimedCase {
    const char* what;
    std::vector<Timed> parts;
    int64_t check_at;
    std::string events;
  };
  const TimedCase cases[] = {
      {"lone Escape waits its short timer", {{0, "\x1b"}}, 24, ""},
      {"lone Escape answered after it", {{0, "\x1b"}}, 25, "27:1"},
      {"Escape, then a key later", {{0, "\x1b"}, {40, "a"}}, 40, "27:1 97:0"},
      {"sequence split after ESC", {{0, "\x1b"}, {10, "[A"}}, 10, "0:72"},
      {"sequence split after ESC [", {{0, "\x1b["}, {200, "1;5P"}}, 200, "0:94"},
      {"sequence split in its parameters", {{0, "\x1b[2"}, {100, "1~"}}, 100, "0:68"},
      {"mouse report split", {{0, "\x1b[<0;1"}, {150, "0;5M"}}, 150, "press0@10,5"},
      {"half a sequence is not read as keys", {{0, "\x1b[1"}}, 10000, ""},
      {"and what follows it is read", {{0, "\x1b[1"}, {1000, "x"}}, 1000, "120:0"},
      {"UTF-8 split", {{0, "\xc3"}, {5, "\xa9"}}, 5, "130:0"},
      {"Alt+] alone is answered as soon as Escape", {{0, "\x1b]"}}, 50, "93:0"},
      {"Alt+] then a key in the next read", {{0, "\x1b]"}, {5, "q"}}, 5, "93:0 113:0"},
      {"a reply split over reads", {{0, "\x1b]1"}, {5, "1;rgb:0/0/0"}, {10, "\x07k"}}, 10, "107:0"},
  };
  for (const TimedCase& c : cases) EXPECT_EQ(DecodeTimed(c.parts, c.check_at), c.events) << c.what;
}

TEST(InputDecoder, DeadlinesAreShortForEscapeAndLongerInASequence) {
  InputDecoder decoder(true);
  std::vector<InputEvent> out;
  EXPECT_FALSE(decoder.Deadline());
  decoder.Feed("\x1b", 1000, out);
  ASSERT_TRUE(decoder.Deadline());
  EXPECT_LE(*decoder.Deadline(), 1000 + 50) << "Escape is answered within 50 ms";
  decoder.Feed("[", 1010, out);
  ASSERT_TRUE(decoder.Deadline());
  EXPECT_GE(*decoder.Deadline(), 1010 + 100);
  decoder.Feed("B", 1020, out);
  EXPECT_FALSE(decoder.Deadline());
  EXPECT_EQ(Describe(out), "0:80");
}

TEST(InputDecoder, UnknownSequencesOfAnyLengthAreDroppedWhole) {
  std::string params;
  for (int i = 0; i < 50000; ++i) params += "1;";
  const std::string digits(100000, '1');
  const Case cases[] = {
      {"a long control sequence, then a key", "\x1b[" + params + "m" + "x", "120:0"},
      {"an unfinished one types nothing", "\x1b[" + params, ""},
      {"a long one is no key even when complete", "\x1b[" + params.substr(0, 40) + "A", ""},
      {"a command string ended by BEL", "\x1b]0;" + digits + "\x07" + "a", "97:0"},
      {"a command string ended by ESC \\", "\x1b]0;" + digits + "\x1b\\a", "97:0"},
      {"an unfinished command string types nothing", "\x1b]0;" + digits, ""},
      {"an Escape in a command string starts a key", "\x1b]0;title\x1b[A", "0:72"},
      {"control characters inside a skipped sequence", "\x1b[" + params + "\r\x01" + "~5", "53:0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.events) << c.what;

  // The same arriving in reads of any size, with the timer never running
  // out between them.
  for (std::size_t chunk : {1, 7, 1000, 65536}) {
    InputDecoder decoder(true);
    std::vector<InputEvent> out;
    const std::string bytes = "\x1b[" + params + "\x1b]0;" + digits;
    int64_t now = 0;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
      decoder.Expire(now, out);
      decoder.Feed(std::string_view(bytes).substr(at, chunk), now, out);
      now += chunk >= 1000 ? 1 : 0;
    }
    decoder.Expire(now, out);
    EXPECT_EQ(Describe(out), "") << "reads of " << chunk;
    decoder.Expire(now + 1000, out);
    EXPECT_FALSE(decoder.Deadline());
    decoder.Feed("5", now + 1000, out);
    EXPECT_EQ(Describe(out), "53:0") << "after the timer, keys again (reads of " << chunk << ")";
  }
}

TEST(InputDecoder, PastedTextArrivesAsTheCharactersTyped) {
  const Case cases[] = {
      {"a number", "\x1b[200~0.25\x1b[201~", "48:0 46:0 50:0 53:0"},
      {"sequences in it go whole", "\x1b[200~x\x1bOP\x1b[Ay\x1bq\x1b]0;t\x07z\x1b[201~",
       "120:0 121:0 122:0"},
      {"a long one too", "\x1b[200~x\x1b[" + std::string(100, '1') + "my\x1b[201~", "120:0 121:0"},
      {"accented letters", "\x1b[200~\xc3\xa9\x1b[201~", "130:0"},
      {"Enter and Tab stay, other controls go", "\x1b[200~a\x01\x7f\tb\r\x1b[201~",
       "97:0 9:15 98:0 13:28"},
      {"keys again after it", "\x1b[200~1\x1b[201~\x1b[A", "49:0 0:72"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.events) << c.what;

  EXPECT_EQ(DecodeTimed({{0, "\x1b[200~ab\x1b[20"}, {5, "1~c"}}, 5), "97:0 98:0 99:0")
      << "the end mark split over two reads";
  EXPECT_EQ(DecodeTimed({{0, "\x1b[200~a\xc3"}, {5, "\xa9\x1b[201~"}}, 5), "97:0 130:0")
      << "a character split over two reads";
  EXPECT_EQ(DecodeTimed({{0, "\x1b[200~a"}, {1000, "\x1b[A"}}, 1000), "97:0 0:72")
      << "a paste whose end never came is over once it is quiet";
}

}  // namespace
