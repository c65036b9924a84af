#include "platform/terminal/input_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/param_names.h"

namespace zentrel {
namespace {

using Result = InputDecoder::Result;

constexpr uint8_t S = kLeftShift;
constexpr uint8_t C = kCtrl;
constexpr uint8_t A = kAlt;

// Bytes as a C string literal would spell them: "\x1b[15;5~".
std::string Spell(std::string_view bytes) {
  std::string out = "\"";
  for (unsigned char b : bytes) {
    if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
      out.push_back(static_cast<char>(b));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    }
  }
  return out + "\"";
}

// What came out: a keystroke, a mouse report or a discarded sequence.
struct Out {
  enum class Kind { kKey, kMouse, kRejected, kReply } kind = Kind::kKey;
  KeyStroke key;
  MouseReport mouse;
  std::string reply;  // "version XTerm(379)", "attributes 41;379;0"
  friend bool operator==(const Out&, const Out&) = default;
};

Out Key(uint8_t ch, uint8_t scan = 0, uint8_t shift = 0) { return {Out::Kind::kKey, {ch, scan, shift}, {}, {}}; }
Out Ext(uint8_t scan, uint8_t shift = 0) { return Key(0, scan, shift); }
Out Mouse(uint8_t buttons, int column, int row) {
  return {Out::Kind::kMouse, {}, {buttons, column, row}, {}};
}
const Out kRejected{Out::Kind::kRejected, {}, {}, {}};
Out Reply(std::string text) { return {Out::Kind::kReply, {}, {}, std::move(text)}; }

std::ostream& operator<<(std::ostream& os, const Out& o) {
  switch (o.kind) {
    case Out::Kind::kKey:
      os << "{" << int(o.key.ch) << "," << int(o.key.scan);
      if (o.key.shift) os << " shift " << int(o.key.shift);
      return os << "}";
    case Out::Kind::kMouse:
      return os << "mouse{" << int(o.mouse.buttons) << " at " << o.mouse.column << ","
                << o.mouse.row << "}";
    case Out::Kind::kRejected:
      return os << "rejected";
    case Out::Kind::kReply:
      return os << "reply{" << o.reply << "}";
  }
  return os;
}

void Push(InputDecoder& d, std::string_view bytes, uint64_t t) {
  d.Push(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), t);
}

// Takes everything out, waiting for each pending sequence until its deadline (or, with
// wait false, up to the first one still pending, as a reading that finds no more bytes).
std::vector<Out> Drain(InputDecoder& d, uint64_t now, int most = 1000, bool wait = true) {
  std::vector<Out> out;
  for (int guard = 0; guard < most; ++guard) {
    InputEvent e;
    switch (d.Next(now, e)) {
      case Result::kEmpty:
        return out;
      case Result::kIncomplete:
        EXPECT_NE(d.Deadline(), UINT64_MAX);
        EXPECT_GT(d.Deadline(), now);
        if (!wait || d.Deadline() <= now) return out;
        now = d.Deadline();
        break;
      case Result::kRejected:
        out.push_back(kRejected);
        break;
      case Result::kKeyStringsWanted:
        ADD_FAILURE() << "no key strings are pending";
        return out;
      case Result::kReply: {
        const TerminalReply& r = d.Reply();
        const bool attributes = r.kind == TerminalReply::Kind::kSecondaryAttributes ||
                                r.kind == TerminalReply::Kind::kPrimaryAttributes;
        std::string text = r.kind == TerminalReply::Kind::kVersion ? "version " + r.text
                           : r.kind == TerminalReply::Kind::kSetting           ? "setting " + r.text
                           : r.kind == TerminalReply::Kind::kSecondaryAttributes ? "attributes "
                           : r.kind == TerminalReply::Kind::kPrimaryAttributes   ? "primary "
                                                                                 : "none";
        for (int i = 0; attributes && i < r.count; ++i)
          text += (i ? ";" : "") + std::to_string(r.parameters[i]);
        out.push_back(Reply(text));
        break;
      }
      case Result::kEvent:
        if (e.kind == InputEvent::Kind::kKey) {
          out.push_back({Out::Kind::kKey, e.key, {}, {}});
        } else {
          out.push_back({Out::Kind::kMouse, {}, e.mouse, {}});
        }
        break;
    }
  }
  ADD_FAILURE() << "the decoder never ran empty";
  return out;
}

std::vector<Out> Decode(std::string_view bytes, InputDecoder d = InputDecoder()) {
  Push(d, bytes, 1000);
  return Drain(d, 1000);
}

struct KeyCase {
  std::string_view bytes;
  Out key;
};
std::ostream& operator<<(std::ostream& os, const KeyCase& c) {
  return os << Spell(c.bytes) << " -> " << c.key;
}

// --- Spellings, per terminal family -------------------------------------------------------

