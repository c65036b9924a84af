// The whole program on the scripted backend, driven by keys and mouse reports the input
// spells, then led out of it (Esc a few times, Q, then F10, or Esc and, should that go
// back to the menu, Q and E).
// - the program ends through its exit (status 0; 1 only for a corrupt file), or at worst
//   runs out of script; it never runs on past a generous span of virtual time;
// - ZENTREL.CFG is read at start and written at most once, at the very end, as one record;
// - the fields no screen edits (sysop name, BBS name, reserved text) keep their bytes;
// - a corrupt file is left as it was;
// - every setting the dialogs changed passes check (an emptied time aside, which is
//   saved as a lone colon as it always was).
//
// Input: a flags byte (bits 0-1: the file at start: none, the defaults, the defaults with
// bytes changed, a short file; bit 2: no mouse; bits 3-4: the rows; bits 5-6: the display;
// bit 7: the last answer is F10 instead of Esc), a memory byte (top three bits set: only
// (bits 0-4) KB of memory free, so that windows and screen copies may not fit), for the
// changed or short file a count and its bytes, then steps of three bytes: kind (bits 0-2:
// what; bits 3-5: the time before it), then two arguments.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/commands/setting_table.h"
#include "app/commands/settings_check.h"
#include "app/config_record.h"
#include "app/setup_program.h"
#include "app/startup.h"
#include "fuzz_check.h"
#include "setting_field.h"
#include "platform/scripted/memory_file_system.h"
#include "platform/machine/platform.h"
#include "platform/scripted/scripted_host.h"

namespace {

using namespace zentrel;
using Bytes = std::vector<uint8_t>;

constexpr char kFile[] = "ZENTREL.CFG";
// The program may take this long after the script's last step before it must have ended.
constexpr uint64_t kGraceMs = 10ull * 60 * 1000;
constexpr std::size_t kMaxWaits = 2'000'000;
constexpr std::size_t kMaxSteps = 400;

// The scripted backend, stopping a program that keeps waiting long after its script.
class GuardedHost : public ScriptedHost {
 public:
  using ScriptedHost::ScriptedHost;
  bool WaitInput(uint64_t deadline_ms, InputEvent& event) override {
    FUZZ_CHECK(++waits_ <= kMaxWaits);
    FUZZ_CHECK(Now() <= LastEventTime() + kGraceMs);
    return ScriptedHost::WaitInput(deadline_ms, event);
  }

 private:
  std::size_t waits_ = 0;
};

// The keys the program and its dialogs answer to, and some they do not.
constexpr KeyStroke kKeys[] = {
    {13, 28, 0},        // Enter
    {27, 1, 0},         // Esc
    {9, 15, 0},         // Tab
    {0, 15, kLeftShift},  // Shift-Tab
    {0, 68, 0},         // F10
    {0, 59, 0},         // F1
    {0, 72, 0},         // Up
    {0, 80, 0},         // Down
    {0, 75, 0},         // Left
    {0, 77, 0},         // Right
    {0, 71, 0},         // Home
    {0, 79, 0},         // End
    {0, 73, 0},         // PgUp
    {0, 81, 0},         // PgDn
    {0, 82, 0},         // Ins
    {0, 83, 0},         // Del
    {8, 14, 0},         // Backspace
    {0, 32, kAlt},      // Alt-D
    {0, 98, kCtrl},     // Ctrl-F5
    {' ', 57, 0},       // Space
    {0, 72, kLeftShift},  // Shift-Up
    {0, 115, kCtrl},    // Ctrl-Left
    {0, 116, kCtrl},    // Ctrl-Right
    {0, 119, kCtrl},    // Ctrl-Home
};
constexpr char kCharacters[] = "ZDEBQSCYNzdebqsxA:\\.-0123456789";
constexpr uint64_t kGaps[8] = {0, 10, 30, 50, 200, 450, 600, 2500};

class Reader {
 public:
  Reader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

DisplayProfile ProfileOf(int n) {
  switch (n) {
    case 1: return DisplayProfile::VgaMono();
    case 2: return DisplayProfile::Ega(true);
    case 3: return DisplayProfile::Cga();
    default: return DisplayProfile::VgaColour();
  }
}

Bytes DefaultFile() {
  ConfigRecord record;
  record.InsertTimeColons();
  return Bytes(record.Data().begin(), record.Data().end());
}

// The bytes of the fields that no screen edits: sysop name, BBS name, reserved text.
Bytes UneditedBytes(const Bytes& file) {
  Bytes b(file.begin() + 48, file.begin() + 115);
  b.insert(b.end(), file.begin() + 119, file.begin() + 130);
  return b;
}

// Every setting whose bytes the save changed passes check: nothing of it in its lines.
void CheckChangedSettings(const Bytes& before, const Bytes& after) {
  ConfigRecord::Bytes saved;
  std::copy(after.begin(), after.end(), saved.begin());
  const std::vector<std::string> lines = CheckConfigBytes(saved, false, true);
  for (const Setting& setting : AllSettings()) {
    const auto [first, end] = FieldBytes(setting);
    const auto from = static_cast<std::ptrdiff_t>(first), to = static_cast<std::ptrdiff_t>(end);
    if (std::equal(before.begin() + from, before.begin() + to, after.begin() + from)) continue;
    if (setting.kind == SettingKind::kTime && after[setting.offset] == 1 && after[setting.offset + 1] == ':')
      continue;  // emptied
    const std::string name = std::string(setting.name) + ":";
    for (const std::string& line : lines) {
      if (line.starts_with(name)) std::fprintf(stderr, "changed and odd: %s\n", line.c_str());
      FUZZ_CHECK(!line.starts_with(name));
    }
  }
}

class Script {
 public:
  explicit Script(GuardedHost& host) : host_(host) {}
  void Key(KeyStroke k, uint64_t gap) {
    at_ += gap;
    host_.KeyAt(at_, k);
  }
  void Mouse(uint8_t buttons, int column, int row, uint64_t gap) {
    at_ += gap;
    buttons_ = buttons;
    host_.MouseAt(at_, buttons, column, row);
  }
  uint8_t Buttons() const { return buttons_; }

