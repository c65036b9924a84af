/*
 * Turns what LoadConfig found out about ZENTREL.CFG into sentences, and shows them in warning
 * boxes or two-button questions. LoadWarningLines builds its text without touching the screen, so
 * that the check command can use it with no terminal, while ShowLoadWarning puts the same lines in
 * a box. The questions share AskWithTwoButtons; acting on the answer is left to the caller, as
 * nothing here writes the file.
 */
#include "app/config_file_notices.h"

#include "popups/message_box.h"

namespace zentrel {
namespace {

using ErrorKind = FileSystem::ErrorKind;
using Kind = FileSystem::Kind;

constexpr char kTitle[] = " Warning! ";

std::string ErrorNumber(int error) { return "(error " + std::to_string(error) + ")"; }

// Why a save of ZENTREL.CFG is bound to fail, in a sentence.
std::string WriteRefusal(const FileSystem::Facts& facts) {
  const int error = facts.write_error;
  // With no file there yet, the refusal is about creating one, so these sentences speak of the
  // directory; the ones further down speak of a file that exists.
  if (facts.kind == Kind::kMissing) {
    switch (FileSystem::KindOf(error)) {
      case ErrorKind::kPermission: return "You may not create ZENTREL.CFG in this directory.";
      case ErrorKind::kReadOnlyFileSystem: return "This directory is on a read-only file system.";
      default: return "ZENTREL.CFG cannot be created here " + ErrorNumber(error) + ".";
    }
  }
  switch (FileSystem::KindOf(error)) {
    case ErrorKind::kPermission: return "You may not write ZENTREL.CFG.";
    case ErrorKind::kReadOnlyFileSystem: return "ZENTREL.CFG is on a read-only file system.";
    default: return "ZENTREL.CFG cannot be written " + ErrorNumber(error) + ".";
  }
}

// "ZENTREL.CFG is a link of mallory to /etc/passwd.", the target cut to fit a box.
std::string ForeignLinkLine(const FileSystem::Facts& facts) {
  constexpr std::size_t kWidest = 70;
  const std::string head = facts.link + " is a link of " + facts.link_owner + " to ";
  const std::string& target = facts.link_target;
  // For a link "ZENTREL.CFG" owned by "mallory", head is 36 characters: a target of up to 33 fits
  // with its full stop (36 + 33 + 1 = 70).
  if (head.size() + target.size() + 1 <= kWidest) return head + target + ".";
  // With the same head, 70 - 36 - 3 leaves 31 characters of the target before the dots. The test
  // keeps the unsigned subtraction from wrapping round when head alone takes more than 67.
  const std::size_t room = kWidest > head.size() + 3 ? kWidest - head.size() - 3 : 0;
  return head + target.substr(0, room) + "...";
}

std::string ReadRefusal(const LoadedFile& loaded) {
  const Kind kind = loaded.facts.kind;
  if (kind == Kind::kForeignLink) return ForeignLinkLine(loaded.facts);
  if (kind == Kind::kDirectory || kind == Kind::kOther) return "ZENTREL.CFG is not a regular file.";
  if (FileSystem::KindOf(loaded.read_error) == ErrorKind::kPermission) return "You may not read ZENTREL.CFG.";
  return "ZENTREL.CFG cannot be read " + ErrorNumber(loaded.read_error) + ".";
}

// A line of a box: a space on either side keeps the text off the frame.
std::string Line(const std::string& text) { return " " + text + " "; }

}  // namespace

std::vector<std::string> LoadWarningLines(const LoadedFile& loaded) {
  std::vector<std::string> lines;
  const Kind kind = loaded.facts.kind;
  const bool not_a_file = kind == Kind::kDirectory || kind == Kind::kOther || kind == Kind::kForeignLink;
  if (loaded.result == LoadResult::kCannotRead) {
    lines.push_back(Line(ReadRefusal(loaded)));
    if (kind == Kind::kForeignLink)
      lines.push_back(Line("Setup follows only your links and those of the directory's owner."));
    lines.push_back(Line("Setup starts from the defaults."));
  }
  if (loaded.facts.write_error != 0) {
    // LoadConfig answers kCannotRead for the kinds in not_a_file, so ReadRefusal has already given
    // the reason and a second one would only repeat it.
    if (!not_a_file) lines.push_back(Line(WriteRefusal(loaded.facts)));
    lines.push_back(Line("Changes cannot be saved."));
  }
  if (lines.empty()) return lines;
  // The blank lines go in last, since an empty list has to mean no warning: ShowLoadWarning opens
  // no box for it.
  lines.insert(lines.begin(), "");
  lines.push_back("");
  return lines;
}

void ShowLoadWarning(const LoadedFile& loaded) {
  const std::vector<std::string> lines = LoadWarningLines(loaded);
  if (lines.empty()) return;
  MessageBox box(kFrameSingle, kTitle);
  for (const std::string& line : lines) box.AddLine(line);
  box.Show();
}

namespace {

// A warning of two lines with two buttons; true when the first is chosen.
// The second button has a code of its own, so that Esc and the close square (escape) can
// be told from it.
SaveAnswer AskWithTwoButtons(const std::string& first_line, const std::string& second_line,
                             const char* first_button, KeyCode first_key,
                             const char* second_button, KeyCode second_key) {
  constexpr FormResult kSecondButton = kFormOutcomeFirst;
  PromptBox prompt(kFrameSingle, kTitle);
  prompt.AddLine("");
  prompt.AddLine(Line(first_line));
  prompt.AddLine(Line(second_line));
  prompt.AddLine("");
  prompt.SetButton(1, first_button, first_key, kFormFinish);
  prompt.SetButton(2, second_button, second_key, kSecondButton);
  switch (prompt.Run()) {
    case kFormFinish:
      return SaveAnswer::kSave;
    case kSecondButton:
      return SaveAnswer::kLeave;
    // Everything but the two buttons counts as no decision yet, so only the first button can lead
    // to a save.
    default:
      return SaveAnswer::kNotYet;
  }
}

}  // namespace

// kLeave and kNotYet both come out as false, so Esc quits just as the second button does.
bool AskToGoOnReadOnly() {
  return SaveAnswer::kSave == AskWithTwoButtons("ZENTREL.CFG is being edited elsewhere.",
                           "You can look at it here, without saving.",
                           " ~R~ead only ", 'R', " ~Q~uit ", 'Q');
}

void ShowStillEditedElsewhere() {
  MessageBox box(kFrameSingle, kTitle);
  box.AddLine("");
  box.AddLine(Line("ZENTREL.CFG is still being edited elsewhere."));
  box.AddLine(Line("Changes cannot be saved now."));
  box.AddLine("");
  box.Show();
}

// kUnknown counts because a name that could not be looked at may still be a file with settings. A
// directory or a foreign link answers false although its load also ends in kCannotRead, and so
// does a corrupt file, whose result is kUnreadable.
bool SaveWouldReplaceUnreadFile(const LoadedFile& loaded) {
  return loaded.result == LoadResult::kCannotRead &&
         (loaded.facts.kind == Kind::kRegular || loaded.facts.kind == Kind::kUnknown);
}

SaveAnswer AskToReplaceUnreadFile(const LoadedFile& loaded) {
  return AskWithTwoButtons(ReadRefusal(loaded), "Saving replaces all of its settings with those shown here.",
                           " ~R~eplace ", 'R', " ~E~xit without Save ", 'E');
}

SaveAnswer AskToSaveOverChanges() {
  return AskWithTwoButtons("ZENTREL.CFG was changed on disk after Setup loaded it.",
                           "Saving now overwrites those changes.",
                           " ~O~verwrite ", 'O', " ~E~xit without Save ", 'E');
}

}  // namespace zentrel
