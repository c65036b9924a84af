#include "platform/system/error_text.h"

#include <cstring>

#include "platform/system/file_system.h"

namespace zentrel {

std::string ErrorText(int error_number) {
  if (error_number == FileSystem::kShortRead) return "The file ended early";
  // The C library answers "Unknown error N" for a number it has no text for.
  return std::strerror(error_number);
}

}  // namespace zentrel
