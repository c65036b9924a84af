#include "platform/machine/run_time_error.h"

#include <string>

#include "platform/machine/platform.h"

namespace zentrel {

void RunTimeError(int error_number, std::string_view operation) {
  std::string line = "Runtime error " + std::to_string(error_number) + " at ";
  line.append(operation);
  line += ".\n";
  Sys().ConsoleWrite(line);
  Sys().Exit(error_number);
}

}  // namespace zentrel
