/*
 * Judges from environment variables alone whether the locale uses UTF-8, and changes the working
 * directory.
 */
#include "platform/system/process_environment.h"

#include <errno.h>
#include <unistd.h>

#include <cstdlib>

namespace zentrel {

bool LocaleNameIsUtf8(std::string_view name) {
  // language_territory.codeset@modifier: the codeset, or the whole name without a dot.
  name = name.substr(0, name.find('@'));
  if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
  std::string codeset;
  for (const char c : name) {
    // Dropping separators and case lets "en_US.UTF-8" end as "utf8"; "en_US", having no dot,
    // becomes "enus" and fails.
    if (c != '-' && c != '_') codeset += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return codeset == "utf8";
}

bool LocaleIsUtf8() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* name = std::getenv(variable);
    // An empty variable counts as unset; the first non-empty one decides, even if a later one
    // names UTF-8.
    if (name != nullptr && *name != '\0') return LocaleNameIsUtf8(name);
  }
  return false;
}

int ChangeDirectory(const std::string& directory) {
  if (directory.empty()) return ENOENT;  // as chdir("") answers
  return chdir(directory.c_str()) == 0 ? 0 : errno;
}

}  // namespace zentrel
