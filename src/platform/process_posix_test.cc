#include <gtest/gtest.h>

#include <cerrno>

#include "platform/process.h"

namespace platform {
namespace {

TEST(ErrorNumber, MapsSystemErrorsOntoDosNumbers) {
  const struct {
    int os_error;
    Operation operation;
    int number;
  } cases[] = {
      {ENOENT, Operation::kOpen, 3},       {ENOTDIR, Operation::kOpen, 3},
      {ENAMETOOLONG, Operation::kOpen, 3}, {ELOOP, Operation::kOpen, 3},
      {EMFILE, Operation::kOpen, 4},       {ENFILE, Operation::kOpen, 4},
      {EACCES, Operation::kOpen, 5},       {EPERM, Operation::kRename, 5},
      {EISDIR, Operation::kRead, 5},       {EAGAIN, Operation::kOpen, 32},
      {EBUSY, Operation::kOpen, 32},       {ETXTBSY, Operation::kOpen, 32},
      {ENOSPC, Operation::kWrite, 101},    {EDQUOT, Operation::kWrite, 101},
      {EFBIG, Operation::kWrite, 101},     {EROFS, Operation::kOpen, 150},
      {EIO, Operation::kRead, 161},        {EIO, Operation::kWrite, 160},
      {EIO, Operation::kFlush, 160},       {EINVAL, Operation::kRead, 162},
      {ESPIPE, Operation::kRead, 162},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorNumber(c.os_error, c.operation), c.number) << c.os_error;
  }
}

}  // namespace
}  // namespace platform
