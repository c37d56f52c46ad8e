#include "ui/uMain.h"

#include <QLabel>
#include <QScreen>

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  setupUi(this);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

  // Labels let clicks through to whatever lies beneath them (several overlap
  // the edit field to their right by a few pixels).
  for (QLabel* label : findChildren<QLabel*>())
    label->setAttribute(Qt::WA_TransparentForMouseEvents);

  lbl19->setText(lbl19->text().arg(kAuthorContact));

  ScaledLayout1->setContent(pgEncode);
  ScaledLayout2->setContent(pgDecode);
}

void TForm1::centreOnScreen() {
  const QRect screenArea = screen()->geometry();
  QRect frame = frameGeometry();
  frame.moveCenter(screenArea.center());
  move(frame.topLeft());
}
