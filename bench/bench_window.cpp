// The window's batch on Qt's offscreen platform, from the click on
// "批量产生EPC" until every update it caused has been painted, next to a plain
// QPlainTextEdit of the same size and style appending the same 9999 lines and
// painting them the same way.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QStringList>

#include <cstdio>

#include "bench/ratio_reporter.h"
#include "ui/application.h"
#include "ui/uMain.h"

namespace {

constexpr int kBatch = 9999;

// Painting the list: the list's own repaint, then every update still posted
// (scroll bars, edit fields, the window's backing store) until none is left.
void paint(QPlainTextEdit* list) {
  list->viewport()->repaint();
  QApplication::sendPostedEvents();
  QApplication::processEvents();
}

// The EPCs the window's batch appends, as the window shows them.
QStringList batchLines() {
  TForm1 form;
  form.edtSerial->setText("288000001");
  form.edtQty->setText(QString::number(kBatch));
  form.btn1->click();
  return form.mmo1->toPlainText().split(QLatin1Char('\n'));
}

void WindowBatch9999(benchmark::State& run) {
  TForm1 form;
  form.show();
  QApplication::processEvents();
  for (auto _ : run) {
    run.PauseTiming();
    form.mmo1->clear();
    form.edtSerial->setText("288000001");
    form.edtQty->setText(QString::number(kBatch));
    paint(form.mmo1);
    run.ResumeTiming();

    form.btn1->click();
    paint(form.mmo1);
  }
  if (form.mmo1->document()->blockCount() != kBatch) run.SkipWithError("list not filled");
}
BENCHMARK(WindowBatch9999)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: a plain QPlainTextEdit shaped like the window's list, given
// the same lines ready made, appending them in one call.
void PlainList9999(benchmark::State& run) {
  const QStringList lines = batchLines();
  TForm1 form;  // only for the list's size and style
  QPlainTextEdit list;
  list.setLineWrapMode(form.mmo1->lineWrapMode());
  list.setReadOnly(true);
  list.setStyleSheet(form.mmo1->styleSheet());
  list.resize(form.mmo1->size());
  list.show();
  QApplication::processEvents();
  for (auto _ : run) {
    run.PauseTiming();
    list.clear();
    paint(&list);
    run.ResumeTiming();

    list.appendPlainText(lines.join(QLatin1Char('\n')));
    paint(&list);
  }
  if (list.document()->blockCount() != kBatch) run.SkipWithError("list not filled");
}
BENCHMARK(PlainList9999)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  OrvanelApplication app(argc, argv);
  orvanel::ui::useChineseUiFont(app);
  if (batchLines().size() != kBatch) {
    std::fprintf(stderr, "the window's batch did not give %d lines\n", kBatch);
    return 1;
  }
  orvanel::bench::runWithRatios(argc, argv, {{"WindowBatch9999", "PlainList9999"}});
  return 0;
}
