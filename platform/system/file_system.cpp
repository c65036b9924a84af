/*
 * Sorts system error numbers into a few kinds; numbers without a case, such as ENOSPC or
 * kShortRead, become kOther.
 */
#include "platform/system/file_system.h"

#include <cerrno>

namespace zentrel {

FileSystem::ErrorKind FileSystem::KindOf(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return ErrorKind::kPermission;
    case EROFS:
      return ErrorKind::kReadOnlyFileSystem;
    case EISDIR:
    case EINVAL:
      return ErrorKind::kNotAFile;
    default:
      return ErrorKind::kOther;
  }
}

}  // namespace zentrel
