/*
 * Both functions change state of the whole process, its LC_CTYPE locale or its working directory,
 * through libc.
 */
#include "platform/system/process_environment.h"

#include <errno.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstring>

namespace zentrel {

bool LocaleIsUtf8() {
  // A program starts in the "C" locale; without this call nl_langinfo would describe that one.
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

int ChangeDirectory(const std::string& directory) {
  if (directory.empty()) return ENOENT;  // as chdir("") answers
  return chdir(directory.c_str()) == 0 ? 0 : errno;
}

}  // namespace zentrel
