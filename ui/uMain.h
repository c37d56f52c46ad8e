// The main window Form1: a tab control with the encode tab (UPC-A and serial to
// an SGTIN-96 EPC), the decode tab (an EPC back to its fields) and the about
// tab. Every control is laid out in uMain.ui and offered here as a public member
// named like the control; the handlers below bind the controls to the codec.
// Hidden controls exist and hold the codec's working values between actions.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "ui/ui_uMain.h"

class QKeyEvent;

// The author's contact shown at the bottom of the about tab.
inline const QString kAuthorContact = QStringLiteral("000-0000-0000");

// The save dialog's settings, in the filter notation "text|pattern|text|pattern"
// (each display text starts with an apostrophe) and the default extension as
// handed to the dialog.
struct SaveDialogSettings {
  QString filter;
  QString defaultExt;
};

class TForm1 : public QWidget, public Ui::TForm1 {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);

  // Moves the window so that it sits in the middle of its screen.
  void centreOnScreen();

  const SaveDialogSettings dlgSaveFile{
      QStringLiteral("'CSV文本文件(*.csv)|*.csv|'TXT文本文件(*.txt)|*.txt"),
      QStringLiteral("*.CSV")};

  // Asks where to save the generated list: returns the chosen full path (empty
  // when cancelled) and sets `selectedFilter` to the chosen file type. The
  // default shows the save dialog; tests put their answer in its place.
  using SaveFileChooser =
      std::function<QString(const QStringList& nameFilters, QString& selectedFilter)>;
  SaveFileChooser chooseSaveFile;

  // Encode tab. The key-down handlers return true when they swallow the key.
  void edtCompanyCodeClick();
  bool edtCompanyCodeKeyDown(QKeyEvent* key);
  void edtSerialClick();
  bool edtSerialKeyDown(QKeyEvent* key);
  void edtSerialExit();
  bool edtQtyKeyDown(QKeyEvent* key);
  void btnToURIClick();
  void btn1Click();
  void btnTo2hexClick();
  void btnClearClick();
  void btnSaveFileClick();

  // Decode tab.
  void btn2Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Hands an event of a watched field to its handler; true when it swallows it.
  bool dispatchEvent(QObject* watched, QEvent* event);
  QString showSaveDialog(const QStringList& nameFilters, QString& selectedFilter);

  // The field a double-click last went to: its closing release is not a click.
  QObject* doubleClicked_ = nullptr;
};