const KeyCase kXterm[] = {
    {"\x1bOP", Ext(59)}, {"\x1bOQ", Ext(60)}, {"\x1bOR", Ext(61)}, {"\x1bOS", Ext(62)},
    {"\x1b[15~", Ext(63)}, {"\x1b[17~", Ext(64)}, {"\x1b[18~", Ext(65)}, {"\x1b[19~", Ext(66)},
    {"\x1b[20~", Ext(67)}, {"\x1b[21~", Ext(68)}, {"\x1b[23~", Ext(133)}, {"\x1b[24~", Ext(134)},
    {"\x1b[1;2P", Ext(84, S)}, {"\x1b[1;2S", Ext(87, S)}, {"\x1b[21;2~", Ext(93, S)},
    {"\x1b[1;5P", Ext(94, C)}, {"\x1b[15;5~", Ext(98, C)}, {"\x1b[21;5~", Ext(103, C)},
    {"\x1b[1;3P", Ext(104, A)}, {"\x1b[15;3~", Ext(108, A)}, {"\x1b[21;3~", Ext(113, A)},
    {"\x1b[23;2~", Ext(135, S)}, {"\x1b[24;2~", Ext(136, S)}, {"\x1b[23;5~", Ext(137, C)},
    {"\x1b[24;5~", Ext(138, C)}, {"\x1b[23;3~", Ext(139, A)}, {"\x1b[24;3~", Ext(140, A)},
    {"\x1bO2P", Ext(84, S)},
    {"\x1b[A", Ext(72)}, {"\x1bOA", Ext(72)}, {"\x1b[B", Ext(80)}, {"\x1bOB", Ext(80)},
    {"\x1b[C", Ext(77)}, {"\x1bOC", Ext(77)}, {"\x1b[D", Ext(75)}, {"\x1bOD", Ext(75)},
    {"\x1b[H", Ext(71)}, {"\x1bOH", Ext(71)}, {"\x1b[F", Ext(79)}, {"\x1bOF", Ext(79)},
    {"\x1b[2~", Ext(82)}, {"\x1b[3~", Ext(83)}, {"\x1b[5~", Ext(73)}, {"\x1b[6~", Ext(81)},
    {"\x1b[E", Ext(76)}, {"\x1b[Z", Ext(15, S)},
    {"\x1b[1;2A", Ext(72, S)}, {"\x1b[1;2H", Ext(71, S)}, {"\x1b[3;2~", Ext(83, S)},
    {"\x1b[1;5D", Ext(115, C)}, {"\x1b[1;5C", Ext(116, C)}, {"\x1b[1;5F", Ext(117, C)},
    {"\x1b[6;5~", Ext(118, C)}, {"\x1b[1;5H", Ext(119, C)}, {"\x1b[5;5~", Ext(132, C)},
    {"\x1b[1;5A", Ext(141, C)}, {"\x1b[1;5B", Ext(145, C)}, {"\x1b[2;5~", Ext(146, C)},
    {"\x1b[3;5~", Ext(147, C)},
    {"\x1b[1;3H", Ext(151, A)}, {"\x1b[1;3A", Ext(152, A)}, {"\x1b[5;3~", Ext(153, A)},
    {"\x1b[1;3D", Ext(155, A)}, {"\x1b[1;3C", Ext(157, A)}, {"\x1b[1;3F", Ext(159, A)},
    {"\x1b[1;3B", Ext(160, A)}, {"\x1b[6;3~", Ext(161, A)}, {"\x1b[2;3~", Ext(162, A)},
    {"\x1b[3;3~", Ext(163, A)},
    // Several modifiers: Alt before Ctrl before Shift, every bit reported.
    {"\x1b[1;7A", Ext(152, A | C)}, {"\x1b[1;6D", Ext(115, C | S)},
    {"\x1b[1;4H", Ext(151, A | S)}, {"\x1b[15;6~", Ext(98, C | S)},
    {"\x1b[1;8P", Ext(104, A | C | S)}, {"\x1b[1;9A", Ext(152, A)},  // Meta counts as Alt
    // The keypad in application mode.
    {"\x1bOM", Key(13, 28)}, {"\x1bOp", Key('0')}, {"\x1bOy", Key('9')}, {"\x1bOk", Key('+')},
};

const KeyCase kRxvt[] = {
    {"\x1b[11~", Ext(59)}, {"\x1b[12~", Ext(60)}, {"\x1b[13~", Ext(61)}, {"\x1b[14~", Ext(62)},
    {"\x1b[7~", Ext(71)}, {"\x1b[8~", Ext(79)},
    {"\x1b[a", Ext(72, S)}, {"\x1b[b", Ext(80, S)}, {"\x1b[c", Ext(77, S)}, {"\x1b[d", Ext(75, S)},
    {"\x1bOa", Ext(141, C)}, {"\x1bOb", Ext(145, C)}, {"\x1bOc", Ext(116, C)},
    {"\x1bOd", Ext(115, C)},
    {"\x1b[2$", Ext(82, S)}, {"\x1b[3$", Ext(83, S)}, {"\x1b[7$", Ext(71, S)}, {"\x1b[8$", Ext(79, S)},
    {"\x1b[2^", Ext(146, C)}, {"\x1b[3^", Ext(147, C)}, {"\x1b[5^", Ext(132, C)},
    {"\x1b[6^", Ext(118, C)}, {"\x1b[7^", Ext(119, C)}, {"\x1b[8^", Ext(117, C)},
    {"\x1b[2@", Ext(146, C | S)},
    {"\x1b[11^", Ext(94, C)}, {"\x1b[15^", Ext(98, C)}, {"\x1b[21^", Ext(103, C)},
    {"\x1b[23^", Ext(137, C)}, {"\x1b[24^", Ext(138, C)},
    {"\x1b[23$", Ext(135, S)}, {"\x1b[24$", Ext(136, S)},
    // F13 to F20 are Shift-F3 to Shift-F10 (Shift-F1 and Shift-F2 send F11 and F12).
    {"\x1b[25~", Ext(86, S)}, {"\x1b[26~", Ext(87, S)}, {"\x1b[28~", Ext(88, S)},
    {"\x1b[29~", Ext(89, S)}, {"\x1b[31~", Ext(90, S)}, {"\x1b[32~", Ext(91, S)},
    {"\x1b[33~", Ext(92, S)}, {"\x1b[34~", Ext(93, S)},
    {"\x1b[25^", Ext(96, C | S)}, {"\x1b[23@", Ext(137, C | S)},
    // Alt is an Esc before the key's own sequence.
    {"\x1b\x1b[A", Ext(152, A)}, {"\x1b\x1b[11~", Ext(104, A)}, {"\x1b\x1bOd", Ext(155, A | C)},
    {"\x1b\x1b[3~", Ext(163, A)},
};

const KeyCase kScreenTmux[] = {
    {"\x1b[1~", Ext(71)}, {"\x1b[4~", Ext(79)}, {"\x1bOP", Ext(59)}, {"\x1b[15~", Ext(63)},
    {"\x1bOA", Ext(72)}, {"\x1b[1;5A", Ext(141, C)}, {"\x1b[1;2B", Ext(80, S)},
    {"\x1b[Z", Ext(15, S)},
};

