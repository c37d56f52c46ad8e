// The window's batch on Qt's offscreen platform: from the click on
// "批量产生EPC" to the list painted with all 9999 EPCs.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "ui/application.h"
#include "ui/uMain.h"

namespace {

void WindowBatch9999(benchmark::State& run) {
  TForm1 form;
  form.show();
  QApplication::processEvents();
  for (auto _ : run) {
    run.PauseTiming();
    form.mmo1->clear();
    form.edtSerial->setText("288000001");
    form.edtQty->setText("9999");
    QApplication::processEvents();
    run.ResumeTiming();

    form.btn1->click();
    form.mmo1->viewport()->repaint();
    QApplication::processEvents();
  }
  if (form.mmo1->document()->blockCount() != 9999) run.SkipWithError("list not filled");
}
BENCHMARK(WindowBatch9999)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  OrvanelApplication app(argc, argv);
  orvanel::ui::useChineseUiFont(app);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
