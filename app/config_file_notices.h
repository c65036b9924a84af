#pragma once
#include <string>
#include <vector>

#include "app/config_record.h"

namespace zentrel {

// What the program tells the sysop about ZENTREL.CFG itself, in boxes titled " Warning! ":
// at the start, when the file cannot be read or a save is bound to fail; when another copy
// of the program is editing it; at the save, when the file changed on disk meanwhile.

// The lines of the start-up warning for what loading found (none: nothing to say).
std::vector<std::string> LoadWarningLines(const LoadedFile& loaded);
// Shows the start-up warning, if there is one, and waits for the sysop to read it.
void ShowLoadWarning(const LoadedFile& loaded);

// ZENTREL.CFG is being edited elsewhere: answers true to go on read-only, false to quit.
bool AskToGoOnReadOnly();
// The save of a read-only run, while the other copy still holds the file.
void ShowStillEditedElsewhere();
// Whether a save would write over a file whose settings could not be read (the record
// then holds the defaults and what the sysop changed).
bool SaveWouldReplaceUnreadFile(const LoadedFile& loaded);
// What the sysop answers to a question before the save: save all the same, leave without
// saving (" Exit without Save "), or not yet (Esc or the close square).
enum class SaveAnswer { kSave, kLeave, kNotYet };
// Asks, with the reason the file could not be read, whether to replace it all the same.
SaveAnswer AskToReplaceUnreadFile(const LoadedFile& loaded);
// ZENTREL.CFG changed on disk since it was loaded: asks whether to save over it.
SaveAnswer AskToSaveOverChanges();

}  // namespace zentrel
