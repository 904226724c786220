#include "host/user_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_writer.h"
#include "support/layout_bytes.h"

namespace host {
namespace {

UserRecordBytes Bytes(const std::vector<unsigned char>& record) {
  return UserRecordBytes(record.data(), 1000);
}

// The offsets are numbers here: see support/layout_bytes.h.
TEST(UserRecord, ReadsEachFieldAtItsOffset) {
  // Every byte outside the fields is 0xEE, so a read from the wrong place
  // gives another value.
  std::vector<unsigned char> record(1000, 0xEE);
  PutLengthPrefixed(record, 0, "Ada Lovelace");
  PutLengthPrefixed(record, 31, "London");
  PutBytes(record, 215, {0xFB, 0xFF, 0xFF, 0xFF});  // calls: -5
  // Uploaded 1.5e11 and downloaded 12884901888.5 bytes: IEEE doubles,
  // least significant byte first.
  PutBytes(record, 235, {0x00, 0x00, 0x00, 0x2E, 0x59, 0x76, 0x41, 0x42});
  PutBytes(record, 243, {0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x08, 0x42});
  PutBytes(record, 259, {0x04, 0x03, 0x02, 0x01});  // messages: 0x01020304

  EXPECT_EQ(RecordName(Bytes(record)), "Ada Lovelace");
  EXPECT_EQ(RecordLocation(Bytes(record)), "London");
  EXPECT_EQ(RecordCalls(Bytes(record)), -5);
  EXPECT_EQ(RecordUploadBytes(Bytes(record)), 1.5e11);
  EXPECT_EQ(RecordDownloadBytes(Bytes(record)), 12884901888.5);
  EXPECT_EQ(RecordMessages(Bytes(record)), 0x01020304);
}

TEST(UserRecord, DecodesWhatTheBoardWriterEncodes) {
  board::BoardUser user{"Ada Lovelace", "London", -5, 2147483647, 1.5e11, -0.25};
  std::vector<unsigned char> bytes = board::EncodeUserRecord(user);
  EXPECT_EQ(RecordName(Bytes(bytes)), "Ada Lovelace");
  EXPECT_EQ(RecordLocation(Bytes(bytes)), "London");
  EXPECT_EQ(RecordCalls(Bytes(bytes)), -5);
  EXPECT_EQ(RecordMessages(Bytes(bytes)), 2147483647);
  EXPECT_EQ(RecordUploadBytes(Bytes(bytes)), 1.5e11);
  EXPECT_EQ(RecordDownloadBytes(Bytes(bytes)), -0.25);
  // A length byte is taken as it is, even past the name's 30 characters.
  bytes[0] = 255;
  EXPECT_EQ(RecordName(Bytes(bytes)).size(), 255u);
  EXPECT_EQ(RecordName(Bytes(bytes)).substr(0, 12), "Ada Lovelace");
}

}  // namespace
}  // namespace host
