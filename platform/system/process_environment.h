#pragma once
#include <string>
#include <string_view>

namespace zentrel {

// What the process takes from where it was started: the locale's character set and the
// working directory.

// Whether the character set of the locale is UTF-8, as the environment names it: the first
// of LC_ALL, LC_CTYPE and LANG that is set. The locale itself is not loaded (its tables
// would be 190 kB of the program's resident memory, for a name the program only reads).
bool LocaleIsUtf8();
// Whether a locale's name names UTF-8 as its character set: "C.UTF-8", "en_US.utf8",
// "de_DE.UTF-8@euro", or the character set alone ("UTF-8", as macOS sets LC_CTYPE); not
// "C", "POSIX", "en_US" or "ru_RU.KOI8-R".
bool LocaleNameIsUtf8(std::string_view name);

// Makes directory the working directory of the process; answers 0 or the error number.
int ChangeDirectory(const std::string& directory);

}  // namespace zentrel
