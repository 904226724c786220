/*
 * Turns errno values into DOS error numbers, many to one, with 162 for those not listed.
 * ErrorNumber sees no path, so it gives 3 for ENOENT; OpenErrorNumber looks at the disk to tell 2
 * from 3.
 */
#include <sys/stat.h>

#include <cerrno>

#include "platform/error_numbers.h"

namespace platform {

int ErrorNumber(int os_error, Operation operation) {
  switch (os_error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
      return 5;
    case EAGAIN:
    case EBUSY:
    case ETXTBSY:
      return 32;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 101;
    case EROFS:
      return 150;
    case EIO:
      return operation == Operation::kRead ? 161 : 160;
    default:
      return 162;
  }
}

namespace {

// "NEWS.TXT" is looked up in ".", "/NEWS.TXT" in "/" and "/a/NEWS.TXT" in "/a".
bool ParentIsDirectory(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  std::string parent;
  if (slash == std::string::npos) {
    parent = ".";
  } else if (slash == 0) {
    parent = "/";
  } else {
    parent = path.substr(0, slash);
  }
  struct stat status;
  return ::stat(parent.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

int OpenErrorNumber(int os_error, const std::string& path) {
  // ENOENT comes for a missing file and a missing directory alike, so the parent is asked.
  if (os_error == ENOENT && ParentIsDirectory(path)) return 2;
  return ErrorNumber(os_error, Operation::kOpen);
}

void CheckIo(int os_error, Subsystem subsystem, Operation operation) {
  if (os_error != 0) Stop(ErrorNumber(os_error, operation), subsystem, operation);
}

}  // namespace platform
