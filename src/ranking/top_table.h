#ifndef MOLTNRAY_RANKING_TOP_TABLE_H_
#define MOLTNRAY_RANKING_TOP_TABLE_H_

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "ranking/rank_entry.h"

// The ranking of one table: its best entries, larger key first and, among
// equal keys, the later record first; and where a key that is not a number
// stops the run.
//
// Each scanning thread keeps a table of its own; their merge is the table.
// The entries are kept unordered in a buffer, made when the table is made
// with room for the entries it may get (no more than the board's records)
// and grown only by TableGrowRoom, never past TableRoom. When the buffer is
// full at that room, std::nth_element keeps the best `limit` and their
// worst key becomes the floor, below which an entry is dropped with one
// comparison. An entry equal to the floor is kept: it is a later record
// than every kept one. When the entries are trimmed does not change which
// are kept.
//
// A key that is not a number: the host kept its entries in a sorted list
// and compared each new key with the first one, so a NaN key stops the run
// (207) at its own record unless it is the first key inserted, and a NaN
// first key stops it at the second insert. A run that inserts that NaN key
// alone has it as its whole table. The threads see the records block by
// block, out of order: each block notes what it inserted (KeySummary), and
// the summing step, which takes the blocks in record order, finds the stop
// from the notes (KeyWatch).
namespace ranking {

struct TopTable {
  std::vector<RankEntry> kept;  // its capacity is the room; no insert grows it
  std::size_t limit = 0;
  std::size_t most_room = 0;  // TableRoom(limit)
  double floor = -std::numeric_limits<double>::infinity();
};

inline constexpr std::int32_t kNoRecord = -1;

// The keys one block inserted into a table, for the rule of NaN keys.
struct KeySummary {
  std::int32_t inserted = 0;  // counted up to 2
  std::int32_t first = kNoRecord;
  std::int32_t second = kNoRecord;
  bool first_is_nan = false;
  std::int32_t first_nan = kNoRecord;  // the first record with a NaN key
};

// The keys inserted so far, in record order.
struct KeyWatch {
  std::int32_t inserted = 0;  // counted up to 2
  std::int32_t first = kNoRecord;
  bool first_is_nan = false;
};

// True when `a` comes before `b` in the table.
inline bool ComesBefore(const RankEntry& a, const RankEntry& b) {
  if (a.Key != b.Key) return a.Key > b.Key;
  return a.RecordNumber > b.RecordNumber;
}

// The entries a table of `limit` rows holds at most.
std::size_t TableRoom(std::size_t limit);

// Empties `table` and makes its room: for `entries` (the records it may
// get), at most TableRoom(limit). Throws std::bad_alloc.
void TableInit(TopTable& table, std::size_t limit,
               std::size_t entries = std::numeric_limits<std::size_t>::max());

// Room for `more` entries beyond those the table was made for, up to
// TableRoom(limit): for records that came after it was made. Throws
// std::bad_alloc, leaving the table as it was.
void TableGrowRoom(TopTable& table, std::size_t more);

// The parts of TableInsert off its fast path.
void NoteKey(KeySummary& summary, std::int32_t record_number, double key);
void TableKeep(TopTable& table, const RankEntry& entry);

// Inserts the key of record `record_number` (records of one table come in
// increasing numbers) and notes it in its block's summary. A NaN key is
// noted only: the run stops there, or it is the whole table.
inline void TableInsert(TopTable& table, KeySummary& summary, std::int32_t record_number,
                        double key) {
  if (summary.inserted < 2) [[unlikely]]
    NoteKey(summary, record_number, key);
  if (key < table.floor) [[likely]]
    return;
  if (std::isnan(key)) {
    if (summary.first_nan == kNoRecord) summary.first_nan = record_number;
    return;
  }
  TableKeep(table, RankEntry{record_number, key});
}

// Inserts the keys of records first_record + i for i < count, but for the
// indexes in `skip` (increasing, `skips` of them).
void TableInsertBlock(TopTable& table, KeySummary& summary, std::int32_t first_record,
                      const double* keys, std::size_t count, const std::uint32_t* skip,
                      std::size_t skips);

// Takes the next block's summary, in record order; returns the record at
// which the run stops with a NaN comparison, or kNoRecord.
std::int32_t WatchBlock(KeyWatch& watch, const KeySummary& block);

// Adds the entries of `from` (any records) to `into` and clears `from`.
void TableMerge(TopTable& into, TopTable& from);

// The table's rows, first first, at most its limit; `table` is left
// cleared. `watch` has seen every block of a run that did not stop.
std::vector<RankEntry> TableTakeRows(TopTable& table, const KeyWatch& watch);

// Empties the table and gives its memory back.
void TableClear(TopTable& table);

}  // namespace ranking

#endif  // MOLTNRAY_RANKING_TOP_TABLE_H_
