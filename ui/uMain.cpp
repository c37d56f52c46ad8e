#include "ui/uMain.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScreen>

#include <string>
#include <utility>
#include <vector>

#include <orvanel/window/decoder.h>
#include <orvanel/window/encoder.h>
#include "ui/application.h"
#include "ui/digitfilter.h"
#include "ui/listfile.h"
#include "ui/memo.h"

using namespace orvanel::ui;

namespace {

// Edit fields and the codec texts they hold, read before an action and
// written back after it, also when the action ends in an error.
using FieldBindings = std::vector<std::pair<QLineEdit*, std::u16string*>>;

void load(const FieldBindings& bindings) {
  for (const auto& [field, text] : bindings) *text = field->text().toStdU16String();
}

void store(const FieldBindings& bindings) {
  for (const auto& [field, text] : bindings) {
    const QString value = QString::fromStdU16String(*text);
    if (field->text() != value) field->setText(value);
  }
}

QStringList memoLines(const QPlainTextEdit* memo) {
  const QString text = memo->toPlainText();
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  setupUi(this);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

  // Labels let clicks through to whatever lies beneath them (several overlap
  // the edit field to their right by a few pixels).
  for (QLabel* label : findChildren<QLabel*>())
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
  for (QAbstractButton* button : findChildren<QAbstractButton*>()) button->installEventFilter(this);

  lbl19->setText(lbl19->text().arg(kAuthorContact));

  ScaledLayout1->setContent(pgEncode);
  ScaledLayout2->setContent(pgDecode);

  for (QLineEdit* field : {edtCompanyCode, edtSerial, edtQty}) field->installEventFilter(this);
  const std::pair<QPushButton*, void (TForm1::*)()> clickHandlers[] = {
      {btnToURI, &TForm1::btnToURIClick},       {btn1, &TForm1::btn1Click},
      {btnTo2hex, &TForm1::btnTo2hexClick},     {btnClear, &TForm1::btnClearClick},
      {btnSaveFile, &TForm1::btnSaveFileClick}, {btn2, &TForm1::btn2Click},
  };
  for (const auto& [button, handler] : clickHandlers) {
    connect(button, &QPushButton::clicked, this,
            [this, handler = handler] { runHandler([&] { (this->*handler)(); }); });
  }

  chooseSaveFile = [this](const QStringList& filters, QString& selected) {
    return showSaveDialog(filters, selected);
  };
}

void TForm1::centreOnScreen() {
  const QRect screenArea = screen()->geometry();
  QRect frame = frameGeometry();
  frame.moveCenter(screenArea.center());
  move(frame.topLeft());
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  bool swallowed = false;
  runHandler([&] { swallowed = dispatchEvent(watched, event); });
  return swallowed || QWidget::eventFilter(watched, event);
}

bool TForm1::dispatchEvent(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      // Space clicks a focused button only when pressed without modifiers.
      if (key->key() == Qt::Key_Space && (key->modifiers() & ~Qt::KeypadModifier) &&
          qobject_cast<QAbstractButton*>(watched)) {
        return true;
      }
      if (watched == edtCompanyCode) return edtCompanyCodeKeyDown(key);
      if (watched == edtSerial) return edtSerialKeyDown(key);
      if (watched == edtQty) return edtQtyKeyDown(key);
      break;
    }
    case QEvent::InputMethod: {
      // Characters committed by an input method pass the same filter.
      auto* input = static_cast<QInputMethodEvent*>(event);
      if (!input->commitString().isEmpty()) {
        input->setCommitString(filterDigits(input->commitString()), input->replacementStart(),
                               input->replacementLength());
      }
      break;
    }
    case QEvent::MouseButtonDblClick: doubleClicked_ = watched; break;
    case QEvent::MouseButtonRelease: {
      // A click is a left-button release over the field; the release that
      // ends a double-click does not count again.
      const auto* mouse = static_cast<QMouseEvent*>(event);
      const bool closesDoubleClick = std::exchange(doubleClicked_, nullptr) == watched;
      const auto* field = static_cast<QWidget*>(watched);
      if (mouse->button() != Qt::LeftButton || closesDoubleClick ||
          !field->rect().contains(mouse->position().toPoint())) {
        break;
      }
      if (watched == edtCompanyCode) edtCompanyCodeClick();
      if (watched == edtSerial) edtSerialClick();
      break;
    }
    case QEvent::FocusOut: {
      // Leaving the field, not the window or into a context menu.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (watched == edtSerial && reason != Qt::ActiveWindowFocusReason &&
          reason != Qt::PopupFocusReason) {
        edtSerialExit();
      }
      break;
    }
    default: break;
  }
  return false;
}