 private:
  GuardedHost& host_;
  uint64_t at_ = 1000;
  uint8_t buttons_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Reader in(data, size);
  const uint8_t flags = in.Byte();
  const int file_mode = flags & 3;
  const bool mouse = (flags & 4) == 0;
  static constexpr int kRows[4] = {25, 25, 43, 50};
  const int rows = kRows[(flags >> 3) & 3];
  const bool save_at_end = (flags & 0x80) != 0;
  const uint8_t memory = in.Byte();
  const bool little_memory = (memory & 0xE0) == 0xE0;

  GuardedHost host(rows, ProfileOf((flags >> 5) & 3));
  host.SetMouse(mouse);
  MemoryFileSystem files;
  Platform platform(host, files);
  InstallPlatform(&platform);
  if (little_memory) platform.SetFreeMemory((memory & 0x1F) * 1024u);

  Bytes original;
  if (file_mode == 1 || file_mode == 2) {
    original = DefaultFile();
    if (file_mode == 2) {
      for (int n = in.Byte() % 16; n > 0; --n) {
        const std::size_t offset = (static_cast<std::size_t>(in.Byte()) << 8 | in.Byte()) % 290;
        original[offset] = in.Byte();
      }
    }
    files.files[kFile] = original;
  } else if (file_mode == 3) {
    original.assign(in.Byte() % 40 + (in.Byte() & 1) * 250, 0x41);
    files.files[kFile] = original;
  }
  const bool corrupt = file_mode == 3;
  const bool had_file = file_mode != 0;

  Script script(host);
  for (std::size_t step = 0; step < kMaxSteps && !in.Empty(); ++step) {
    const uint8_t kind = in.Byte();
    const uint8_t a = in.Byte(), b = in.Byte();
    const uint64_t gap = kGaps[(kind >> 3) & 7];
    const int column = 1 + a % 80, row = 1 + b % rows;
    switch (kind & 7) {
      case 0: case 1: case 2:
        script.Key(kKeys[a % std::size(kKeys)], gap);
        break;
      case 3:
        script.Key(KeyStroke{static_cast<uint8_t>(kCharacters[a % (sizeof kCharacters - 1)]), 0, 0}, gap);
        break;
      case 4:  // a click
        script.Mouse(kLeftButton, column, row, gap);
        script.Mouse(0, column, row, 30);
        break;
      case 5:  // a press: left, right, both or middle, held until let go
        script.Mouse(static_cast<uint8_t>(1 + (kind >> 6)), column, row, gap);
        break;
      case 6:  // the pointer moves, the buttons as they are
        script.Mouse(script.Buttons(), column, row, gap);
        break;
      default:  // every button let go
        script.Mouse(0, column, row, gap);
        break;
    }
  }

