#pragma once
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/input_event.h"
#include "platform/terminal/key_table.h"
#include "platform/terminal/terminal_family.h"
#include "platform/terminal/terminal_reply.h"

namespace zentrel {

// Turns the bytes a terminal sends into PC keystrokes and mouse reports. Bytes go in with
// the time they arrived; Next takes them out one event at a time. An Esc that may start a
// sequence waits for its time to run out, so Next is called again at Deadline().
// A byte belongs to a sequence only when it arrived in the sequence's time: an Esc and a
// letter 60 ms after it are Esc and the letter, however late Next is called.
// It never reads a file descriptor and never looks at a clock of its own.
class InputDecoder {
 public:
  enum class Result { kEvent, kIncomplete, kRejected, kEmpty, kReply, kKeyStringsWanted };

  InputDecoder();

  // Adds or replaces a key spelling: the terminal host adds the key strings of the entry,
  // which win over the built-in readings of the same bytes (vt100's ESC O x is F10, the
  // Linux console's ESC Tab is Shift-Tab). The built-in readings stay for the rest.
  void AddKeyString(std::string_view bytes, KeyStroke key);
  // Whether key spellings are still to be added. While they are, bytes that would be read
  // with them are not read: Next answers kKeyStringsWanted, taking nothing, and is called
  // again once they are added and this is off. The terminal's answers are read without them.
  void SetKeyStringsPending(bool pending) { key_strings_pending_ = pending; }
  // The terminal the bytes come from. rxvt sends the keypad's cursor keys as ESC O w, x ...
  // in application mode (its digits come as digits with NumLock on), so there those are
  // cursor keys; elsewhere they are the keypad's characters, as DEC's terminals send them.
  void SetFamily(const TerminalFamily& family);
  // Whether mouse reporting is on. Off, ESC [ M starts no X10 mouse report and is read at
  // once (the FreeBSD console's F1).
  void SetMouseReports(bool on);
  // Characters >= 0x80: UTF-8 (default) decoded and mapped to code page 437 with
  // UnicodeToCp437 (characters it has no code for are dropped, and so are those whose
  // code is below 32 or 127: typed, U+2190 would be Esc), or, when false, single bytes
  // read as ISO-8859-1 and mapped the same way.
  void SetUtf8(bool utf8);
  // Mouse cells are clamped to columns 1..columns and rows 1..rows.
  void SetArea(int columns, int rows);

  void Push(const uint8_t* bytes, std::size_t size, uint64_t now_ms);
  // kEvent: event filled (key or mouse). kIncomplete: the bytes so far start a sequence
  // that is not finished; call again at Deadline(). kRejected: a complete sequence that
  // means nothing here (terminal replies, focus reports, unknown CSI/SS3/OSC/DCS, a
  // malformed mouse report) was discarded; call again. kEmpty: nothing left. kReply: the
  // terminal's answer to a query (its version report or secondary device attributes),
  // which Reply() holds until the next call; call again. kKeyStringsWanted: see
  // SetKeyStringsPending.
  Result Next(uint64_t now_ms, InputEvent& event);
  const TerminalReply& Reply() const { return reply_; }
  // When a sequence is pending: the time at which Next resolves it by force (a lone Esc,
  // ESC [, ESC O, ESC P or ESC ] with nothing after them: 50 ms after the Esc arrived; a
  // longer start of a sequence: 500 ms); else UINT64_MAX. Typed, ESC [ and ESC O are Alt-[
  // and Alt-Shift-O: a terminal sends the rest of its sequence at once. 0 while bytes wait
  // for the key spellings.
  uint64_t Deadline() const;

  // The mouse buttons held after the last report.
  uint8_t ButtonsHeld() const { return buttons_; }

  // A byte from the terminal and the time it arrived.
  struct Byte {
    uint8_t value;
    uint64_t time;
  };

