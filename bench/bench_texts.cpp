// Benchmarks of the help and terms windows reading their file at start: the largest files they accept, made of
// nothing but paragraph ends, the case that costs most per byte.
#include "dialogs/TextWindow.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string WriteFile(const std::string& name, const std::string& bytes) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

void LoadEachTime(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    TTextWindow window("Lizenz", 0, 0, 10, 10, 11, {});
    if (!window.LoadFromFile(path)) state.SkipWithError("file not read");
    benchmark::DoNotOptimize(window.Content().blockCount());
  }
  std::filesystem::remove(path);
}

void BM_TextWindowFileOfLineEnds(benchmark::State& state) {
  LoadEachTime(state, WriteFile("tarmelune-bench-zeilen.txt", std::string(vcl::kMaxRichTextFileBytes, '\n')));
}
BENCHMARK(BM_TextWindowFileOfLineEnds)->Unit(benchmark::kMillisecond);

void BM_TextWindowRtfOfPars(benchmark::State& state) {
  std::string rtf = "{\\rtf1 ";
  while (rtf.size() + 5 <= vcl::kMaxRichTextFileBytes) rtf += "\\par";
  LoadEachTime(state, WriteFile("tarmelune-bench-absaetze.rtf", rtf + "}"));
}
BENCHMARK(BM_TextWindowRtfOfPars)->Unit(benchmark::kMillisecond);

}  // namespace