const KeyCase kLinuxConsole[] = {
    {"\x1b[[A", Ext(59)}, {"\x1b[[B", Ext(60)}, {"\x1b[[C", Ext(61)}, {"\x1b[[D", Ext(62)},
    {"\x1b[[E", Ext(63)}, {"\x1b[17~", Ext(64)}, {"\x1b[21~", Ext(68)}, {"\x1b[24~", Ext(134)},
    {"\x1b[1~", Ext(71)}, {"\x1b[4~", Ext(79)}, {"\x1b[2~", Ext(82)}, {"\x1b[3~", Ext(83)},
    {"\x1b[G", Ext(76)},
};

const KeyCase kAltCharacters[] = {
    {"\x1b" "d", Ext(32, A)}, {"\x1b" "D", Ext(32, A)}, {"\x1bt", Ext(20, A)},
    {"\x1bu", Ext(22, A)}, {"\x1bq", Ext(16, A)}, {"\x1bm", Ext(50, A)},
    {"\x1b" "1", Ext(120, A)}, {"\x1b" "9", Ext(128, A)}, {"\x1b" "0", Ext(129, A)},
    {"\x1b-", Ext(130, A)}, {"\x1b=", Ext(131, A)}, {"\x1b,", Ext(51, A)}, {"\x1b!", Ext(120, A)},
    {"\x1b\x7f", Ext(14, A)}, {"\x1b\r", Ext(28, A)},
    // Typed, ESC P and ESC ] are Alt-P and Alt-]: nothing follows them at once.
    {"\x1bP", Ext(25, A)}, {"\x1b]", Ext(27, A)},
};

const KeyCase kPlainBytes[] = {
    {"a", Key('a')}, {"Z", Key('Z')}, {" ", Key(' ')}, {"~", Key('~')},
    {"\r", Key(13, 28)}, {"\n", Key(10, 28, C)}, {"\t", Key(9, 15)},
    {"\x08", Key(8, 14)}, {"\x7f", Key(8, 14)}, {"\x01", Key(1, 0, C)}, {"\x1a", Key(26, 0, C)},
    {"\x1b", Key(27, 1)},
};

const KeyCase kUtf8[] = {
    {"\xc3\xa9", Key(130)}, {"\xc3\xa4", Key(132)}, {"\xc2\xa3", Key(156)},
    {"\xc3\x9f", Key(225)}, {"\xe2\x96\x91", Key(176)}, {"\xe2\x95\x94", Key(201)},
};

class Spellings : public testing::TestWithParam<KeyCase> {};

TEST_P(Spellings, DecodeToTheirPcKeystroke) {
  EXPECT_EQ(Decode(GetParam().bytes), std::vector<Out>{GetParam().key});
}

// Split anywhere, a sequence waits for the rest and then decodes the same.
TEST_P(Spellings, DecodeTheSameAtEverySplitPoint) {
  const std::string_view bytes = GetParam().bytes;
  for (std::size_t k = 1; k < bytes.size(); ++k) {
    SCOPED_TRACE("split after " + std::to_string(k) + " bytes");
    InputDecoder d;
    Push(d, bytes.substr(0, k), 1000);
    InputEvent e;
    EXPECT_EQ(d.Next(1000, e), Result::kIncomplete);
    Push(d, bytes.substr(k), 1010);
    EXPECT_EQ(Drain(d, 1010), std::vector<Out>{GetParam().key});
  }
}

INSTANTIATE_TEST_SUITE_P(Xterm, Spellings, testing::ValuesIn(kXterm),
                         test::ByCaseBytes());
INSTANTIATE_TEST_SUITE_P(Rxvt, Spellings, testing::ValuesIn(kRxvt),
                         test::ByCaseBytes());
INSTANTIATE_TEST_SUITE_P(ScreenTmux, Spellings, testing::ValuesIn(kScreenTmux),
                         test::ByCaseBytes());
INSTANTIATE_TEST_SUITE_P(LinuxConsole, Spellings, testing::ValuesIn(kLinuxConsole),
                         test::ByCaseBytes());
INSTANTIATE_TEST_SUITE_P(AltCharacters, Spellings, testing::ValuesIn(kAltCharacters),
                         test::ByCaseBytes());
INSTANTIATE_TEST_SUITE_P(PlainBytes, Spellings, testing::ValuesIn(kPlainBytes),
                         test::ByCaseBytes());
INSTANTIATE_TEST_SUITE_P(Utf8, Spellings, testing::ValuesIn(kUtf8),
                         test::ByCaseBytes());

TEST(InputDecoder, KeysInOneBurstComeOutInOrder) {
  EXPECT_EQ(Decode("a\x1b[A\x1b[15;5~\rb"),
            (std::vector<Out>{Key('a'), Ext(72), Ext(98, C), Key(13, 28), Key('b')}));
}

// --- Timing ---------------------------------------------------------------------------------

TEST(InputDecoderTiming, ALoneEscIsAnEscExactly50msAfterItArrived) {
  InputDecoder d;
  Push(d, "\x1b", 1000);
  InputEvent e;
  EXPECT_EQ(d.Next(1000, e), Result::kIncomplete);
  EXPECT_EQ(d.Deadline(), 1050u);
  EXPECT_EQ(d.Next(1049, e), Result::kIncomplete);
  ASSERT_EQ(d.Next(1050, e), Result::kEvent);
  EXPECT_EQ(e.key, (KeyStroke{27, 1, 0}));
  EXPECT_EQ(d.Next(1050, e), Result::kEmpty);
  EXPECT_EQ(d.Deadline(), UINT64_MAX);
}

TEST(InputDecoderTiming, ALetterJustInTimeIsAltAndOneTooLateIsItsOwnKey) {
  InputDecoder quick;
  Push(quick, "\x1b", 1000);
  Push(quick, "x", 1049);
  EXPECT_EQ(Drain(quick, 1049), std::vector<Out>{Ext(45, A)});

  InputDecoder late;  // read together, but the letter came after the Esc's time
  Push(late, "\x1b", 1000);
  Push(late, "x", 1050);
  EXPECT_EQ(Drain(late, 1050), (std::vector<Out>{Key(27, 1), Key('x')}));
}