 private:
  // What a mouse report does to the buttons held.
  struct MouseChange {
    enum class Op : uint8_t { kPress, kRelease, kReleaseAll, kMove } op = Op::kMove;
    uint8_t button = 0;
    int column = 1, row = 1;
  };
  // What the bytes at the front of the queue come to.
  struct Step {
    enum class Kind : uint8_t { kNothing, kWait, kKey, kMouse, kReject, kDrop, kReply, kKeyStrings };
    Kind kind = Kind::kNothing;
    std::size_t length = 0;  // bytes taken from the front
    uint64_t deadline = UINT64_MAX;
    KeyStroke key;
    MouseChange mouse;
  };
  // The bytes of the sequence at the front that arrived in its time.
  struct Window;
  struct CsiParameters;

  Step Look(uint64_t now_ms) const;
  static Step KeyStringsWanted();
  Step LookAtEscape(const Window& w, uint64_t now_ms) const;
  Step LookAtCharacter(uint64_t now_ms) const;
  Step LookAtControlString(const Window& w, uint64_t now_ms) const;
  // ESC at position p and '[' (or 'O') after it.
  Step LookAtCsi(const Window& w, std::size_t p, uint64_t now_ms) const;
  Step LookAtSs3(const Window& w, std::size_t p, uint64_t now_ms) const;
  Step LookAtX10Mouse(const Window& w, std::size_t p, uint64_t now_ms) const;
  Step DecodeCsi(const CsiParameters& c, uint8_t final_byte, std::size_t length,
                 uint8_t shift) const;
  enum class MouseForm : uint8_t { kSgrPress, kSgrRelease, kX10 };
  Step MouseStep(int code, int column, int row, MouseForm form, std::size_t length) const;
  // A spelling added with AddKeyString that the front of the queue starts with.
  // may_grow: the bytes so far also start a longer one.
  Step MatchKeyString(const Window& w, bool& may_grow) const;
  // The bytes of the window start what may still become a mouse report.
  bool MayBecomeMouseReport(const Window& w) const;
  // Whether the bytes after an Esc may still grow into one of the terminal's answers.
  static bool MayBecomeAnswer(const Window& w);
  bool Expired(uint64_t deadline, uint64_t now_ms) const;
  // ESC and (at p + 1) the introducer '[' or 'O' with nothing after it in the Esc's time:
  // still waiting, Alt with the introducer, or (after ESC ESC) the first Esc alone.
  Step IntroducerAlone(const Window& w, std::size_t p, uint64_t now_ms) const;
  Step Unfinished(const Window& w, uint64_t deadline, uint64_t now_ms) const;

  // The bytes not decoded yet, oldest first. Taking bytes from the front moves its start;
  // what is left moves to the beginning once more has been taken than is left, so every
  // byte is copied at most once more on average and the storage is that of one read and
  // an unfinished sequence.
  class ByteQueue {
   public:
    const Byte& operator[](std::size_t i) const { return store_[head_ + i]; }
    std::size_t size() const { return store_.size() - head_; }
    bool empty() const { return head_ == store_.size(); }
    const Byte& back() const { return store_.back(); }
    void Append(const uint8_t* bytes, std::size_t size, uint64_t time);
    void TakeFront(std::size_t count);

   private:
    std::vector<Byte> store_;
    std::size_t head_ = 0;
  };

  ByteQueue bytes_;
  // The spellings added with AddKeyString in byte order, so that those that go on from the
  // bytes matched so far are one stretch of it, narrowed byte by byte.
  struct Spelling {
    std::string bytes;
    KeyStroke key;
  };
  // Put in order when first matched after an addition (a lookup changes no reading).
  mutable std::vector<Spelling> strings_;
  mutable bool strings_sorted_ = true;
  void SortKeyStrings() const;
  std::bitset<256> first_bytes_;  // the bytes the spellings start with
  std::size_t longest_string_ = 0;
  bool key_strings_pending_ = false;
  bool utf8_ = true;
  bool keypad_cursor_keys_ = false;
  bool mouse_reports_ = true;
  int columns_ = 80, rows_ = 25;
  uint8_t buttons_ = 0;
  TerminalReply reply_;
};

}  // namespace zentrel
