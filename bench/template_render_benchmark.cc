// Rendering a long bulletin from a template: rows of a 200-byte row line,
// 1,024 to 65,535 of them. The time per row stays the same as the rows
// grow (the bulletin is rendered in time linear in its size).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board_writer.h"
#include "bulletin/bulletin_layout.h"
#include "bulletin/bulletin_template.h"

namespace {

// 200 bytes a row line once rendered, CR LF included.
constexpr const char* kTemplate =
    "%%header\n"
    "top {count} of {users} on {date} at {time}\n"
    "%%row\n"
    "@X03|{rank:5}. @X07{name:36} {location:36}{first:20}{second:20} {calls:12} {messages:12}"
    " @X01{uploaded:18}{downloaded:18} |\n"
    "%%footer\n"
    "{total_uploaded:20}{total_downloaded:20}{total_calls:20}{total_messages:20}\n";

void RenderRows(benchmark::State& state) {
  bulletin::BulletinTemplate layout = bulletin::ParseTemplate(kTemplate).layout;
  const bulletin::TemplateSection& row = *bulletin::SectionFor(
      layout, bulletin::SectionKind::kRow, host::ListMode{host::RankMode::kUploads, std::nullopt});
  std::vector<unsigned char> bytes =
      board::EncodeUserRecord({"Grace Hopper", "Arlington, VA", 905, 377, 12884901888.0, 1000.0});
  host::UserRecord record;
  std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
  bulletin::BulletinFacts facts;
  facts.table_size = 65535;
  facts.totals = {1e12, 2e12, 3e6, 4e6};
  facts.users = 65535;
  const host::UserNumbers numbers = host::RecordNumbers(record.bytes);
  const auto rows = static_cast<std::uint16_t>(state.range(0));
  std::size_t size = 0;
  for (auto _ : state) {
    std::string text = bulletin::HeaderLines(layout, facts);
    for (std::uint16_t number = 1; number <= rows && number != 0; ++number) {
      bulletin::AppendRowLines(text, row, facts, number, record.bytes, numbers);
    }
    text += bulletin::FooterLines(layout, facts);
    size = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * rows);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

BENCHMARK(RenderRows)->RangeMultiplier(4)->Range(1024, 65535)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
