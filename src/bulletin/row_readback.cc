#include "bulletin/row_readback.h"

#include <algorithm>
#include <memory>
#include <new>
#include <numeric>
#include <system_error>
#include <thread>

#include "bulletin/bulletin_layout.h"
#include "platform/process.h"

namespace bulletin {

namespace {

// Records read at once for neighbouring rows, and the most records between
// two of them that one read takes along: reading 3 KB more costs about one
// system call.
constexpr std::size_t kGroupRecords = 64;
constexpr std::int32_t kMostGap = 3;
// A thread of its own only for this many rows: each costs about 3 µs.
constexpr std::size_t kRowsPerThread = 2048;
constexpr int kMostParts = 64;

// One part of the rows, in record-number order, read by one thread.
struct Part {
  std::span<const std::uint32_t> order;  // row indexes
  std::uint8_t index = 0;
  std::size_t first_failed = 0;
  platform::Status status;
  bool out_of_memory = false;
};

void AddLine(RowLines& lines, std::string& text, const Part& part, const RowLayout& layout,
             const TableRows& rows, std::size_t row, host::UserRecordBytes record) {
  lines.begin[row] = static_cast<std::uint32_t>(text.size());
  host::UserNumbers numbers =
      rows.period.empty() ? host::RecordNumbers(record) : rows.period[row].numbers;
  AppendRowLines(text, *layout.row, *layout.facts, static_cast<std::uint16_t>(row + 1), record,
                 numbers);
  lines.end[row] = static_cast<std::uint32_t>(text.size());
  lines.part[row] = part.index;
}

void ReadPart(host::UserFile& users, const RowLayout& layout, const TableRows& rows,
              RowLines& lines, Part& part) {
  std::string& text = lines.texts[part.index];
  std::span<const std::uint32_t> order = part.order;
  text.reserve(order.size() * 112);
  // Not cleared: only the pages read into are touched.
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[kGroupRecords * host::kUserRecordSize]);
  unsigned char* bytes = buffer.get();
  std::size_t at = 0;
  while (at < order.size()) {
    const std::int32_t first = RecordAt(rows, order[at]);
    std::size_t end = at + 1;
    while (end < order.size()) {
      std::int32_t next = RecordAt(rows, order[end]);
      if (next - RecordAt(rows, order[end - 1]) > kMostGap ||
          static_cast<std::size_t>(next - first) >= kGroupRecords) {
        break;
      }
      ++end;
    }
    const std::int32_t last = RecordAt(rows, order[end - 1]);
    std::size_t count = static_cast<std::size_t>(last - first) + 1;
    if (host::ReadUserRecordsAt(users, first, count, bytes).ok()) {
      for (std::size_t i = at; i < end; ++i) {
        std::size_t offset =
            static_cast<std::size_t>(RecordAt(rows, order[i]) - first) * host::kUserRecordSize;
        AddLine(lines, text, part, layout, rows, order[i],
                host::UserRecordBytes(bytes + offset, host::kUserRecordSize));
      }
    } else {
      // Each record on its own, so that each row fails or not as a read of
      // its record alone would.
      host::UserRecord record;
      for (std::size_t i = at; i < end; ++i) {
        platform::Status status = host::ReadUserRecordAt(users, RecordAt(rows, order[i]), record);
        if (status.ok()) {
          AddLine(lines, text, part, layout, rows, order[i], host::UserRecordBytes(record.bytes));
        } else if (order[i] < part.first_failed) {
          part.first_failed = order[i];
          part.status = status;
        }
      }
    }
    at = end;
  }
}

// A part on a thread of its own: a failure comes back as a value.
void ReadPartOnThread(host::UserFile& users, const RowLayout& layout, const TableRows& rows,
                      RowLines& lines, Part& part) {
  try {
    ReadPart(users, layout, rows, lines, part);
  } catch (const std::bad_alloc&) {
    part.out_of_memory = true;
  }
}

// A part on a thread the read-back started.
void ReadPartThread(host::UserFile& users, const RowLayout& layout, const TableRows& rows,
                    RowLines& lines, Part& part) {
  platform::BlockEndingSignalsInThisThread();
  ReadPartOnThread(users, layout, rows, lines, part);
}

// The rows in `part_count` parts, all but one on threads of their own.
// Throws std::bad_alloc once every thread is joined.
RowLines ReadInParts(host::UserFile& users, const RowLayout& layout, const TableRows& rows,
                     std::size_t part_count) {
  RowLines lines;
  lines.begin.assign(RowCount(rows), 0);
  lines.end.assign(RowCount(rows), 0);
  lines.part.assign(RowCount(rows), 0);
  lines.first_failed = RowCount(rows);

  std::vector<std::uint32_t> order(RowCount(rows));
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return RecordAt(rows, a) < RecordAt(rows, b);
  });

  std::vector<Part> parts(part_count);
  lines.texts.resize(part_count);
  for (std::size_t p = 0; p < part_count; ++p) {
    std::size_t begin = RowCount(rows) * p / part_count;
    std::size_t end = RowCount(rows) * (p + 1) / part_count;
    parts[p].order = std::span<const std::uint32_t>(order).subspan(begin, end - begin);
    parts[p].index = static_cast<std::uint8_t>(p);
    parts[p].first_failed = RowCount(rows);
  }

  // The other parts on threads of their own; a part whose thread cannot
  // start is read here afterwards.
  std::vector<std::thread> started;
  std::size_t on_threads = 1;
  try {
    started.reserve(part_count - 1);
    for (; on_threads < part_count; ++on_threads) {
      started.emplace_back(ReadPartThread, std::ref(users), std::cref(layout), rows,
                           std::ref(lines), std::ref(parts[on_threads]));
    }
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  for (std::size_t p = on_threads; p < part_count; ++p) {
    ReadPartOnThread(users, layout, rows, lines, parts[p]);
  }
  ReadPartOnThread(users, layout, rows, lines, parts[0]);
  for (std::thread& thread : started) thread.join();

  for (const Part& part : parts) {
    if (part.out_of_memory) throw std::bad_alloc();
    if (part.first_failed < lines.first_failed) {
      lines.first_failed = part.first_failed;
      lines.status = part.status;
    }
  }
  return lines;
}

}  // namespace

RowLines ReadBackRows(host::UserFile& users, const RowLayout& layout, const TableRows& rows,
                      int threads) {
  std::size_t parts =
      std::clamp<std::size_t>(RowCount(rows) / kRowsPerThread, 1,
                              static_cast<std::size_t>(std::clamp(threads, 1, kMostParts)));
  if (parts > 1) {
    try {
      return ReadInParts(users, layout, rows, parts);
    } catch (const std::bad_alloc&) {
      // The threads' stacks may have taken the room: once they are gone,
      // this thread alone may still fit. Reading again changes nothing.
    }
  }
  return ReadInParts(users, layout, rows, 1);
}

}  // namespace bulletin
