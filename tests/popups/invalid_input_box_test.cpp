#include <gtest/gtest.h>

#include <string>

#include "forms/form.h"
#include "forms/hot_key_item.h"
#include "forms/integer_field.h"
#include "popups/popups_fixture.h"

namespace zentrel {
namespace {

using test::PopupsTest;

class InvalidInputBoxTest : public PopupsTest {
 protected:
  static std::string RowOf(const ScriptedHost::Frame& f, int row) {
    std::string s;
    for (int c = 1; c <= 80; ++c)
      s.push_back(static_cast<char>(f.cells[static_cast<std::size_t>((row - 1) * 80 + c - 1)].ch));
    return s;
  }
  // The first row of the frame from which on the lines follow one another, or 0.
  static int FindLines(const ScriptedHost::Frame& f, const std::vector<std::string>& lines) {
    for (int row = 1; row + static_cast<int>(lines.size()) - 1 <= 25; ++row) {
      bool all = true;
      for (std::size_t i = 0; i < lines.size() && all; ++i)
        all = RowOf(f, row + static_cast<int>(i)).find(lines[i]) != std::string::npos;
      if (all) return row;
    }
    return 0;
  }
};

TEST_F(InvalidInputBoxTest, OutOfRangeNumberShowsTheBoxAndKeepsTheFocus) {
  m.host.KeepFrames(true);
  HotKeyItem keys;
  IntegerField group(40, 20, 3), other(40, 22, 3);
  group.SetRange(0, 255);
  group.SetValue("300");
  Form form;
  form.Add(keys);
  form.Add(group);
  form.Add(other);
  m.Key(kKeyTab);
  m.Key(kKeyEnter);  // the box's OK
  m.Key(kKeyEsc);
  EXPECT_EQ(form.Run(), kFormEscape);
  EXPECT_EQ(form.Current(), &group);

  int shown = 0;
  for (const auto& frame : m.host.KeptFrames()) {
    const int title = FindLines(frame, {" Invalid Input! "});
    if (title == 0) continue;
    // Under the title: an empty line, the two texts, a blank line and the range (each
    // after one more space), an empty line and the OK button.
    const int first = FindLines(frame, {"  The number you entered is out of range. ",
                                        "  Enter a number in the following range: "});
    ASSERT_EQ(first, title + 2);
    EXPECT_NE(RowOf(frame, first + 3).find(" 0 - 255"), std::string::npos);
    EXPECT_NE(RowOf(frame, first + 5).find("  OK  "), std::string::npos);
    ++shown;
  }
  EXPECT_GT(shown, 0);
  // Gone again after OK; the field still holds what was typed.
  EXPECT_EQ(m.Text(20, 40, 42), "300");
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(m.Text(row).find("Invalid Input"), std::string::npos);
}

}  // namespace
}  // namespace zentrel
