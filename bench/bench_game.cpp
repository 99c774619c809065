// Benchmarks of what the player waits for: building the table, a deal, a move by two clicks and painting.
// Run from a directory that holds the card set, e.g. build/ci/tests/workdir.
#include "platform/FormView.h"
#include "tests/TestSupport.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

void BM_StartToTitleTable(benchmark::State& state) {
  for (auto _ : state) {
    TestTable t;
    benchmark::DoNotOptimize(t.form.get());
  }
}
BENCHMARK(BM_StartToTitleTable)->Unit(benchmark::kMillisecond);

void BM_Deal(benchmark::State& state) {
  TestTable t;
  int32_t n = 1;
  for (auto _ : state) t.Deal(n++ % 32767);
}
BENCHMARK(BM_Deal)->Unit(benchmark::kMicrosecond);

void BM_MoveByTwoClicksAndBack(benchmark::State& state) {
  TestTable t;
  t.ClearTable();
  t.SetColumn(1, {"h9", "s8", "s7"}, 1);
  t.SetColumn(2, {"d9"}, 4);
  t.SetColumn(3, {"c9"}, 5);
  int32_t to = 3;
  for (auto _ : state) {
    // Move the run s8-s7 between the nines of columns 2 and 3 and back.
    t.Click(t.CX(2), t.CY(2));
    const int32_t target = t.T().ColumnTop[to];
    t.Click(t.CX(target), t.CY(target));
    to = to == 3 ? 2 : 3;
  }
}
BENCHMARK(BM_MoveByTwoClicksAndBack)->Unit(benchmark::kMicrosecond);

void BM_PaintWholeTable(benchmark::State& state) {
  TestTable t;
  t.Deal(17);
  QImage target(1024, 768, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter p(&target);
    p.fillRect(target.rect(), QColor(0, 128, 0));
    vcl::PaintForm(p, *t.form);
  }
}
BENCHMARK(BM_PaintWholeTable)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
