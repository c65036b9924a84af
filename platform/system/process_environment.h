#pragma once
#include <string>

namespace zentrel {

// What the process takes from where it was started: the locale's character set and the
// working directory.

// Whether the character set of the locale (LC_CTYPE, as the environment sets it through
// LC_ALL, LC_CTYPE or LANG) is UTF-8. Sets the process's LC_CTYPE from the environment.
bool LocaleIsUtf8();

// Makes directory the working directory of the process; answers 0 or the error number.
int ChangeDirectory(const std::string& directory);

}  // namespace zentrel
