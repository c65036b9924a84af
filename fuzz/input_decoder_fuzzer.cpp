// Any bytes from the terminal, in chunks that arrive at times moving forward, through the
// input decoder, driven the way the terminal backend drives it: Next until it has nothing
// more, and again at Deadline() when a sequence waits for its time to run out.
// - only keystrokes a PC keyboard gives and mouse reports inside the screen come out;
// - every event or rejection takes bytes, a wait ends at a later deadline, so the number
//   of calls stays bounded by the bytes;
// - a letter typed a second after everything else comes out, and comes out last;
// - what comes out depends on the bytes and the times they arrived alone: a program that
//   reads everything only at the end gets the same keys and mouse reports.
//
// Input: a flags byte (bit 0: single-byte characters instead of UTF-8; bit 1: the key
// strings an xterm-like terminfo entry adds; bit 2: key strings spelled by the input;
// bits 3-7: the screen's rows - 1), the input's key strings if asked for, then chunks: a
// header byte (bits 0-3: length - 1, bits 4-6: the gap before it, bit 7: the program comes
// late and reads it only with the next chunk; deadlines it keeps), then the chunk's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "fuzz_check.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/key_table.h"

namespace {

using namespace zentrel;

using Stroke = std::tuple<uint8_t, uint8_t, uint8_t>;

Stroke Of(KeyStroke k) { return {k.ch, k.scan, k.shift}; }

constexpr uint8_t kModifierSets[] = {
    0, kLeftShift, kCtrl, kAlt, kLeftShift | kCtrl, kLeftShift | kAlt, kCtrl | kAlt,
    kLeftShift | kCtrl | kAlt};

// Every keystroke the decoder's tables can give.
std::set<Stroke> PcKeystrokes() {
  std::set<Stroke> s;
  for (int b = 0; b < 128; ++b) s.insert(Of(PlainByteStroke(static_cast<uint8_t>(b))));
  for (int b = 0; b < 256; ++b) {
    KeyStroke k;
    if (AltByteStroke(static_cast<uint8_t>(b), k)) s.insert(Of(k));
  }
  // Typed characters from 128 up, as code page 437.
  for (int c = 128; c < 256; ++c) s.insert({static_cast<uint8_t>(c), 0, 0});
  for (int key = static_cast<int>(PcKey::kF1); key <= static_cast<int>(PcKey::kBackTab); ++key)
    for (uint8_t shift : kModifierSets) s.insert(Of(PcKeyStroke(static_cast<PcKey>(key), shift)));
  // The keypad in application mode, with any modifiers.
  for (int f = 0x40; f < 0x7F; ++f) {
    if (const uint8_t ch = Ss3KeypadChar(static_cast<uint8_t>(f))) {
      for (uint8_t shift : kModifierSets) {
        KeyStroke k = PlainByteStroke(ch);
        k.shift |= shift;
        s.insert(Of(k));
      }
    }
  }
  return s;
}

const std::set<Stroke>& Allowed() {
  static const std::set<Stroke> allowed = PcKeystrokes();
  return allowed;
}

// A few spellings of an xterm-like terminfo entry, of the Linux console's and of a
// terminal whose function keys start with a control byte other than Esc.
struct Spelling {
  const char* bytes;
  const char* capname;
};
constexpr Spelling kTerminfoLike[] = {
    {"\x1bOA", "kcuu1"},   {"\x1bOB", "kcud1"},     {"\x1bOD", "kcub1"},   {"\x1bOC", "kcuf1"},
    {"\x1bOH", "khome"},   {"\x1bOF", "kend"},      {"\x1b[5~", "kpp"},    {"\x1b[6~", "knp"},
    {"\x1b[2~", "kich1"},  {"\x1b[3~", "kdch1"},    {"\x1bOP", "kf1"},     {"\x1b[15~", "kf5"},
    {"\x1b[1;2P", "kf13"}, {"\x1b[15;5~", "kf29"},  {"\x1b[Z", "kcbt"},    {"\x7f", "kbs"},
    {"\x1bOM", "kent"},    {"\x1b[1;3A", "kUP3"},   {"\x1b[1;2A", "kri"},  {"\x1b[[A", "kf1"},
    {"\x1b[4~", "kend"},   {"\x1b[E", "kb2"},       {"\x01@\r", "kf2"},    {"\x01" "A\r", "kf3"},
};

KeyStroke TerminfoKeyOf(const char* capname) {
  for (const TerminfoKey& k : TerminfoKeys())
    if (std::string(k.capname) == capname) return k.key;
  FUZZ_CHECK(false);
  return {};
}

class Reader {
 public:
  Reader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Take(std::size_t n) {
    n = std::min(n, size_ - at_);
    std::string s(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return s;
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

constexpr uint64_t kGaps[8] = {0, 1, 10, 49, 50, 120, 499, 700};

class Driver {
 public:
  Driver(InputDecoder& decoder, const std::set<Stroke>& added, int rows)
      : decoder_(decoder), added_(added), rows_(rows) {}

  // Bytes that arrive at `arrival`; before they do, the program wakes for any deadline.
  // A program that reads late reads nothing before the end.
  void Arrive(const std::string& bytes, uint64_t arrival, bool read_now, bool late = false) {
    if (!late) ResolveUntil(arrival);
    now_ = arrival;
    decoder_.Push(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), now_);
    pushed_ += bytes.size();
    ++pushes_;
    if (read_now && !late) Drain();
  }
  // Reads at every deadline up to `until`.
  void ResolveUntil(uint64_t until) {
    for (;;) {
      const uint64_t d = decoder_.Deadline();
      if (d > until) break;
      now_ = std::max(now_, d);
      Drain();
    }
  }
  void Finish() {
    Drain();
    ResolveUntil(UINT64_MAX - 1);
    InputEvent e;
    FUZZ_CHECK(decoder_.Next(now_ + 100000, e) == InputDecoder::Result::kEmpty);
    FUZZ_CHECK(decoder_.Deadline() == UINT64_MAX);
  }
  uint64_t Now() const { return now_; }
  const std::vector<InputEvent>& Events() const { return events_; }

 private:
  void Drain() {
    for (;;) {
      ++calls_;
      // Each byte can end one event or rejection and wait at most a few deadlines.
      FUZZ_CHECK(calls_ <= 8 * pushed_ + 4 * pushes_ + 16);
      InputEvent e;
      const InputDecoder::Result r = decoder_.Next(now_, e);
      if (r == InputDecoder::Result::kEmpty) {
        FUZZ_CHECK(decoder_.Deadline() == UINT64_MAX);
        return;
      }
      if (r == InputDecoder::Result::kIncomplete) {
        const uint64_t d = decoder_.Deadline();
        FUZZ_CHECK(d != UINT64_MAX);
        FUZZ_CHECK(d > now_);
        return;
      }
      if (r == InputDecoder::Result::kRejected) continue;
      if (r == InputDecoder::Result::kReply) {
        // An answer of the terminal is one of the two kinds it may be, never a key.
        FUZZ_CHECK(decoder_.Reply().kind != TerminalReply::Kind::kNone);
        continue;
      }
      FUZZ_CHECK(r == InputDecoder::Result::kEvent);
      Check(e);
      events_.push_back(e);
    }
  }
  void Check(const InputEvent& e) {
    if (e.kind == InputEvent::Kind::kKey) {
      FUZZ_CHECK(Allowed().count(Of(e.key)) == 1 || added_.count(Of(e.key)) == 1);
      return;
    }
    FUZZ_CHECK(e.kind == InputEvent::Kind::kMouse);
    FUZZ_CHECK(e.mouse.column >= 1 && e.mouse.column <= 80);
    FUZZ_CHECK(e.mouse.row >= 1 && e.mouse.row <= rows_);
    FUZZ_CHECK(e.mouse.buttons <= 7);
    FUZZ_CHECK(e.mouse.buttons == decoder_.ButtonsHeld());
  }

  InputDecoder& decoder_;
  const std::set<Stroke>& added_;  // the keystrokes of the key strings added
  int rows_;
  uint64_t now_ = 1000;
  std::size_t pushed_ = 0, pushes_ = 0, calls_ = 0;
  std::vector<InputEvent> events_;
};

struct Chunk {
  std::string bytes;
  uint64_t at_ms;
  bool read_now;
};

// Decodes the chunks, then a letter a second after them; answers what came out.
std::vector<InputEvent> Run(const std::vector<Chunk>& chunks, uint8_t flags,
                            const std::vector<std::pair<std::string, KeyStroke>>& strings,
                            bool read_late) {
  const int rows = 1 + (flags >> 3);
  InputDecoder decoder;
  decoder.SetUtf8((flags & 1) == 0);
  decoder.SetArea(80, rows);
  std::set<Stroke> added;
  for (const auto& [bytes, key] : strings) {
    decoder.AddKeyString(bytes, key);
    added.insert(Of(key));
  }
  Driver driver(decoder, added, rows);
  for (const Chunk& c : chunks) driver.Arrive(c.bytes, c.at_ms, c.read_now, read_late);
  // A second later the user types a letter: whatever came before, it is read as itself.
  const uint64_t end = (chunks.empty() ? 1000 : chunks.back().at_ms) + 1000;
  driver.Arrive("z", end, true, read_late);
  driver.Finish();
  const std::vector<InputEvent>& events = driver.Events();
  FUZZ_CHECK(!events.empty());
  FUZZ_CHECK(events.back().kind == InputEvent::Kind::kKey);
  FUZZ_CHECK(events.back().key == (KeyStroke{'z', 0, 0}));
  return events;
}

void Print(const char* name, const std::vector<InputEvent>& events) {
  std::fprintf(stderr, "%s:", name);
  for (const InputEvent& e : events) {
    if (e.kind == InputEvent::Kind::kKey)
      std::fprintf(stderr, " {%d,%d,%d}", e.key.ch, e.key.scan, e.key.shift);
    else
      std::fprintf(stderr, " mouse{%d at %d,%d}", e.mouse.buttons, e.mouse.column, e.mouse.row);
  }
  std::fprintf(stderr, "\n");
}

bool Same(const InputEvent& a, const InputEvent& b) {
  if (a.kind != b.kind) return false;
  return a.kind == InputEvent::Kind::kKey ? a.key == b.key : a.mouse == b.mouse;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Reader in(data, size);
  const uint8_t flags = in.Byte();
  std::vector<std::pair<std::string, KeyStroke>> strings;
  if (flags & 2) {
    for (const Spelling& s : kTerminfoLike) strings.emplace_back(s.bytes, TerminfoKeyOf(s.capname));
  }
  if (flags & 4) {
    const std::vector<TerminfoKey>& keys = TerminfoKeys();
    const int count = 1 + in.Byte() % 4;
    for (int i = 0; i < count; ++i) {
      std::string bytes = in.Take(1 + in.Byte() % 6);
      strings.emplace_back(std::move(bytes), keys[in.Byte() % keys.size()].key);
    }
  }
  std::vector<Chunk> chunks;
  uint64_t at = 1000;
  while (!in.Empty()) {
    const uint8_t header = in.Byte();
    std::string bytes = in.Take(1 + (header & 15));
    if (bytes.empty()) break;
    at += kGaps[(header >> 4) & 7];
    chunks.push_back({std::move(bytes), at, (header & 0x80) == 0});
  }
  // Read as they come, or all at the end: the bytes' arrival times alone decide.
  const std::vector<InputEvent> prompt = Run(chunks, flags, strings, false);
  const std::vector<InputEvent> late = Run(chunks, flags, strings, true);
  // Run by hand with ZENTREL_FUZZ_VERBOSE=1 on one input: the chunks and what came out.
  static const bool verbose = std::getenv("ZENTREL_FUZZ_VERBOSE") != nullptr;
  if (verbose) {
    for (const auto& [bytes, key] : strings) {
      std::fprintf(stderr, "key string");
      for (unsigned char b : bytes) std::fprintf(stderr, " %02x", b);
      std::fprintf(stderr, " = {%d,%d,%d}\n", key.ch, key.scan, key.shift);
    }
    for (const Chunk& c : chunks) {
      std::fprintf(stderr, "at %llu%s:", static_cast<unsigned long long>(c.at_ms), c.read_now ? "" : " (read later)");
      for (unsigned char b : c.bytes) std::fprintf(stderr, " %02x", b);
      std::fprintf(stderr, "\n");
    }
    Print("read as they come", prompt);
    Print("read at the end", late);
  }
  FUZZ_CHECK(prompt.size() == late.size());
  for (std::size_t i = 0; i < prompt.size(); ++i) FUZZ_CHECK(Same(prompt[i], late[i]));
  return 0;
}