void TForm1::edtCompanyCodeClick() { edtCompanyCode->clear(); }

bool TForm1::edtCompanyCodeKeyDown(QKeyEvent* key) { return !passesDigitFilter(*key); }

void TForm1::edtSerialClick() { edtSerial->clear(); }

bool TForm1::edtSerialKeyDown(QKeyEvent* key) { return !passesDigitFilter(*key); }

void TForm1::edtSerialExit() {
  // A serial may not start with 0: the first 0 becomes 1.
  QString serial = edtSerial->text();
  if (serial.startsWith(QLatin1Char('0'))) {
    serial[0] = QLatin1Char('1');
    edtSerial->setText(serial);
  }
}

bool TForm1::edtQtyKeyDown(QKeyEvent* key) { return !passesDigitFilter(*key); }

namespace {

// Runs an encoder operation on the encode tab's fields. The generated EPCs
// join the list in one update; fields are written back even when it throws.
template <typename Operation>
void runEncoder(Ui::TForm1& form, Operation operation) {
  orvanel::window::EncoderState state;
  const FieldBindings bindings = {
      {form.edtCompanyCode, &state.inputs.upc},        {form.edtSerial, &state.inputs.serial},
      {form.edtPartity16Hex, &state.inputs.partition}, {form.edtHead16, &state.inputs.header},
      {form.edtFilter2Hex, &state.inputs.filter},      {form.edtQty, &state.inputs.quantity},
      {form.edtItemReference, &state.itemReference},   {form.edtHead2Hex, &state.bits.header},
      {form.edtfilter2, &state.bits.filter},           {form.edtPartity2Hex, &state.bits.partition},
      {form.edtCompanyCode2Hex, &state.bits.company},  {form.edtitem2Hex, &state.bits.item},
      {form.edtSerial2Hex, &state.bits.serial},        {form.edtUrn, &state.urn},
  };
  load(bindings);
  QStringList generated;
  const auto show = qScopeGuard([&] {
    store(bindings);
    appendLines(form.mmo1, generated);
  });
  operation(state, [&generated](const std::u16string& epc, const std::u16string&) {
    generated += QString::fromStdU16String(epc);
  });
}

}  // namespace

void TForm1::btnToURIClick() {
  runEncoder(*this, [](orvanel::window::EncoderState& state, const orvanel::window::EpcSink& sink) {
    orvanel::window::GenerateOne(state, sink);
  });
}

void TForm1::btn1Click() { runEncoder(*this, orvanel::window::GenerateBatch); }

void TForm1::btnTo2hexClick() {
  runEncoder(*this, [](orvanel::window::EncoderState& state, const orvanel::window::EpcSink&) {
    orvanel::window::PrepareFields(state);
  });
}

void TForm1::btnClearClick() { mmo1->clear(); }

void TForm1::btnSaveFileClick() {
  const QStringList lines = memoLines(mmo1);
  if (lines.isEmpty()) return;
  QString selectedFilter;
  const QString path = chooseSaveFile(nameFilters(dlgSaveFile.filter), selectedFilter);
  if (path.isEmpty()) return;
  saveListFile(withDefaultExtension(path, selectedFilter), lines);
}

QString TForm1::showSaveDialog(const QStringList& nameFilters, QString& selectedFilter) {
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(nameFilters);
  dialog.selectNameFilter(nameFilters.value(0));
  // It replaces an existing file without asking.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  selectedFilter = dialog.selectedNameFilter();
  return dialog.selectedFiles().constFirst();
}

void TForm1::btn2Click() {
  orvanel::window::DecoderOutputs out;
  const FieldBindings bindings = {
      {edtEpcBin, &out.workingBits}, {edtHead, &out.header},     {edtfilter, &out.filter},
      {edtPart, &out.partition},     {edtFactory, &out.company}, {edtProduct, &out.item},
      {edtitemno, &out.serial},      {edtUrnEPC, &out.urn},
  };
  load(bindings);
  out.bitsDisplay = mmo2->toPlainText().toStdU16String();
  const auto show = qScopeGuard([&] {
    store(bindings);
    const QString bits = QString::fromStdU16String(out.bitsDisplay);
    if (mmo2->toPlainText() != bits) mmo2->setPlainText(bits);
  });
  orvanel::window::Decode(edtEPC->text().toStdU16String(), out);
}
