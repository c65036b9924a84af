#pragma once
#include <string>

namespace zentrel {

// The operating system's text for an error number of the file services and the console,
// as the C library words it: 13 is "Permission denied", 28 "No space left on device".
// FileSystem::kShortRead, ours, is "The file ended early".
std::string ErrorText(int error_number);

}  // namespace zentrel