TEST(InputDecoderTiming, TwoEscsAreTwoEscs) {
  EXPECT_EQ(Decode("\x1b\x1b"), (std::vector<Out>{Key(27, 1), Key(27, 1)}));
  InputDecoder late;  // read together, but the bracket came after the first Esc's time
  Push(late, "\x1b\x1b", 1000);
  Push(late, "[A", 1050);
  EXPECT_EQ(Drain(late, 1050), (std::vector<Out>{Key(27, 1), Key(27, 1), Key('['), Key('A')}));
}

TEST(InputDecoderTiming, ABrokenSequenceIsDiscardedAfter500ms) {
  InputDecoder d;
  Push(d, "\x1b[1;", 1000);
  InputEvent e;
  EXPECT_EQ(d.Next(1000, e), Result::kIncomplete);
  EXPECT_EQ(d.Deadline(), 1500u);
  EXPECT_EQ(d.Next(1499, e), Result::kIncomplete);
  EXPECT_EQ(d.Next(1500, e), Result::kRejected);
  EXPECT_EQ(d.Next(1500, e), Result::kEmpty);
}

// Typed, ESC [ and ESC O are Alt-[ and Alt-Shift-O: a terminal sends the rest of its
// sequence in the same write, so a byte that comes after the Esc's time is a key of its own.
TEST(InputDecoderTiming, AnEscBracketOrEscOTypedAloneIsAltWithItAfterTheEscTime) {
  struct Case {
    const char* what;
    std::string_view first;
    uint64_t rest_at;
    std::string_view rest;
    std::vector<Out> keys;
  } cases[] = {
      {"ESC [ alone", "\x1b[", 0, "", {Ext(26, A)}},
      {"ESC O alone", "\x1bO", 0, "", {Ext(24, A)}},
      {"ESC [ then a letter in the Esc's time", "\x1b[", 1049, "A", {Ext(72)}},
      {"ESC O then a letter in the Esc's time", "\x1bO", 1049, "P", {Ext(59)}},
      {"ESC [ then a letter after it", "\x1b[", 1050, "A", {Ext(26, A), Key('A')}},
      {"ESC O then a letter long after it", "\x1bO", 1600, "x", {Ext(24, A), Key('x')}},
      {"ESC [ then the rest of Ctrl-F5 late", "\x1b[", 1200, "15;5~",
       {Ext(26, A), Key('1'), Key('5'), Key(';'), Key('5'), Key('~')}},
      {"ESC ESC [ alone", "\x1b\x1b[", 0, "", {Key(27, 1), Ext(26, A)}},
      {"ESC ESC O alone", "\x1b\x1bO", 0, "", {Key(27, 1), Ext(24, A)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InputDecoder d;
    Push(d, c.first, 1000);
    InputEvent e;
    EXPECT_EQ(d.Next(1000, e), Result::kIncomplete);
    EXPECT_EQ(d.Deadline(), 1050u) << "resolved with a lone Esc's time";
    if (!c.rest.empty()) Push(d, c.rest, c.rest_at);
    EXPECT_EQ(Drain(d, c.rest.empty() ? 1000 : c.rest_at), c.keys);
  }
}

TEST(InputDecoderTiming, ALongerStartOfASequenceStillWaitsItsOwnTime) {
  InputDecoder d;
  Push(d, "\x1b[15;5", 1000);
  InputEvent e;
  EXPECT_EQ(d.Next(1000, e), Result::kIncomplete);
  EXPECT_EQ(d.Deadline(), 1500u);
  Push(d, "~", 1300);
  EXPECT_EQ(Drain(d, 1300), std::vector<Out>{Ext(98, C)});
}

// --- What is discarded ----------------------------------------------------------------------

const std::string_view kDiscarded[] = {
    "\x1b[I", "\x1b[O",                          // focus in and out
    "\x1b[12;40R",                               // cursor position report
    "\x1b[?1049;2$y",                            // mode report
    "\x1b]11;rgb:0000/0000/0000\x07",            // OSC ended by BEL
    "\x1b]10;rgb:ffff/ffff/ffff\x1b\\",          // OSC ended by ESC backslash
    "\x1bP!|00000000\x1b\\",                      // other DCS replies
    "\x1b[200~", "\x1b[99~", "\x1b[1;1A",        // unknown numbers, a modifier of nothing
    "\x1b[97;5u", "\x1b[27;5;13~", "\x1b[0 q",   // other keyboard protocols, intermediates
    "\x1bOz", "\x1b[[Z",                        // unknown SS3 and console keys
    "\x1b[<64;5;5M", "\x1b[<65;5;5M", "\x1b[M`!!",  // the wheel
};

class Discarded : public testing::TestWithParam<std::string_view> {};

TEST_P(Discarded, IsRejectedWholeAndTheNextKeyIsKept) {
  SCOPED_TRACE(Spell(GetParam()));
  EXPECT_EQ(Decode(std::string(GetParam()) + "k"), (std::vector<Out>{kRejected, Key('k')}));
  for (std::size_t k = 1; k < GetParam().size(); ++k) {
    SCOPED_TRACE("split after " + std::to_string(k) + " bytes");
    InputDecoder d;
    Push(d, GetParam().substr(0, k), 1000);
    InputEvent e;
    EXPECT_EQ(d.Next(1000, e), Result::kIncomplete);
    Push(d, std::string(GetParam().substr(k)) + "k", 1010);
    EXPECT_EQ(Drain(d, 1010), (std::vector<Out>{kRejected, Key('k')}));
  }
}

INSTANTIATE_TEST_SUITE_P(Replies, Discarded, testing::ValuesIn(kDiscarded),
                         [](const testing::TestParamInfo<std::string_view>& info) {
                           return test::NameOfBytes(info.param);
                         });

// The answers to the start-up queries come among the keys and are read as what they are,
// never as keys, however the bytes are split; the key after them is kept.
TEST(InputDecoder, TheTerminalsAnswersAreRepliesNeverKeys) {
  struct Case {
    std::string bytes;
    std::vector<Out> want;
  } cases[] = {
      {"\x1bP>|XTerm(379)\x1b\\", {Reply("version XTerm(379)")}},
      {"\x1bP>|tmux 3.3a\x1b\\\x1b[>84;0;0c", {Reply("version tmux 3.3a"), Reply("attributes 84;0;0")}},
      {"\x1b[>41;379;0c", {Reply("attributes 41;379;0")}},
      {"\x1b[>83;40900;0c", {Reply("attributes 83;40900;0")}},
      {"\x1b[>1;10;0c", {Reply("attributes 1;10;0")}},
      {"\x1b[>0;95c", {Reply("attributes 0;95")}},
      {"\x1bP>|\x1b\\", {Reply("version ")}},
      {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", {Reply("primary 64;1;2")}},
      {"\x1b[?6c", {Reply("primary 6")}},
      // Attributes with no number say nothing: dropped, as any other unknown reply.
      {"\x1b[?c", {kRejected}},
      {"\x1b[>c", {kRejected}},
      // The report of a setting (DECRQSS), valid (1) or not (0).
      {"\x1bP1$r2 q\x1b\\", {Reply("setting 2 q")}},
      {"\x1bP1$r0m\x1b\\", {Reply("setting 0m")}},
      {"\x1bP0$r\x1b\\", {kRejected}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Spell(c.bytes));
    std::vector<Out> want = c.want;
    want.push_back(Key('k'));
    EXPECT_EQ(Decode(c.bytes + "k"), want);
    for (std::size_t k = 1; k < c.bytes.size(); ++k) {
      SCOPED_TRACE("split after " + std::to_string(k) + " bytes");
      InputDecoder d;
      Push(d, std::string_view(c.bytes).substr(0, k), 1000);
      Push(d, c.bytes.substr(k) + "k", 1010);
      EXPECT_EQ(Drain(d, 1010), want);
      // Read as the halves come, in the same millisecond, with an entry whose key is a lone
      // Esc: still the answer, not that key and the rest as typing.
      InputDecoder e;
      e.AddKeyString("\x1b", {0, 77, 0});
      Push(e, std::string_view(c.bytes).substr(0, k), 1000);
      std::vector<Out> got = Drain(e, 1000, 1000, false);
      Push(e, c.bytes.substr(k) + "k", 1000);
      const std::vector<Out> rest = Drain(e, 1000);
      got.insert(got.end(), rest.begin(), rest.end());
      EXPECT_EQ(got, want);
    }
  }
  // Typed slowly, ESC P > | is Alt-P and three keys, not the start of a reply.
  InputDecoder d;
  Push(d, "\x1bP", 1000);
  Push(d, ">|k", 1100);
  EXPECT_EQ(Drain(d, 1100), (std::vector<Out>{Ext(25, A), Key('>'), Key('|'), Key('k')}));
}

TEST(InputDecoder, AByteThatCannotBeInASequenceEndsItAndStays) {
  EXPECT_EQ(Decode("\x1b[1;5\r"), (std::vector<Out>{kRejected, Key(13, 28)}));
  EXPECT_EQ(Decode("\x1b[1;5\x1b[A"), (std::vector<Out>{kRejected, Ext(72)}));
  EXPECT_EQ(Decode("\x1bO\t"), (std::vector<Out>{kRejected, Key(9, 15)}));
  EXPECT_EQ(Decode("\x1b]0;title\x1b[B"), (std::vector<Out>{kRejected, Ext(80)}));
}

// --- Mouse ----------------------------------------------------------------------------------

struct MouseCase {
  std::string_view bytes;
  std::vector<Out> events;
};
std::ostream& operator<<(std::ostream& os, const MouseCase& c) { return os << Spell(c.bytes); }

const MouseCase kMouse[] = {
    {"\x1b[<0;75;20M\x1b[<0;75;20m", {Mouse(kLeftButton, 75, 20), Mouse(0, 75, 20)}},
    {"\x1b[<0;10;5M\x1b[<32;11;5M\x1b[<0;11;5m",
     {Mouse(kLeftButton, 10, 5), Mouse(kLeftButton, 11, 5), Mouse(0, 11, 5)}},
    {"\x1b[<0;1;1M\x1b[<2;1;1M\x1b[<2;1;1m",
     {Mouse(kLeftButton, 1, 1), Mouse(kLeftButton | kRightButton, 1, 1), Mouse(kLeftButton, 1, 1)}},
    {"\x1b[<1;3;4M\x1b[<35;7;8M", {Mouse(kMiddleButton, 3, 4), Mouse(kMiddleButton, 7, 8)}},
    {"\x1b[<16;2;2M", {Mouse(kLeftButton, 2, 2)}},  // with Ctrl
    {"\x1b[<0;200;90M\x1b[<0;0;0m", {Mouse(kLeftButton, 80, 25), Mouse(0, 1, 1)}},
    {"\x1b[M k4\x1b[M#k4", {Mouse(kLeftButton, 75, 20), Mouse(0, 75, 20)}},
    {"\x1b[M\"!!\x1b[MB\"!\x1b[M#\"!", {Mouse(kRightButton, 1, 1), Mouse(kRightButton, 2, 1), Mouse(0, 2, 1)}},
    {"\x1b[M\xff\xff", {kRejected}},  // never finished: discarded after its time
    {"\x1b[32;75;20M\x1b[35;75;20M", {Mouse(kLeftButton, 75, 20), Mouse(0, 75, 20)}},
    {"\x1b[<64;5;5M\x1b[<0;5;5M", {kRejected, Mouse(kLeftButton, 5, 5)}},
    // Malformed reports never become keystrokes.
    {"\x1b[<0;75M", {kRejected}},
    {"\x1b[<0;;20M", {kRejected}},
    {"\x1b[<0;75;20;1M", {kRejected}},
    {"\x1b[<0:1;75;20M", {kRejected}},
    {"\x1b[<0;75;20X", {kRejected}},
    {"\x1b[<0;75;20", {kRejected}},
    {"\x1b[M \r", {kRejected, Key(13, 28)}},
};

class MouseReports : public testing::TestWithParam<MouseCase> {};

TEST_P(MouseReports, KeepTheButtonsHeldAcrossReports) {
  EXPECT_EQ(Decode(GetParam().bytes), GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(Sgr, MouseReports, testing::ValuesIn(kMouse), test::ByCaseBytes());

TEST(InputDecoderMouse, ClampsToTheAreaSet) {
  InputDecoder d;
  d.SetArea(80, 50);
  EXPECT_EQ(Decode("\x1b[<0;100;40M", d), std::vector<Out>{Mouse(kLeftButton, 80, 40)});
}

TEST(InputDecoderMouse, AReportSplitAnywhereIsOneReport) {
  const std::string_view bytes = "\x1b[<0;75;20M";
  for (std::size_t k = 1; k < bytes.size(); ++k) {
    InputDecoder d;
    Push(d, bytes.substr(0, k), 1000);
    InputEvent e;
    EXPECT_EQ(d.Next(1000, e), Result::kIncomplete) << k;
    Push(d, bytes.substr(k), 1001);
    EXPECT_EQ(Drain(d, 1001), std::vector<Out>{Mouse(kLeftButton, 75, 20)}) << k;
  }
}

// --- Characters -----------------------------------------------------------------------------

TEST(InputDecoderUtf8, DropsInvalidBytesAndCharactersWithoutACode) {
  EXPECT_EQ(Decode("\xc3" "a"), std::vector<Out>{Key('a')});       // cut short
  EXPECT_EQ(Decode("\xff\xfe" "b\xbf"), std::vector<Out>{Key('b')});  // never valid
  EXPECT_EQ(Decode("\xc0\xaf\xed\xa0\x80"), std::vector<Out>{});     // overlong, surrogate
  EXPECT_EQ(Decode("\xe2\x82\xac" "c"), std::vector<Out>{Key('c')});  // the euro sign
  EXPECT_EQ(Decode("\xc3"), std::vector<Out>{});                       // never finished
}

TEST(InputDecoderUtf8, GlyphsOfControlCodesAreNotTypedAsControlKeys) {
  // The arrow, the note and the inverse circle are drawn by codes 27, 13 and 8.
  EXPECT_EQ(Decode("\xe2\x86\x90\xe2\x99\xaa\xe2\x97\x98" "d"), std::vector<Out>{Key('d')});
}

TEST(InputDecoderUtf8, AnEscBeforeACharacterIsAnEscAndTheCharacter) {
  EXPECT_EQ(Decode("\x1b\xc3\xa9"), (std::vector<Out>{Key(27, 1), Key(130)}));
}

TEST(InputDecoderLatin1, ReadsSingleBytes) {
  InputDecoder d;
  d.SetUtf8(false);
  EXPECT_EQ(Decode("\xe9\xe4\xa3\x80" "e", d),
            (std::vector<Out>{Key(130), Key(132), Key(156), Key('e')}));
}

// --- Added spellings ------------------------------------------------------------------------

// Spellings that start alike, one of them with a byte from 128 up, one a prefix of another,
// one added twice: each reads as its own key, the last one added for the same bytes.
TEST(InputDecoderKeyStrings, SpellingsThatStartAlikeEachReadAsTheirOwnKey) {
  InputDecoder d;
  d.AddKeyString("\x1b[1~", {0, 71, 0});       // Home
  d.AddKeyString("\x1b[11~", {0, 59, 0});      // F1
  d.AddKeyString("\x1b[1;2~", {0, 71, S});     // Shift-Home
  d.AddKeyString("\x1b\xff", {0, 62, 0});      // F4, with a byte from 128 up
  d.AddKeyString("\x1b\x7f", {0, 60, 0});
  d.AddKeyString("\x1b\x7f", {0, 61, 0});      // F3 replaces F2
  EXPECT_EQ(Decode("\x1b[11~\x1b[1~\x1b\xff\x1b[1;2~\x1b\x7f", d),
            (std::vector<Out>{Ext(59), Ext(71), Ext(62), Ext(71, S), Ext(61)}));
  // Spellings added once keys have been read count from then on.
  Push(d, "\x1b\x7f", 1000);
  EXPECT_EQ(Drain(d, 1000), (std::vector<Out>{Ext(61)}));
  d.AddKeyString("\x1b\x7f", {0, 63, 0});      // F5 replaces F3
  d.AddKeyString("\x1b[1~~", {0, 64, 0});      // F6, longer than Home
  Push(d, "\x1b\x7f\x1b[1~~\x1b[1~", 1000);
  EXPECT_EQ(Drain(d, 1000), (std::vector<Out>{Ext(63), Ext(64), Ext(71)}));
}

// An entry whose key starts as an answer does (vt52's PF1 is ESC P): the whole answer is
// an answer, the key typed alone the key.
TEST(InputDecoderKeyStrings, AnAnswerIsNoKeyThoughAKeyStartsIt) {
  InputDecoder d;
  d.AddKeyString("\x1bP", {0, 59, 0});
  EXPECT_EQ(Decode("\x1bP>|XTerm(379)\x1b\\\x1b[?1;2c\x1bP", d),
            (std::vector<Out>{Reply("version XTerm(379)"), Reply("primary 1;2"), Ext(59)}));
}

// Spellings still to come: the answers are read without them; the first bytes that would be
// read with them wait, taken by nothing, until they are in.
TEST(InputDecoderKeyStrings, BytesWaitForSpellingsStillToComeAndAnswersDoNot) {
  for (const std::string key : {"\x1bOw", "\x01"}) {
    SCOPED_TRACE(Spell(key));
    InputDecoder d;
    d.SetKeyStringsPending(true);
    Push(d, "\x1b[?1;2c" + key + "a", 1000);
    InputEvent e;
    EXPECT_EQ(d.Next(1000, e), Result::kReply);
    EXPECT_EQ(d.Next(1000, e), Result::kKeyStringsWanted);
    EXPECT_EQ(d.Deadline(), 0u);
    EXPECT_EQ(d.Next(2000, e), Result::kKeyStringsWanted);
    d.AddKeyString(key, {0, 71, 0});
    d.SetKeyStringsPending(false);
    EXPECT_EQ(Drain(d, 2000), (std::vector<Out>{Ext(71), Key('a')}));
  }
}

TEST(InputDecoderKeyStrings, AnAddedSpellingReplacesTheBuiltInOne) {
  InputDecoder d;  // the FreeBSD console: ESC [ P is F4, ESC [ G is PgDn
  d.AddKeyString("\x1b[P", {0, 62, 0});
  d.AddKeyString("\x1b[G", {0, 81, 0});
  EXPECT_EQ(Decode("\x1b[P\x1b[G\x1b[Q", d), (std::vector<Out>{Ext(62), Ext(81), Ext(60)}));
}

// rxvt's terminfo numbers its F keys as the vt220 does: its F13 is Shift-F3, and what it
// sends for Ctrl-F5 and Shift-F11 is left to the built-in tables.
TEST(InputDecoderKeyStrings, RxvtTerminfoKeepsTheModifiedFunctionKeysItSends) {
  const struct {
    const char* cap;
    std::string_view spelling;
  } rxvt[] = {{"kf13", "\x1b[25~"}, {"kf20", "\x1b[34~"}, {"kf11", "\x1b[23~"}};
  InputDecoder d;
  for (const auto& r : rxvt) {
    for (const TerminfoKey& k : TerminfoKeys(TerminalFamily::FunctionKeys::kVt220)) {
      if (std::string_view(k.capname) == r.cap) d.AddKeyString(r.spelling, k.key);
    }
  }
  EXPECT_EQ(Decode("\x1b[25~\x1b[34~\x1b[23~\x1b[15^\x1b[23$", d),
            (std::vector<Out>{Ext(86, S), Ext(93, S), Ext(133), Ext(98, C), Ext(135, S)}));
}

TEST(InputDecoderKeyStrings, AModifiedFunctionKeyTheTablesDoNotKnowIsAdded) {
  InputDecoder d;
  d.AddKeyString("\x1b[Y", {0, 84, S});  // the FreeBSD console's Shift-F1
  EXPECT_EQ(Decode("\x1b[Y", d), std::vector<Out>{Ext(84, S)});
}

TEST(InputDecoderKeyStrings, ASpellingThatStartsAMouseReportWaitsForIt) {
  InputDecoder d;
  d.AddKeyString("\x1b[M", {0, 59, 0});  // F1 of the SCO console
  EXPECT_EQ(Decode("\x1b[M", d), std::vector<Out>{Ext(59)});
  EXPECT_EQ(Decode("\x1b[M !!", d), std::vector<Out>{Mouse(kLeftButton, 1, 1)});
}

TEST(InputDecoderKeyStrings, WithoutMouseReportsESCBracketMIsAKeyAtOnce) {
  InputDecoder d;
  d.SetMouseReports(false);
  d.AddKeyString("\x1b[M", {0, 59, 0});  // the FreeBSD console's F1
  Push(d, "\x1b[M", 1000);
  InputEvent e;
  ASSERT_EQ(d.Next(1000, e), Result::kEvent) << "no wait for a mouse report";
  EXPECT_EQ(e.key, (KeyStroke{0, 59, 0}));
  EXPECT_EQ(Decode("\x1b[M !!", d), (std::vector<Out>{Ext(59), Key(' '), Key('!'), Key('!')}));
}

// The FreeBSD console's Ctrl-Shift-F6 is ESC [ [, where the Linux console's F1 to F5 start.
TEST(InputDecoderKeyStrings, AWholeSpellingIsNotHeldForALongerBuiltInReading) {
  InputDecoder d;
  d.AddKeyString("\x1b[[", {0, 99, C});
  Push(d, "\x1b[[", 1000);
  InputEvent e;
  ASSERT_EQ(d.Next(1000, e), Result::kEvent);
  EXPECT_EQ(e.key, (KeyStroke{0, 99, C}));
  // With a letter typed at once after it: the key and the letter, not one unknown sequence
  // (nor the Linux console's F1: this terminal's key is ESC [ [).
  EXPECT_EQ(Decode("\x1b[[x", d), (std::vector<Out>{Ext(99, C), Key('x')}));
  EXPECT_EQ(Decode("\x1b[[A", d), (std::vector<Out>{Ext(99, C), Key('A')}));
}

// Split after any of its bytes, an added spelling waits in a copy of `base` for the rest and
// then is `want` alone.
void ExpectAddedSpellingWaitsAtEverySplitPoint(const InputDecoder& base, std::string_view bytes,
                                               const Out& want) {
  for (std::size_t k = 1; k < bytes.size(); ++k) {
    InputDecoder d = base;
    Push(d, bytes.substr(0, k), 1000);
    InputEvent e;
    EXPECT_EQ(d.Next(1000, e), Result::kIncomplete) << k;
    Push(d, bytes.substr(k), 1001);
    EXPECT_EQ(Drain(d, 1001), std::vector<Out>{want}) << k;
  }
}

TEST(InputDecoderKeyStrings, ALongerSpellingWaitsAtEverySplitPoint) {
  InputDecoder base;
  base.AddKeyString("\x1b[[1~", {0, 68, 0});
  ExpectAddedSpellingWaitsAtEverySplitPoint(base, "\x1b[[1~", Ext(68));
}

TEST(InputDecoderKeyStrings, ABackspaceSpellingOfOneByte) {
  InputDecoder d;
  d.AddKeyString("\x08", {8, 14, 0});
  EXPECT_EQ(Decode("\x08\x7f", d), (std::vector<Out>{Key(8, 14), Key(8, 14)}));
}

TEST(InputDecoderKeyStrings, ASpellingOfAnotherControlByteTakesOnlyTheBytesInItsTime) {
  InputDecoder d;
  d.AddKeyString("\x01@\r", {0, 60, 0});  // F2 of a Wyse terminal
  EXPECT_EQ(Decode("\x01@\r", d), std::vector<Out>{Ext(60)});
  Push(d, "\x01", 1000);
  Push(d, "@\r", 1600);  // read together, but typed long after the Ctrl-A
  EXPECT_EQ(Drain(d, 1600), (std::vector<Out>{Key(1, 0, C), Key('@'), Key(13, 28)}));
}

TEST(InputDecoderKeyStrings, ASpellingOfAnotherControlByteWaitsAtEverySplitPoint) {
  InputDecoder base;
  base.AddKeyString("\x01@\r", {0, 60, 0});
  ExpectAddedSpellingWaitsAtEverySplitPoint(base, "\x01@\r", Ext(60));
  InputDecoder alone = base;  // Ctrl-A typed on its own is itself once its time is out
  Push(alone, "\x01", 1000);
  InputEvent e;
  EXPECT_EQ(alone.Next(1000, e), Result::kIncomplete);
  EXPECT_EQ(alone.Deadline(), 1050u);
  EXPECT_EQ(Drain(alone, 1050), std::vector<Out>{Key(1, 0, C)});
}

// --- Floods ---------------------------------------------------------------------------------

// Many keys in one read come out as the same keys one at a time would, with key strings of
// an entry added (xterm's cursor keys in application mode, a Wyse F2 that starts with ^A).
TEST(InputDecoderFloods, ARunOfKeysInOneReadIsTheSameKeysAsEachAlone) {
  InputDecoder base;
  base.AddKeyString("\x1bOA", {0, 72, 0});
  base.AddKeyString("\x01@\r", {0, 60, 0});
  const std::string_view units[] = {"\x01", "\x1b\x1b", "\x1b[A", "\x1bOA", "\x01@\r",
                                    "\x1b[<0;10;5M", "\x1b]0;title\x07", "\x7f", "\xc3\xa9"};
  for (std::string_view unit : units) {
    SCOPED_TRACE(Spell(unit));
    const std::vector<Out> one = Decode(unit, base);
    std::string run;
    for (int i = 0; i < 5000; ++i) run += unit;
    InputDecoder d = base;
    Push(d, run, 1000);
    const std::vector<Out> all = Drain(d, 1000, 20000);
    ASSERT_EQ(all.size(), one.size() * 5000);
    for (std::size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i], one[i % one.size()]) << "at " << i;
  }
}

// Bytes taken out while more come in, in pieces of every size: the same keys as at once.
TEST(InputDecoderFloods, KeysTakenWhileMoreArriveComeOutAsAtOnce) {
  std::string stream;
  for (int i = 0; i < 300; ++i) stream += "a\x1b[A\x01\x1b[<0;10;5M\x1b[15;5~\xc3\xa9\x1b\x1b[B";
  const std::vector<Out> whole = [&] {
    InputDecoder d;
    Push(d, stream, 1000);
    return Drain(d, 1000, 20000);
  }();
  for (std::size_t piece : {1u, 2u, 7u, 100u, 4096u}) {
    SCOPED_TRACE(piece);
    InputDecoder d;
    std::vector<Out> got;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      Push(d, std::string_view(stream).substr(at, piece), 1000);
      for (InputEvent e;;) {
        const Result r = d.Next(1000, e);
        if (r == Result::kEvent)
          got.push_back(e.kind == InputEvent::Kind::kKey ? Out{Out::Kind::kKey, e.key, {}, {}}
                                                          : Out{Out::Kind::kMouse, {}, e.mouse, {}});
        else if (r == Result::kRejected)
          got.push_back(kRejected);
        else
          break;
      }
    }
    EXPECT_EQ(got, whole);
  }
}

// A sequence at the end of a long run waits for its rest like one on its own.
TEST(InputDecoderFloods, ASequenceCutAtTheEndOfALongRunWaitsForItsRest) {
  InputDecoder d;
  Push(d, std::string(10000, '\x01') + "\x1b[", 1000);
  InputEvent e;
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(d.Next(1000, e), Result::kEvent);
  EXPECT_EQ(d.Next(1000, e), Result::kIncomplete);
  Push(d, "A", 1010);
  EXPECT_EQ(Drain(d, 1010), std::vector<Out>{Ext(72)});
}

// --- Terminfo capabilities ------------------------------------------------------------------

TEST(TerminfoKeys, NameEachCapabilityOnceWithItsKeystroke) {
  std::set<std::string> names;
  for (const TerminfoKey& k : TerminfoKeys()) {
    EXPECT_TRUE(names.insert(k.capname).second) << k.capname;
  }
  const struct {
    const char* cap;
    KeyStroke key;
  } expected[] = {
      {"kf1", {0, 59, 0}},   {"kf10", {0, 68, 0}},      {"kf12", {0, 134, 0}},
      {"kf13", {0, 84, S}},  {"kf24", {0, 136, S}},     {"kf29", {0, 98, C}},
      {"kf37", {0, 94, C | S}}, {"kf49", {0, 104, A}},  {"kf60", {0, 140, A}},
      {"kcbt", {0, 15, S}},  {"kcuu1", {0, 72, 0}},     {"khome", {0, 71, 0}},
      {"kdch1", {0, 83, 0}}, {"knp", {0, 81, 0}},       {"kbs", {8, 14, 0}},
      {"kLFT", {0, 75, S}},  {"kUP5", {0, 141, C}},     {"kLFT3", {0, 155, A}},
      {"kHOM5", {0, 119, C}},
  };
  for (const auto& e : expected) {
    bool found = false;
    for (const TerminfoKey& k : TerminfoKeys()) {
      if (std::string_view(k.capname) == e.cap) {
        found = true;
        EXPECT_EQ(k.key, e.key) << e.cap;
      }
    }
    EXPECT_TRUE(found) << e.cap;
  }
}

}  // namespace
}  // namespace zentrel
