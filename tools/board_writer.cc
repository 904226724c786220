/*
 * Encodes users and configurations as the host's fixed binary layouts and writes byte vectors to
 * disk. Each encoder starts from a zeroed buffer and puts fields at the offsets from the host
 * headers, so bytes no field covers stay zero. The encoders only build memory; WriteFileBytes does
 * the file output, and failures there or in making directories surface as exceptions.
 */
#include "board_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "host/host_config.h"
#include "host/user_record.h"

namespace board {

namespace {

// The buffer must reach offset + length, up to 255 bytes past offset: nothing here checks it. The
// cut keeps the length within its single byte.
void PutText(std::vector<unsigned char>& bytes, std::size_t offset, const std::string& text) {
  std::size_t length = text.size() > 255 ? 255 : text.size();
  bytes[offset] = static_cast<unsigned char>(length);
  std::memcpy(bytes.data() + offset + 1, text.data(), length);
}

// count is at most 8, since shifting a 64-bit value by 64 or more is undefined. 258 with count 4
// gives 02 01 00 00.
void PutLittleEndian(std::vector<unsigned char>& bytes, std::size_t offset, std::uint64_t value,
                     int count) {
  for (int i = 0; i < count; ++i) {
    bytes[offset + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
  }
}

}  // namespace

std::vector<unsigned char> EncodeUserRecord(const BoardUser& user) {
  std::vector<unsigned char> bytes(host::kUserRecordSize, 0);
  PutText(bytes, host::kNameOffset, user.name);
  PutText(bytes, host::kLocationOffset, user.location);
  PutLittleEndian(bytes, host::kCallsOffset, static_cast<std::uint32_t>(user.calls), 4);
  // bit_cast keeps the double's own bit pattern; a numeric cast would store a rounded integer
  // instead.
  PutLittleEndian(bytes, host::kUploadBytesOffset, std::bit_cast<std::uint64_t>(user.upload_bytes),
                  8);
  PutLittleEndian(bytes, host::kDownloadBytesOffset,
                  std::bit_cast<std::uint64_t>(user.download_bytes), 8);
  PutLittleEndian(bytes, host::kMessagesOffset, static_cast<std::uint32_t>(user.messages), 4);
  return bytes;
}

host::UserRecord UserRecordOf(const BoardUser& user) {
  std::vector<unsigned char> bytes = EncodeUserRecord(user);
  host::UserRecord record;
  std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
  return record;
}

std::vector<unsigned char> EncodeUsers(const std::vector<BoardUser>& users) {
  std::vector<unsigned char> bytes;
  bytes.reserve(users.size() * host::kUserRecordSize);
  for (const BoardUser& user : users) {
    std::vector<unsigned char> record = EncodeUserRecord(user);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

std::vector<unsigned char> EncodeConfig(const std::string& directory, std::size_t size) {
  // The buffer is never smaller than a block while the directory is put in, so a small size cannot
  // make PutText write past the end. The resize then cuts or keeps it: 9999 drops the last byte.
  std::vector<unsigned char> bytes(size > host::kConfigBlockSize ? size : host::kConfigBlockSize,
                                   0);
  PutText(bytes, host::kUserDirectoryOffset, directory);
  bytes.resize(size);
  return bytes;
}

std::string MakeBoardDirectory(const std::string& directory) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) throw std::runtime_error(directory + ": " + error.message());
  std::string absolute = std::filesystem::absolute(directory, error).string();
  if (error) throw std::runtime_error(directory + ": " + error.message());
  WriteFileBytes(absolute + "/config.1", EncodeConfig(absolute));
  return absolute;
}

void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so a full disk may show only here; the test has to
  // follow it. A failed open also ends in that test, since the stream stays failed.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace board
