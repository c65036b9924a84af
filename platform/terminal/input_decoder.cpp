#include "platform/terminal/input_decoder.h"

#include <algorithm>

#include "platform/machine/cp437.h"

namespace zentrel {

namespace {

constexpr uint8_t kEsc = 0x1B;
// How long an Esc waits for the byte that would make it the start of a sequence, and how
// long a started sequence waits for the rest of it.
constexpr uint64_t kEscWaitMs = 50;
constexpr uint64_t kSequenceWaitMs = 500;
// A sequence longer than this is given up as garbage.
constexpr std::size_t kMaxSequence = 4096;
constexpr std::size_t kMaxParameters = 16;

bool Between(uint8_t b, uint8_t lo, uint8_t hi) { return b >= lo && b <= hi; }

// The time by which byte n of a sequence that began at t0 must arrive to be part of it:
// after an Esc, its introducer ('[', 'O' ...; after ESC ESC, rxvt's Alt, the second Esc
// and the introducer) and the byte after it in the Esc's time (a terminal writes ESC [ A
// at once; typed, ESC and '[' are Alt-[); the rest in the sequence's.
template <typename Bytes>
uint64_t ByteDeadline(const Bytes& bytes, std::size_t n) {
  const uint8_t first = bytes[0].value;
  const bool esc_time =
      n == 1 || (first == kEsc && (n == 2 || (n == 3 && bytes[1].value == kEsc)));
  return bytes[0].time + (esc_time ? kEscWaitMs : kSequenceWaitMs);
}

// A code page 437 code that can stand as a typed character: the codes below 32 and 127
// have glyphs too (the arrow U+2190 is 27), but typed they would act as Esc, Enter and
// the other control keys.
bool Typable(int code) { return code >= 32 && code != 127 && code <= 255; }

}  // namespace

// The bytes of the sequence at the front that arrived in its time: the byte after a control
// byte (and the second after an Esc) within 50 ms of it, the rest within 500 ms. It is
// found out only as far as a reading asks (Has), so a key costs the bytes it is made of,
// not the whole of what arrived with it.
struct InputDecoder::Window {
  const ByteQueue& bytes;
  uint64_t t0 = 0;
  mutable std::size_t n = 1;   // bytes known to be in it
  mutable bool whole = false;  // n is all of it: the next byte is not there, late or too many

  explicit Window(const ByteQueue& queue) : bytes(queue), t0(queue[0].time) {}
  uint8_t operator[](std::size_t i) const { return bytes[i].value; }
  // Whether byte i is in the window.
  bool Has(std::size_t i) const {
    while (i >= n && !whole) {
      if (n < bytes.size() && n < kMaxSequence && bytes[n].time < ByteDeadline(bytes, n))
        ++n;
      else
        whole = true;
    }
    return i < n;
  }
  // The number of bytes in the window (after a Has that answered false, known already).
  std::size_t Count() const {
    Has(kMaxSequence);
    return n;
  }
};

// The parameters of a control sequence. "ESC [ 1 ; 5 A" has the parameters 1 and 5;
// "ESC [ < 0 ; 75 ; 20 M" has the marker '<' and the parameters 0, 75 and 20.
struct InputDecoder::CsiParameters {
  uint8_t marker = 0;
  std::size_t count = 0;
  int values[kMaxParameters] = {};
  bool present[kMaxParameters] = {};
  int intermediates = 0;
  bool odd = false;  // sub-parameters, a late marker, too many parameters

