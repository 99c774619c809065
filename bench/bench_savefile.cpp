// Benchmarks of the save file: a full save (written beside the old file, synced, renamed) and a full load of a
// running game, and the codec alone in memory.
#include "engine/SaveLoad.h"
#include "store/SaveFile.h"
#include "tests/TestSupport.h"

#include <benchmark/benchmark.h>

namespace {

// A game in play: dealt, the stock dealt twice, records with texts.
void Prepare(TestTable& t) {
  t.Deal(2024);
  for (int i = 0; i < 2; ++i) t.form->KartenstapelClick(t.form->Kartenstapel);
  t.TheGame().Stats.Wins = 17;
  t.TheGame().Stats.BestGames[1] = {143, "Nr 2024  05.03.2026 09:07 - Jürgen"};
  t.TheGame().Stats.LongGames[1] = {143, "Nr 2024  05.03.2026 09:07 - Jürgen"};
}

void BM_SaveGameFull(benchmark::State& state) {
  TestTable t;
  Prepare(t);
  for (auto _ : state)
    if (!t.TheGame().SaveGame("bench-save.dat", true)) state.SkipWithError("save failed");
}
BENCHMARK(BM_SaveGameFull)->Unit(benchmark::kMicrosecond);

void BM_LoadGameFull(benchmark::State& state) {
  TestTable t;
  Prepare(t);
  t.TheGame().SaveGame("bench-load.dat", true);
  for (auto _ : state) t.TheGame().LoadGame("bench-load.dat", false);
  if (!t.TheGame().Current.GameActive) state.SkipWithError("load failed");
}
BENCHMARK(BM_LoadGameFull)->Unit(benchmark::kMicrosecond);

// The part that is the file format's own: elements written, read back and the game checked, without the disk
// and the card pictures.
void BM_SaveFileCodec(benchmark::State& state) {
  TestTable t;
  Prepare(t);
  t.TheGame().SaveGame("bench-codec.dat", true);
  const std::string bytes = *ReadWholeFile("bench-codec.dat");
  for (auto _ : state) {
    SaveContent c;
    ReadSaveFile(bytes, c);
    benchmark::DoNotOptimize(GameSectionValid(c));
    benchmark::DoNotOptimize(WriteSaveFile(c, true));
  }
}
BENCHMARK(BM_SaveFileCodec)->Unit(benchmark::kMicrosecond);

}  // namespace