  // The way out: buttons let go, boxes, dialogs and menus left, then the exit prompt.
  if (script.Buttons() != 0) script.Mouse(0, 1, rows, 50);
  for (int i = 0; i < 4; ++i) script.Key({27, 1, 0}, i == 0 ? 1000 : 200);
  script.Key({'Q', 0, 0}, 200);
  if (save_at_end) {
    script.Key({0, 68, 0}, 200);
  } else {
    script.Key({27, 1, 0}, 200);
    script.Key({'Q', 0, 0}, 200);
    script.Key({'E', 0, 0}, 200);
  }

  ConfigRecord record;
  bool ended = false;
  int status = -1;
  try {
    StartToolkit();
    RunSetupProgram(record);
  } catch (const ScriptedExit& e) {
    ended = true;
    status = e.status;
  } catch (const ScriptExhausted&) {
  }
  // Run by hand with ZENTREL_FUZZ_VERBOSE=1 on one input: how the program ended.
  static const bool verbose = std::getenv("ZENTREL_FUZZ_VERBOSE") != nullptr;
  if (verbose) {
    std::fprintf(stderr, "%s, status %d, virtual time %llu ms, file operations:", ended ? "ended" : "script ran out",
                 status, static_cast<unsigned long long>(host.Now()));
    for (const std::string& op : files.Log()) std::fprintf(stderr, " [%s]", op.c_str());
    std::fprintf(stderr, "\n");
  }

  const std::vector<std::string>& log = files.Log();
  // Out of memory, the toolkit ends the program with one line and status 0, maybe before
  // the file was read.
  const std::string& console = platform.ConsoleText();
  const bool fatal = ended && (console.starts_with("DerIZI error: ") || console.starts_with("derEVID error: "));
  if (fatal) {
    FUZZ_CHECK(little_memory);
    FUZZ_CHECK(status == 0);
    FUZZ_CHECK(console.find('\n') == console.size() - 1);
    FUZZ_CHECK(files.files.size() == (had_file ? 1u : 0u));
    if (had_file) FUZZ_CHECK(files.files[kFile] == original);
    FUZZ_CHECK(log.empty() || log.back() == "close" || log.back() == std::string("examine ") + kFile ||
               log.back() == std::string("lock ") + kFile);
    for (const std::string& op : log) FUZZ_CHECK(op != "write");
    InstallPlatform(nullptr);
    return 0;
  }
  // The lock, then the file read at the start.
  const std::string name = kFile;
  FUZZ_CHECK(log.size() >= 2 && log[0] == "lock " + name && log[1] == "examine " + name);
  if (had_file) FUZZ_CHECK(log.size() >= 5 && log[2] == "open " + name && log[3] == "read" && log[4] == "close");
  if (corrupt) {
    FUZZ_CHECK(!ended || status == 1);
    FUZZ_CHECK(files.files[kFile] == original);
    FUZZ_CHECK(log.size() == 5);
  } else {
    if (ended) {
      FUZZ_CHECK(status == 0);
      FUZZ_CHECK(console == "Exit from Setup\n\n");
    }
    // From then on nothing but one save as the last thing: a look whether the file
    // changed on disk (reading it again), then the record written.
    const std::size_t at = had_file ? 5 : 2;
    const bool saved = log.size() > at;
    if (saved) {
      FUZZ_CHECK(ended);
      const std::size_t look = had_file ? 4 : 1;
      FUZZ_CHECK(log.size() == at + look + 3);
      FUZZ_CHECK(log[at] == "examine " + name);
      if (had_file) FUZZ_CHECK(log[at + 1] == "open " + name && log[at + 2] == "read" && log[at + 3] == "close");
      const std::size_t write = at + look;
      FUZZ_CHECK(log[write] == "create " + name && log[write + 1] == "write" && log[write + 2] == "close");
    }
    if (files.Exists(kFile)) {
      const Bytes& now = files.files[kFile];
      FUZZ_CHECK(now.size() == ConfigRecord::kSize);
      if (!saved) FUZZ_CHECK(now == original);
      FUZZ_CHECK(UneditedBytes(now) == UneditedBytes(had_file ? original : DefaultFile()));
      if (saved) CheckChangedSettings(had_file ? original : DefaultFile(), now);
    } else {
      FUZZ_CHECK(!saved && !had_file);
    }
  }
  InstallPlatform(nullptr);
  return 0;
}