  void Add(uint8_t b, bool first) {
    if (first && Between(b, '<', '?')) {
      marker = b;
    } else if (Between(b, '0', '9')) {
      if (intermediates) odd = true;
      if (count == 0) count = 1;
      if (count > kMaxParameters) return;
      int& v = values[count - 1];
      v = std::min(v * 10 + (b - '0'), 99999);
      present[count - 1] = true;
    } else if (b == ';') {
      if (count == 0) count = 1;
      ++count;
      if (count > kMaxParameters) odd = true;
    } else {
      odd = true;
    }
  }
  bool AllPresent() const {
    for (std::size_t i = 0; i < count && i < kMaxParameters; ++i) {
      if (!present[i]) return false;
    }
    return true;
  }
  // rxvt's ESC [ 2 $ (Shift-Ins): '$' ends a sequence of one plain number.
  bool RxvtNumber() const {
    return marker == 0 && count == 1 && present[0] && !odd && intermediates == 0;
  }
};

InputDecoder::InputDecoder() = default;

void InputDecoder::AddKeyString(std::string_view bytes, KeyStroke key) {
  if (bytes.empty()) return;
  // Put in order once, when the next bytes are read (an entry has a hundred and more).
  strings_.push_back(Spelling{std::string(bytes), key});
  strings_sorted_ = false;
  first_bytes_.set(static_cast<uint8_t>(bytes[0]));
  longest_string_ = std::max(longest_string_, bytes.size());
}

void InputDecoder::SetFamily(const TerminalFamily& family) {
  keypad_cursor_keys_ = family.KeypadCursorKeys();
}

void InputDecoder::SetMouseReports(bool on) { mouse_reports_ = on; }

void InputDecoder::SetUtf8(bool utf8) { utf8_ = utf8; }

void InputDecoder::SetArea(int columns, int rows) {
  columns_ = std::max(columns, 1);
  rows_ = std::max(rows, 1);
}

void InputDecoder::ByteQueue::Append(const uint8_t* bytes, std::size_t size, uint64_t time) {
  for (std::size_t i = 0; i < size; ++i) store_.push_back({bytes[i], time});
}

void InputDecoder::ByteQueue::TakeFront(std::size_t count) {
  head_ += std::min(count, size());
  if (head_ == store_.size()) {
    store_.clear();
    head_ = 0;
  } else if (head_ > store_.size() - head_) {
    store_.erase(store_.begin(), store_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
}

void InputDecoder::Push(const uint8_t* bytes, std::size_t size, uint64_t now_ms) {
  bytes_.Append(bytes, size, now_ms);
}

void InputDecoder::SortKeyStrings() const {
  // In byte order; of the same bytes, the one added last stays.
  std::stable_sort(strings_.begin(), strings_.end(),
                   [](const Spelling& a, const Spelling& b) { return a.bytes < b.bytes; });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < strings_.size(); ++i) {
    if (i + 1 < strings_.size() && strings_[i + 1].bytes == strings_[i].bytes) continue;
    if (kept != i) strings_[kept] = std::move(strings_[i]);
    ++kept;
  }
  strings_.resize(kept);
  strings_sorted_ = true;
}

InputDecoder::Result InputDecoder::Next(uint64_t now_ms, InputEvent& event) {
  for (;;) {
    const Step s = Look(now_ms);
    if (s.kind == Step::Kind::kNothing) return Result::kEmpty;
    if (s.kind == Step::Kind::kWait) return Result::kIncomplete;
    if (s.kind == Step::Kind::kKeyStrings) return Result::kKeyStringsWanted;
    const std::size_t length = std::clamp<std::size_t>(s.length, 1, bytes_.size());
    if (s.kind == Step::Kind::kReply) {
      std::string reply;
      for (std::size_t i = 0; i < length; ++i) reply.push_back(static_cast<char>(bytes_[i].value));
      reply_ = TerminalReply::Parse(reply);
    }
    bytes_.TakeFront(length);
    switch (s.kind) {
      case Step::Kind::kDrop:
        continue;
      case Step::Kind::kReject:
        return Result::kRejected;
      case Step::Kind::kReply:
        // "ESC [ ? c" has the shape of an answer but says nothing.
        return reply_.kind == TerminalReply::Kind::kNone ? Result::kRejected : Result::kReply;
      case Step::Kind::kKey:
        event = InputEvent{};
        event.kind = InputEvent::Kind::kKey;
        event.key = s.key;
        return Result::kEvent;
      default:
        break;
    }
    switch (s.mouse.op) {
      case MouseChange::Op::kPress: buttons_ |= s.mouse.button; break;
      case MouseChange::Op::kRelease: buttons_ &= static_cast<uint8_t>(~s.mouse.button); break;
      case MouseChange::Op::kReleaseAll: buttons_ = 0; break;
      case MouseChange::Op::kMove: break;
    }
    event = InputEvent{};
    event.kind = InputEvent::Kind::kMouse;
    event.mouse = MouseReport{buttons_, s.mouse.column, s.mouse.row};
    return Result::kEvent;
  }
}

uint64_t InputDecoder::Deadline() const {
  const Step s = Look(0);
  if (s.kind == Step::Kind::kKeyStrings) return 0;
  return s.kind == Step::Kind::kWait ? s.deadline : UINT64_MAX;
}

bool InputDecoder::Expired(uint64_t deadline, uint64_t now_ms) const {
  return now_ms >= deadline || (!bytes_.empty() && bytes_.back().time >= deadline);
}

InputDecoder::Step InputDecoder::Unfinished(const Window& w, uint64_t deadline,
                                            uint64_t now_ms) const {
  Step s;
  if (!Expired(deadline, now_ms) && w.Count() < kMaxSequence) {
    s.kind = Step::Kind::kWait;
    s.deadline = deadline;
  } else {
    s.kind = Step::Kind::kReject;
    s.length = w.Count();
  }
  return s;
}

InputDecoder::Step InputDecoder::KeyStringsWanted() {
  Step s;
  s.kind = Step::Kind::kKeyStrings;
  return s;
}

InputDecoder::Step InputDecoder::Look(uint64_t now_ms) const {
  Step s;
  if (bytes_.empty()) return s;
  const uint8_t b0 = bytes_[0].value;
  // An Esc, or a key spelling that starts with another control byte (^A @ ^M), takes
  // only the bytes that arrived in its time, however late it is read.
  const Window w(bytes_);
  const bool control = b0 < 0x20 || b0 == 0x7F;
  if (b0 == kEsc) {
    // The terminal's answer is never a key: at start-up it comes before any key is typed,
    // and the spellings are not put in order for it.
    s = LookAtEscape(w, now_ms);
    if (s.kind == Step::Kind::kReply) return s;
    if (key_strings_pending_) return KeyStringsWanted();
    // A spelling added with AddKeyString wins over the built-in reading; while the bytes
    // could still grow into one, they wait for it.
    bool may_grow = false;
    const Step added = MatchKeyString(w, may_grow);
    if (may_grow) {
      const uint64_t d = ByteDeadline(bytes_, w.Count());
      if (!Expired(d, now_ms)) {
        const uint64_t wait = s.kind == Step::Kind::kWait ? std::max(s.deadline, d) : d;
        s = Step{};
        s.kind = Step::Kind::kWait;
        s.deadline = wait;
        return s;
      }
    }
    // A whole spelling that no longer one can follow is the terminal's key, though the
    // built-in tables would read more (the FreeBSD console's Ctrl-Shift-F6 is ESC [ [,
    // where the Linux console's F1 to F5 start). Only a mouse report or an answer is read
    // as one, and so bytes that may still become one wait: whether the answer is split
    // between two reads must not change what it is.
    const bool mouse = s.kind == Step::Kind::kMouse ||
                       (s.kind == Step::Kind::kWait && (MayBecomeMouseReport(w) || MayBecomeAnswer(w)));
    if (added.kind == Step::Kind::kKey && !mouse) return added;
    return s;
  }
  if (control) {
    if (key_strings_pending_) return KeyStringsWanted();
    bool may_grow = false;
    const Step added = MatchKeyString(w, may_grow);
    // As after an Esc: while the bytes could still grow into a spelling, they wait for it.
    if (may_grow) {
      const uint64_t d = ByteDeadline(bytes_, w.Count());
      if (!Expired(d, now_ms)) {
        s.kind = Step::Kind::kWait;
        s.deadline = d;
        return s;
      }
    }
    if (added.kind == Step::Kind::kKey) return added;
  }
  if (b0 < 0x80) {
    s.kind = Step::Kind::kKey;
    s.length = 1;
    s.key = PlainByteStroke(b0);
    return s;
  }
  return LookAtCharacter(now_ms);
}

bool InputDecoder::MayBecomeMouseReport(const Window& w) const {
  // ESC [ < (SGR), ESC [ M (X10, when reports are on), ESC [ 32;75;20 M (rxvt), each
  // perhaps after one more Esc (rxvt's Alt).
  const std::size_t p = w.Has(1) && w[1] == kEsc ? 1 : 0;
  if (!w.Has(p + 1)) return true;
  if (w[p + 1] != '[') return false;
  if (!w.Has(p + 2)) return true;
  const uint8_t b = w[p + 2];
  return b == '<' || (b == 'M' && mouse_reports_) || Between(b, '0', '9');
}

bool InputDecoder::MayBecomeAnswer(const Window& w) {
  // ESC P > | (a version report), ESC P 0 $ r and ESC P 1 $ r (a setting's report),
  // ESC [ ? and ESC [ > (device attributes).
  if (!w.Has(1)) return false;  // a lone Esc: the spelling's, as before
  if (w[1] == 'P') return !w.Has(2) || w[2] == '>' || w[2] == '0' || w[2] == '1';
  return w[1] == '[' && w.Has(2) && (w[2] == '?' || w[2] == '>');
}

InputDecoder::Step InputDecoder::MatchKeyString(const Window& w, bool& may_grow) const {
  if (!strings_sorted_) SortKeyStrings();
  Step best;
  may_grow = false;
  if (!first_bytes_[w[0]]) return best;
  // [lo, hi): the spellings that start with the bytes before byte i. Among them the one of
  // just those bytes comes first, the others in the order of their byte i.
  std::size_t lo = 0, hi = strings_.size();
  std::size_t i = 0;
  for (; i < longest_string_ && w.Has(i); ++i) {
    const uint8_t b = w[i];
    const auto before = [i](const Spelling& s, uint8_t v) {
      return s.bytes.size() <= i || static_cast<uint8_t>(s.bytes[i]) < v;
    };
    const auto after = [i](uint8_t v, const Spelling& s) {
      return s.bytes.size() > i && v < static_cast<uint8_t>(s.bytes[i]);
    };
    const auto first = strings_.begin() + static_cast<std::ptrdiff_t>(lo);
    const auto last = strings_.begin() + static_cast<std::ptrdiff_t>(hi);
    const auto from = std::lower_bound(first, last, b, before);
    lo = static_cast<std::size_t>(from - strings_.begin());
    hi = static_cast<std::size_t>(std::upper_bound(from, last, b, after) - strings_.begin());
    if (lo == hi) return best;  // no spelling goes on like this, so no longer one matches
    if (strings_[lo].bytes.size() == i + 1) {
      best.kind = Step::Kind::kKey;
      best.length = i + 1;
      best.key = strings_[lo].key;
    }
  }
  // More bytes could still make a longer spelling only when none arrived too late.
  if (i < longest_string_ && w.Count() == bytes_.size())
    may_grow = strings_[hi - 1].bytes.size() > i;
  return best;
}

InputDecoder::Step InputDecoder::LookAtEscape(const Window& w, uint64_t now_ms) const {
  Step s;
  s.kind = Step::Kind::kKey;
  s.length = 1;
  s.key = PlainByteStroke(kEsc);
  if (!w.Has(1)) {
    if (!Expired(w.t0 + kEscWaitMs, now_ms)) {
      s.kind = Step::Kind::kWait;
      s.deadline = w.t0 + kEscWaitMs;
    }
    return s;
  }
  const uint8_t b1 = w[1];
  switch (b1) {
    case '[': return LookAtCsi(w, 0, now_ms);
    case 'O': return LookAtSs3(w, 0, now_ms);
    case ']': case 'P': case 'X': case '^': case '_': return LookAtControlString(w, now_ms);
    case kEsc: {
      // ESC ESC [ A: rxvt's Alt-Up, sent at once. Any other byte after two Escs, or one
      // that came after the first Esc's time: the first is an Esc.
      if (!w.Has(2)) {
        if (!Expired(w.t0 + kEscWaitMs, now_ms)) {
          s.kind = Step::Kind::kWait;
          s.deadline = w.t0 + kEscWaitMs;
        }
        return s;
      }
      if (w.bytes[2].time >= w.t0 + kEscWaitMs) return s;
      if (w[2] == '[') return LookAtCsi(w, 1, now_ms);
      if (w[2] == 'O') return LookAtSs3(w, 1, now_ms);
      return s;
    }
    default: {
      KeyStroke alt;
      if (AltByteStroke(b1, alt)) {
        s.key = alt;
        s.length = 2;
      }
      return s;
    }
  }
}

InputDecoder::Step InputDecoder::LookAtControlString(const Window& w, uint64_t now_ms) const {
  Step s;
  const uint8_t b1 = w[1];
  // Typed, ESC P is Alt-P; a terminal's string (OSC, DCS and their kind) goes on at once.
  if (!w.Has(2) || w.bytes[2].time >= w.t0 + kEscWaitMs) {
    if (!w.Has(2) && !Expired(w.t0 + kEscWaitMs, now_ms)) {
      s.kind = Step::Kind::kWait;
      s.deadline = w.t0 + kEscWaitMs;
      return s;
    }
    s.kind = Step::Kind::kKey;
    s.length = 2;
    AltByteStroke(b1, s.key);
    return s;
  }
  // The version report a terminal answers, ESC P > | text ESC \, and its report of a
  // setting, ESC P 1 $ r text ESC \ (0 for a setting it does not know).
  const bool version = b1 == 'P' && w.Has(3) && w[2] == '>' && w[3] == '|';
  const bool setting = b1 == 'P' && w.Has(4) && (w[2] == '0' || w[2] == '1') && w[3] == '$' && w[4] == 'r';
  s.kind = version || setting ? Step::Kind::kReply : Step::Kind::kReject;
  for (std::size_t i = 2; w.Has(i); ++i) {
    const uint8_t b = w[i];
    if (b == 0x07 && b1 == ']') {  // OSC replies may end with BEL
      s.length = i + 1;
      return s;
    }
    if (b == kEsc) {
      if (!w.Has(i + 1)) break;
      // ESC \ ends the string; an Esc before anything else starts something new.
      s.length = w[i + 1] == '\\' ? i + 2 : i;
      if (w[i + 1] != '\\') s.kind = Step::Kind::kReject;
      return s;
    }
  }
  return Unfinished(w, w.t0 + kSequenceWaitMs, now_ms);
}

InputDecoder::Step InputDecoder::IntroducerAlone(const Window& w, std::size_t p,
                                                 uint64_t now_ms) const {
  Step s;
  if (!Expired(w.t0 + kEscWaitMs, now_ms)) {
    s.kind = Step::Kind::kWait;
    s.deadline = w.t0 + kEscWaitMs;
    return s;
  }
  s.kind = Step::Kind::kKey;
  if (p == 1) {  // ESC ESC [ and nothing more: the first Esc is a key of its own
    s.length = 1;
    s.key = PlainByteStroke(kEsc);
    return s;
  }
  s.length = 2;
  AltByteStroke(w[1], s.key);
  return s;
}

InputDecoder::Step InputDecoder::LookAtCsi(const Window& w, std::size_t p,
                                           uint64_t now_ms) const {
  const uint64_t deadline = w.t0 + kSequenceWaitMs;
  std::size_t i = p + 2;
  if (!w.Has(i)) return IntroducerAlone(w, p, now_ms);
  Step s;
  s.kind = Step::Kind::kReject;
  if (w[i] == '[') {  // the Linux console's ESC [ [ A (F1)
    if (!w.Has(i + 1)) return Unfinished(w, deadline, now_ms);
    const uint8_t f = w[i + 1];
    if (!Between(f, 0x40, 0x7E)) {
      s.length = i + 1;
      return s;
    }
    s.length = i + 2;
    const SpelledKey key = LinuxConsoleKey(f);
    if (key.key != PcKey::kNone) {
      s.kind = Step::Kind::kKey;
      s.key = PcKeyStroke(key, p == 1 ? kAlt : 0);
    }
    return s;
  }
  if (w[i] == 'M' && mouse_reports_) return LookAtX10Mouse(w, p, now_ms);
  CsiParameters c;
  for (; w.Has(i); ++i) {
    const uint8_t b = w[i];
    if (Between(b, 0x30, 0x3F)) {
      c.Add(b, i == p + 2);
    } else if (Between(b, 0x20, 0x2F)) {
      if (b == '$' && c.RxvtNumber()) break;
      ++c.intermediates;
    } else if (Between(b, 0x40, 0x7E)) {
      break;
    } else {
      s.length = i;  // a byte that cannot be inside a sequence: it stays for the next key
      return s;
    }
  }
  if (!w.Has(i)) return Unfinished(w, deadline, now_ms);
  return DecodeCsi(c, w[i], i + 1, p == 1 ? kAlt : 0);
}

InputDecoder::Step InputDecoder::DecodeCsi(const CsiParameters& c, uint8_t final_byte,
                                           std::size_t length, uint8_t shift) const {
  Step s;
  s.kind = Step::Kind::kReject;
  s.length = length;
  if (c.odd || c.intermediates) return s;
  const int* v = c.values;
  if (c.marker == '<') {  // SGR mouse report: ESC [ < 0 ; 75 ; 20 M
    if ((final_byte == 'M' || final_byte == 'm') && c.count == 3 && c.AllPresent()) {
      return MouseStep(v[0], v[1], v[2], final_byte == 'm' ? MouseForm::kSgrRelease
                                                           : MouseForm::kSgrPress, length);
    }
    return s;
  }
  // Device attributes, the terminal's answers to "ESC [ > c" and "ESC [ c":
  // ESC [ > 41;379;0 c and ESC [ ? 64;1;2 c.
  if ((c.marker == '>' || c.marker == '?') && final_byte == 'c') s.kind = Step::Kind::kReply;
  if (c.marker) return s;  // other replies
  SpelledKey key;
  switch (final_byte) {
    case '~': case '$': case '^': case '@':
      if (c.count == 0 || !c.present[0]) return s;
      key = CsiNumberKey(v[0]);
      if (final_byte == '~') {
        if (c.count > 2 || (c.count == 2 && (!c.present[1] || v[1] < 2))) return s;
        if (c.count == 2) shift |= XtermModifierBits(v[1]);
      } else {
        if (c.count != 1) return s;
        if (final_byte == '$') shift |= kLeftShift;
        if (final_byte == '^') shift |= kCtrl;
        if (final_byte == '@') shift |= kCtrl | kLeftShift;
      }
      break;
    case 'M':  // rxvt-unicode's mouse report: ESC [ 32 ; 75 ; 20 M
      if (c.count == 3 && c.AllPresent()) return MouseStep(v[0] - 32, v[1], v[2], MouseForm::kX10, length);
      return s;
    default:
      key = CsiFinalKey(final_byte);
      // ESC [ A, ESC [ 5A (modifier only), ESC [ 1;5A. A first number other than 1 is a
      // reply (the cursor position report ESC [ 12;40 R).
      if (c.count == 1) {
        if (c.present[0]) shift |= XtermModifierBits(v[0]);
      } else if (c.count == 2) {
        if ((c.present[0] && v[0] != 1) || !c.present[1] || v[1] < 2) return s;
        shift |= XtermModifierBits(v[1]);
      } else if (c.count > 2) {
        return s;
      }
      break;
  }
  if (key.key == PcKey::kNone) return s;
  s.kind = Step::Kind::kKey;
  s.key = PcKeyStroke(key, shift);
  return s;
}

InputDecoder::Step InputDecoder::LookAtSs3(const Window& w, std::size_t p,
                                           uint64_t now_ms) const {
  Step s;
  s.kind = Step::Kind::kReject;
  CsiParameters c;
  std::size_t i = p + 2;
  if (!w.Has(i)) return IntroducerAlone(w, p, now_ms);
  for (; w.Has(i) && Between(w[i], 0x30, 0x3F); ++i) c.Add(w[i], false);
  if (!w.Has(i)) return Unfinished(w, w.t0 + kSequenceWaitMs, now_ms);
  const uint8_t f = w[i];
  if (!Between(f, 0x40, 0x7E)) {
    s.length = i;
    return s;
  }
  s.length = i + 1;
  if (c.odd || c.count > 2) return s;
  // ESC O 5 A and ESC O 1;5A: the last number is the modifier.
  uint8_t shift = p == 1 ? kAlt : 0;
  if (c.count > 0 && c.present[c.count - 1]) shift |= XtermModifierBits(c.values[c.count - 1]);
  if (keypad_cursor_keys_ && c.count == 0) {
    const SpelledKey key = Ss3KeypadCursorKey(f);
    if (key.key != PcKey::kNone) {
      s.kind = Step::Kind::kKey;
      s.key = PcKeyStroke(key, shift);
      return s;
    }
  }
  if (const uint8_t ch = Ss3KeypadChar(f)) {
    s.kind = Step::Kind::kKey;
    s.key = PlainByteStroke(ch);
    s.key.shift |= shift;
    return s;
  }
  const SpelledKey key = Ss3FinalKey(f);
  if (key.key == PcKey::kNone) return s;
  s.kind = Step::Kind::kKey;
  s.key = PcKeyStroke(key, shift);
  return s;
}

// ESC [ M and three bytes, each 32 more than its value: button code, column, row.
InputDecoder::Step InputDecoder::LookAtX10Mouse(const Window& w, std::size_t p,
                                                uint64_t now_ms) const {
  const std::size_t first = p + 3;
  for (std::size_t i = first; i < first + 3; ++i) {
    if (!w.Has(i)) return Unfinished(w, w.t0 + kSequenceWaitMs, now_ms);
    if (w[i] < 0x20) {  // cut short: the control byte is a key of its own
      Step s;
      s.kind = Step::Kind::kReject;
      s.length = i;
      return s;
    }
  }
  return MouseStep(w[first] - 32, w[first + 1] - 32, w[first + 2] - 32, MouseForm::kX10,
                   first + 3);
}

// Button code bits: 0-1 the button (0 left, 1 middle, 2 right, 3 none or, in the old
// reports, the release of all), 2-4 Shift, Meta, Ctrl, 5 motion, 6 the wheel, 7 more buttons.
InputDecoder::Step InputDecoder::MouseStep(int code, int column, int row, MouseForm form,
                                           std::size_t length) const {
  Step s;
  s.kind = Step::Kind::kReject;
  s.length = length;
  if (code < 0 || (code & (64 | 128)) != 0) return s;  // wheel and extra buttons
  static constexpr uint8_t kButtons[4] = {kLeftButton, kMiddleButton, kRightButton, 0};
  const uint8_t button = kButtons[code & 3];
  const bool motion = (code & 32) != 0;
  MouseChange& m = s.mouse;
  m.button = button;
  if (form == MouseForm::kSgrRelease) {
    m.op = button ? MouseChange::Op::kRelease : MouseChange::Op::kReleaseAll;
  } else if (button) {
    m.op = MouseChange::Op::kPress;  // a press, or a drag with the button held
  } else if (form == MouseForm::kX10 && !motion) {
    m.op = MouseChange::Op::kReleaseAll;
  } else {
    m.op = MouseChange::Op::kMove;
  }
  m.column = std::clamp(column, 1, columns_);
  m.row = std::clamp(row, 1, rows_);
  s.kind = Step::Kind::kMouse;
  return s;
}

// A character from 128 up: UTF-8, or one ISO-8859-1 byte.
InputDecoder::Step InputDecoder::LookAtCharacter(uint64_t now_ms) const {
  Step s;
  s.kind = Step::Kind::kDrop;
  s.length = 1;
  const uint8_t lead = bytes_[0].value;
  char32_t ch = lead;
  std::size_t need = 1;
  uint8_t lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (utf8_) {
    if (Between(lead, 0xC2, 0xDF)) {
      need = 2;
      ch = lead & 0x1F;
    } else if (Between(lead, 0xE0, 0xEF)) {
      need = 3;
      ch = lead & 0x0F;
      if (lead == 0xE0) lo = 0xA0;  // no overlong forms
      if (lead == 0xED) hi = 0x9F;  // no surrogates
    } else if (Between(lead, 0xF0, 0xF4)) {
      need = 4;
      ch = lead & 0x07;
      if (lead == 0xF0) lo = 0x90;
      if (lead == 0xF4) hi = 0x8F;
    } else {
      return s;  // not a lead byte
    }
  }
  const uint64_t deadline = bytes_[0].time + kSequenceWaitMs;
  for (std::size_t k = 1; k < need; ++k) {
    if (k >= bytes_.size()) {
      if (!Expired(deadline, now_ms)) {
        s.kind = Step::Kind::kWait;
        s.deadline = deadline;
      }
      s.length = k;
      return s;
    }
    const uint8_t b = bytes_[k].value;
    if (bytes_[k].time >= deadline || !Between(b, k == 1 ? lo : 0x80, k == 1 ? hi : 0xBF)) {
      s.length = k;  // a broken character: the byte that broke it stays
      return s;
    }
    ch = (ch << 6) | (b & 0x3F);
  }
  s.length = need;
  const int code = UnicodeToCp437(ch);
  if (Typable(code)) {
    s.kind = Step::Kind::kKey;
    s.key = KeyStroke{static_cast<uint8_t>(code), 0, 0};
  }
  return s;
}

}  // namespace zentrel
