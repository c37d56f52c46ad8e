// The encode and decode tabs stretch their content, text included, from the
// design size 474 x 563 to the tab's size, by independent horizontal and
// vertical factors; the about tab keeps lbl19's height at the bottom.
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>

#include <cmath>

#include "form_fixture.h"
#include "ui/scaledlayout.h"

namespace {

constexpr int kTabHeaderHeight = 592 - 563;

// Client sizes: the start size, twice it, wider and flatter, narrower and taller.
const QSize kClientSizes[] = {{474, 592}, {948, 1184}, {900, 600}, {300, 800}};

QRect scaled(QRect r, double sx, double sy) {
  return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy).toAlignedRect();
}

void expectNear(QRect actual, QRect expected) {
  EXPECT_LE(std::abs(actual.left() - expected.left()), 1)
      << actual.left() << " vs " << expected.left();
  EXPECT_LE(std::abs(actual.top() - expected.top()), 1) << actual.top() << " vs " << expected.top();
  EXPECT_LE(std::abs(actual.right() - expected.right()), 1)
      << actual.right() << " vs " << expected.right();
  EXPECT_LE(std::abs(actual.bottom() - expected.bottom()), 1)
      << actual.bottom() << " vs " << expected.bottom();
}

// The smallest rectangle holding every pixel of `area` that differs clearly
// from the background colour at its top-left corner.
QRect inkBounds(const QImage& image, QRect area) {
  const QRgb background = image.pixel(area.topLeft());
  QRect ink;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (std::abs(qGray(image.pixel(x, y)) - qGray(background)) > 80) ink |= QRect(x, y, 1, 1);
  return ink;
}

}  // namespace

TEST_F(FormTest, StretchesByIndependentFactors) {
  const struct {
    int tab;
    ScaledLayout* layout;
    QPushButton* button;
    QWidget* field;
  } tabs[] = {{0, form->ScaledLayout1, form->btn1, form->edtQty},
              {1, form->ScaledLayout2, form->btn2, form->edtFactory}};

  for (QSize client : kClientSizes) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(client.width()).arg(client.height()).toStdString());
    resizeClient(client);
    const QSize tabArea(client.width(), client.height() - kTabHeaderHeight);
    const double sx = tabArea.width() / 474.0;
    const double sy = tabArea.height() / 563.0;

    for (const auto& t : tabs) {
      form->tbc1->setCurrentIndex(t.tab);
      QApplication::processEvents();
      EXPECT_EQ(t.layout->size(), tabArea);
      EXPECT_EQ(t.layout->content()->size(), QSize(474, 563));  // the content keeps its design size
      EXPECT_DOUBLE_EQ(t.layout->horizontalScale(), sx);
      EXPECT_DOUBLE_EQ(t.layout->verticalScale(), sy);
      const QRect inContent(t.button->mapTo(t.layout->content(), QPoint()), t.button->size());
      expectNear(t.layout->mapRectFromContent(t.button), scaled(inContent, sx, sy));

      // Input reaches the controls where they are shown.
      QSignalSpy clicked(t.button, &QPushButton::clicked);
      click(t.button);
      EXPECT_EQ(clicked.count(), 1);
      click(t.field);
      EXPECT_EQ(focusedControl(), t.field);
    }

    form->tbc1->setCurrentIndex(2);
    QApplication::processEvents();
    EXPECT_EQ(form->lbl19->geometry(), QRect(0, tabArea.height() - 99, tabArea.width(), 99));
    EXPECT_EQ(form->mmo3->geometry(), QRect(0, 0, tabArea.width(), tabArea.height() - 99));
  }
}

// Text is stretched with everything else: the ink of lbl1's caption grows by
// the horizontal factor in width and by the vertical factor in height.
TEST_F(FormTest, TextStretchesWithContent) {
  auto captionInk = [&] {
    const QImage image = form->ScaledLayout1->grab().toImage();
    return inkBounds(image,
                     form->ScaledLayout1->mapRectFromContent(form->lbl1).intersected(image.rect()));
  };
  const QRect designInk = captionInk();
  ASSERT_GT(designInk.width(), 200);
  ASSERT_GT(designInk.height(), 15);

  for (QSize client : {QSize(948, 1184), QSize(900, 600), QSize(300, 800)}) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(client.width()).arg(client.height()).toStdString());
    resizeClient(client);
    const double sx = client.width() / 474.0;
    const double sy = (client.height() - kTabHeaderHeight) / 563.0;
    const QRect ink = captionInk();
    EXPECT_NEAR(ink.width(), designInk.width() * sx, 2 + 0.02 * designInk.width() * sx);
    EXPECT_NEAR(ink.height(), designInk.height() * sy, 2 + 0.05 * designInk.height() * sy);
  }
}
