#pragma once
#include <string>

namespace zentrel {

// What --help prints: the program, its file, its keys, the commands and settings, the
// exit statuses, the terminals it runs in. One text, kept in usage_text.cpp.
const std::string& HelpText();

// What --version prints: the name and version ("zentrel-setup 3.04"), the copyright line
// and the licence, a line each.
const std::string& VersionText();

// The one line a wrong command line gets on standard error:
// "zentrel-setup: unknown option '-x'; try 'zentrel-setup --help'" and a line end.
std::string UsageErrorLine(const std::string& program, const std::string& error);

}  // namespace zentrel
