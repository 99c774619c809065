// Any bytes as a save file, through the game itself: what the loader takes over is laid out again and saved, and
// that file loads into a fresh game as the same table and options and saves as the same bytes.
#include "tests/TableOracle.h"
#include "tests/TestSupport.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Everything a load may take over: the table, its picture, the counters, the options and the statistics.
std::vector<std::string> Everything(TestTable& t) {
  std::vector<std::string> lines = oracle::TableState(t);
  const std::vector<std::string> picture = oracle::Picture(t);
  lines.insert(lines.end(), picture.begin(), picture.end());
  const Game& g = t.TheGame();
  const GameOptions& o = g.Options;
  lines.push_back("game " + std::to_string(g.Current.GameNumber) + (g.Current.GameActive ? " active" : "") + " moves " +
                  std::to_string(g.Current.MoveCount) + " caption " + t.form->Caption);
  lines.push_back(std::string("options") + (o.Extended ? " extended" : "") + (o.DealOnEmpty ? " empty" : "") +
                  (o.SaveOnExit ? " save" : "") + (o.Narrow ? " narrow" : "") + (o.AskName ? " name" : ""));
  lines.push_back("wins " + std::to_string(g.Stats.Wins) + " losses " + std::to_string(g.Stats.Losses));
  return lines;
}

// Every run saves twice the safe way, synced to disk: in a directory of its own in memory where the machine has one.
std::string Path(const char* name) {
  static const std::string dir = [] {
    char made[] = "/dev/shm/tarmelune-fuzz-XXXXXX";
    if (!std::filesystem::is_directory("/dev/shm") || ::mkdtemp(made) == nullptr) return std::string(".");
    static const std::string kept = made;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(kept, ec);
    });
    return kept;
  }();
  return dir + "/" + name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(Path("in"), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  TestTable first;
  first.TheGame().LoadGame(Path("in"), true);
  first.T().Relayout();
  if (!first.TheGame().SaveGame(Path("one"), true)) std::abort();

  TestTable second;
  second.TheGame().LoadGame(Path("one"), true);
  second.T().Relayout();
  if (!oracle::Differences(Everything(first), Everything(second)).empty()) std::abort();
  if (!second.TheGame().SaveGame(Path("two"), true)) std::abort();
  if (ReadAll(Path("one")) != ReadAll(Path("two"))) std::abort();
  return 0;
}
