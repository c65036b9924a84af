#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/program_fixture.h"
#include "input/key_code.h"

namespace zentrel::test {

// The whole program driven into one dialog of the main menu. Keys are queued as a user
// types them; Mark() names the moment of the next key, so that Before(mark) is the
// screen as it stood when that key came (after everything typed before it).
class DialogTest : public ProgramTest {
 protected:
  // The credit box, then the menu entry by its hot key.
  void Open(char hot_key) {
    if (!opened_) m.Key(kKeyEnter);
    opened_ = true;
    m.Key(static_cast<uint8_t>(hot_key));
  }
  // Quit from the main menu, saving (F10) or not (E, " Exit without Save ").
  void QuitAndSave() {
    m.Key('Q');
    m.Key(kKeyF10);
  }
  void QuitWithoutSaving() {
    m.Key('Q');
    m.Key('E');
  }

  uint64_t Mark() const { return m.at_ms; }

  // The last screen shown before the moment t; fails the test when there is none.
  const ScriptedHost::Frame& Before(uint64_t t) const {
    const ScriptedHost::Frame* found = nullptr;
    for (const auto& f : m.host.KeptFrames())
      if (f.at_ms < t) found = &f;
    if (found == nullptr) {
      ADD_FAILURE() << "no screen before " << t << " ms";
      return m.host.KeptFrames().front();
    }
    return *found;
  }

  // The first kept screen with the text anywhere on a row, or null.
  const ScriptedHost::Frame* FrameShowing(const std::string& text) const {
    for (const auto& f : m.host.KeptFrames())
      for (int row = 1; row <= 25; ++row)
        if (RowOf(f, row).find(text) != std::string::npos) return &f;
    return nullptr;
  }

  static Cell CellOf(const ScriptedHost::Frame& f, int column, int row) {
    return f.cells[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
  }
  static std::string TextOf(const ScriptedHost::Frame& f, int column, int row, std::size_t length) {
    return RowOf(f, row).substr(static_cast<std::size_t>(column - 1), length);
  }
  // Where the cursor stood: the cell of the field being edited.
  static std::pair<int, int> CursorOf(const ScriptedHost::Frame& f) {
    return {f.cursor.column, f.cursor.row};
  }

  // A file holding the defaults with some bytes changed.
  static std::vector<uint8_t> FileWith(const std::vector<std::pair<std::size_t, std::string>>& strings) {
    std::vector<uint8_t> b = DefaultFileBytes();
    for (const auto& [offset, s] : strings) PutString(b, offset, s);
    return b;
  }
  static void PutString(std::vector<uint8_t>& b, std::size_t offset, const std::string& s) {
    b[offset] = static_cast<uint8_t>(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) b[offset + 1 + i] = static_cast<uint8_t>(s[i]);
  }
  // The short string at an offset of the saved file ("" when there is no file).
  std::string SavedString(std::size_t offset) const {
    const std::vector<uint8_t> b = FileBytes();
    if (b.size() <= offset) return "";
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(offset) + 1,
                       b.begin() + static_cast<std::ptrdiff_t>(offset) + 1 + b[offset]);
  }
  int SavedByte(std::size_t offset) const {
    const std::vector<uint8_t> b = FileBytes();
    return b.size() > offset ? b[offset] : -1;
  }
  int SavedWord(std::size_t offset) const {
    const std::vector<uint8_t> b = FileBytes();
    return b.size() > offset + 1 ? b[offset] | (b[offset + 1] << 8) : -1;
  }

  // Tones of the error beep (2000 Hz) sounded from the moment t on.
  int BeepsFrom(uint64_t t) const {
    int n = 0;
    for (const auto& tone : m.host.Tones())
      if (tone.at_ms >= t && tone.hz == 2000) ++n;
    return n;
  }

 private:
  bool opened_ = false;
};

}  // namespace zentrel::test
