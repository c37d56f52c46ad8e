// The main window Form1: a tab control with the encode tab (UPC-A and serial to
// an SGTIN-96 EPC), the decode tab (an EPC back to its fields) and the about
// tab. Every control is laid out in uMain.ui and offered here as a public member
// named like the control, so the tabs' handlers can read and set it; hidden
// controls exist and hold the codec's working values.
#pragma once

#include <QString>
#include <QWidget>

#include "ui_uMain.h"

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
};
