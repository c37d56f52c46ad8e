// The window as laid out: every control's kind, place, text and settings, the
// keyboard focus orders, and the settings that carry behaviour (focus on press,
// clicks passing labels, copying from read-only fields, no tab swiping).
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGraphicsProxyWidget>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>

#include <limits>
#include <optional>

#include "form_fixture.h"
#include "ui/editfield.h"
#include "ui/scaledlayout.h"

namespace {

enum Flags : unsigned {
  None = 0,
  ReadOnly = 1,
  Disabled = 2,
  Hidden = 4,
  NoWrap = 8,    // labels and memos wrap unless this is set
  Centred = 16,  // labels are left-aligned and vertically centred unless this is set
};

struct Control {
  const char* name;
  const char* kind;             // class name
  QRect geometry;               // in the parent; null where the layout leaves it open
  std::optional<QString> text;  // start text, for controls that have one
  unsigned flags = None;
  int fontPixels = 0;  // 0: the platform style's size
  bool semiBold = false;
  const char* colour = nullptr;  // null: the platform style's colour
  int maxLength = 0;             // 0: none
};

const QString none;

// clang-format off
const Control kControls[] = {
  // Encode tab.
  {"ScaledLayout1", "ScaledLayout", {}, {}},
  {"lbl1", "QLabel", {0, 0, 474, 65}, u"UPC-A 转换 SGTIN-96 编码结构 EPC"_qs, Centred, 26, true},
  {"Layout1", "QWidget", {0, 65, 474, 176}, {}},
  {"lbl2", "QLabel", {8, 1, 186, 41}, u"标头值（HEX）"_qs, None, 16, true},
  {"edtHead16", "EditField", {191, 7, 63, 29}, u"30"_qs, Disabled, 18},
  {"lbl3", "QLabel", {8, 33, 186, 41}, u"滤值（Binary）"_qs, None, 16, true},
  {"edtFilter2Hex", "EditField", {191, 39, 63, 29}, u"001"_qs, ReadOnly, 18, false, "red"},
  {"lbl4", "QLabel", {8, 66, 186, 41}, u"分区（Decimalism）"_qs, None, 16, true},
  {"edtPartity16Hex", "EditField", {191, 71, 63, 29}, u"5"_qs, None, 18, false, "red"},
  {"lbl5", "QLabel", {8, 102, 186, 41}, u"UPC-A 代码（条码）"_qs, None, 16, true},
  {"edtCompanyCode", "EditField", {191, 104, 139, 32}, u"019570997696"_qs, None, 18, false, "black", 12},
  {"lbl7", "QLabel", {8, 139, 186, 41}, u"起始序列号（Dec）"_qs, None, 16, true},
  {"edtSerial", "EditField", {191, 141, 139, 32}, u"288000001"_qs, None, 18, false, "blue", 9},
  {"btnToURI", "QPushButton", {344, 8, 121, 41}, u"生成EPC"_qs, None, 14, true},
  {"btn1", "QPushButton", {344, 72, 120, 64}, u"批量产生EPC"_qs, None, 14, true},
  {"lbl10", "QLabel", {344, 140, 49, 32}, u"数量："_qs, None, 16, true, "crimson"},
  {"edtQty", "EditField", {400, 140, 65, 33}, u"0"_qs, None, 18, true, nullptr, 4},
  {"btnTo2hex", "QPushButton", {}, u"10进制转2进制"_qs, Hidden, 14, true},
  {"lbl6", "QLabel", {}, u"商品项目代码（）"_qs, Hidden, 0, true},
  {"edtItemReference", "EditField", {}, none, Hidden},
  {"edtHead2Hex", "EditField", {}, none, Hidden | Disabled},
  {"edtfilter2", "EditField", {}, none, Hidden | Disabled},
  {"edtPartity2Hex", "EditField", {}, none, Hidden | Disabled},
  {"edtCompanyCode2Hex", "EditField", {}, none, Hidden},
  {"edtitem2Hex", "EditField", {}, none, Hidden},
  {"edtSerial2Hex", "EditField", {}, none, Hidden},
  {"Layout2", "QWidget", {0, 241, 474, 281}, {}},
  {"lbl8", "QLabel", {0, 0, 474, 28}, u"电子产品编码（Electronic Product Code）"_qs, None, 16, true, "cadetblue"},
  {"mmo1", "Memo", {0, 28, 474, 253}, none, ReadOnly | NoWrap, 20, true},
  {"Layout3", "QWidget", {0, 522, 474, 3}, {}},
  {"lbl9", "QLabel", {}, u"URN:EPC:ID:SGTIN:"_qs, Hidden, 0, true},
  {"edtUrn", "EditField", {}, none, Hidden, 16, true, "crimson"},
  {"Layout4", "QWidget", {0, 525, 474, 38}, {}},
  {"btnSaveFile", "QPushButton", {}, u"保存CSV"_qs, Hidden, 14, true},
  {"btnClear", "QPushButton", {0, 0, 105, 38}, u"清除"_qs, None, 14, true},
  // Decode tab.
  {"ScaledLayout2", "ScaledLayout", {}, {}},
  {"Layout5", "QWidget", {0, 0, 474, 41}, {}},
  {"lbl11", "QLabel", {0, 0, 177, 41}, u"SGTIN-96编码EPC："_qs, None, 16, true},
  {"edtEPC", "EditField", {177, 0, 297, 41}, none, None, 16, true, nullptr, 24},
  {"edtEpcBin", "EditField", {}, none, Hidden, 14, true},
  {"Layout6", "QWidget", {0, 41, 474, 96}, {}},
  {"mmo2", "Memo", {0, 0, 474, 96}, none, ReadOnly, 16, true},
  {"lbl12", "QLabel", {8, 151, 113, 41}, u"版本号："_qs, None, 16, true, "blue"},
  {"lbl13", "QLabel", {8, 199, 113, 41}, u"滤值："_qs, None, 16, true, "blue"},
  {"lbl14", "QLabel", {8, 247, 113, 41}, u"分区值："_qs, None, 16, true, "blue"},
  {"lbl15", "QLabel", {8, 303, 113, 41}, u"厂商识别代码："_qs, None, 16, true, "blue"},
  {"lbl16", "QLabel", {8, 351, 113, 41}, u"商品项目代码："_qs, None, 16, true, "blue"},
  {"lbl17", "QLabel", {8, 399, 113, 41}, u"产品序列号："_qs, None, 16, true, "blue"},
  {"edtHead", "EditField", {181, 159, 71, 33}, none, ReadOnly, 16, true},
  {"edtfilter", "EditField", {181, 207, 71, 33}, none, ReadOnly, 16, true},
  {"edtPart", "EditField", {181, 255, 71, 33}, none, ReadOnly, 16, true},
  {"edtFactory", "EditField", {181, 303, 167, 33}, none, ReadOnly, 16, true},
  {"edtProduct", "EditField", {181, 351, 167, 33}, none, ReadOnly, 16, true},
  {"edtitemno", "EditField", {181, 399, 167, 33}, none, ReadOnly, 16, true},
  {"lbl18", "QLabel", {0, 447, 175, 33}, u"URN:EPC:ID:SGTIN:"_qs, NoWrap, 16, true, "blue"},
  {"edtUrnEPC", "EditField", {181, 447, 273, 33}, none, ReadOnly, 18, false, "red"},
  {"btn2", "QPushButton", {16, 506, 129, 41}, u"EPC解码"_qs, None, 16, true},
  // About tab (its text is checked on its own).
  {"mmo3", "Memo", {0, 0, 474, 464}, {}, None, 18, true},
  {"lbl19", "QLabel", {0, 464, 474, 99}, {}, None, 18, true},
};
// clang-format on

QString textOf(const QWidget* w) {
  if (auto* label = qobject_cast<const QLabel*>(w)) return label->text();
  if (auto* edit = qobject_cast<const QLineEdit*>(w)) return edit->text();
  if (auto* button = qobject_cast<const QPushButton*>(w)) return button->text();
  if (auto* memo = qobject_cast<const QPlainTextEdit*>(w)) return memo->toPlainText();
  return {};
}

}  // namespace

TEST_F(FormTest, WindowStartsAsDesigned) {
  EXPECT_EQ(form->objectName(), "Form1");
  EXPECT_EQ(form->windowTitle(), "Orvanel V1.0");
  EXPECT_EQ(form->size(), QSize(474, 592));
  EXPECT_TRUE(
      form->windowFlags().testFlags(Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint));
  EXPECT_FALSE(form->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint));

  EXPECT_EQ(form->tbc1->tabPosition(), QTabWidget::South);
  EXPECT_EQ(form->tbc1->currentWidget(), form->TabItem1);
  const struct {
    QWidget* page;
    QString caption;
    int fontPixels;  // 0: the platform style's size
  } tabs[] = {{form->TabItem1, u"EPC编码"_qs, 14},
              {form->TabItem2, u"EPC解码"_qs, 14},
              {form->TabItem3, u"关于 EPC"_qs, 0}};
  ASSERT_EQ(form->tbc1->count(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(form->tbc1->widget(i), tabs[i].page);
    EXPECT_EQ(form->tbc1->tabText(i), tabs[i].caption);
    const int expected = tabs[i].fontPixels ? tabs[i].fontPixels
                                            : QFontInfo(form->tbc1->tabBar()->font()).pixelSize();
    EXPECT_EQ(QFontInfo(form->tbc1->tabFont(i)).pixelSize(), expected);
  }

  // At the window's start size both scaled layouts show their content 1:1.
  for (ScaledLayout* layout : {form->ScaledLayout1, form->ScaledLayout2}) {
    form->tbc1->setCurrentWidget(layout->parentWidget());
    QApplication::processEvents();
    EXPECT_EQ(layout->designSize(), QSize(474, 563));
    EXPECT_EQ(layout->size(), QSize(474, 563));
  }
  form->tbc1->setCurrentIndex(2);
  QApplication::processEvents();
  EXPECT_EQ(form->TabItem3->size(), QSize(474, 563));

  EXPECT_EQ(form->dlgSaveFile.filter, u"'CSV文本文件(*.csv)|*.csv|'TXT文本文件(*.txt)|*.txt"_qs);
  EXPECT_EQ(form->dlgSaveFile.defaultExt, "*.CSV");
}

TEST_F(FormTest, EveryControlAsDesigned) {
  form->tbc1->setCurrentIndex(2);  // lays out the about tab
  QApplication::processEvents();
  for (const Control& expected : kControls) {
    SCOPED_TRACE(expected.name);
    auto* w = form->findChild<QWidget*>(expected.name);
    if (!w) {  // the scaled pages are no longer children of the window
      for (ScaledLayout* layout : {form->ScaledLayout1, form->ScaledLayout2})
        if (!w) w = layout->content()->findChild<QWidget*>(expected.name);
    }
    ASSERT_NE(w, nullptr);
    w->ensurePolished();  // hidden controls get their style only when polished
    EXPECT_STREQ(w->metaObject()->className(), expected.kind);
    if (!expected.geometry.isNull()) {
      EXPECT_EQ(w->geometry(), expected.geometry);
    }
    if (expected.text) {
      EXPECT_EQ(textOf(w), *expected.text);
    }

    EXPECT_EQ(w->isHidden(), bool(expected.flags & Hidden));
    EXPECT_EQ(w->isEnabled(), !(expected.flags & Disabled));
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      EXPECT_EQ(edit->isReadOnly(), bool(expected.flags & ReadOnly));
      EXPECT_EQ(edit->maxLength(),
                expected.maxLength ? expected.maxLength : std::numeric_limits<int>::max());
      EXPECT_TRUE(edit->alignment() & Qt::AlignLeft);
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
      EXPECT_EQ(memo->isReadOnly(), bool(expected.flags & ReadOnly));
      EXPECT_EQ(memo->lineWrapMode(),
                expected.flags & NoWrap ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
      EXPECT_EQ(label->wordWrap(), !(expected.flags & NoWrap));
      EXPECT_EQ(label->alignment(), expected.flags & Centred ? Qt::Alignment(Qt::AlignCenter)
                                                             : Qt::AlignLeft | Qt::AlignVCenter);
    }

    const QFont font = w->font();
    const int platformPixels = QFontInfo(QApplication::font()).pixelSize();
    EXPECT_EQ(QFontInfo(font).pixelSize(),
              expected.fontPixels ? expected.fontPixels : platformPixels);
    EXPECT_EQ(font.weight(), expected.semiBold ? QFont::DemiBold : QFont::Normal);
    const QColor colour = w->palette().color(QPalette::Active, w->foregroundRole());
    const QColor platformColour =
        QApplication::palette(w).color(QPalette::Active, w->foregroundRole());
    EXPECT_EQ(colour, expected.colour ? QColor(expected.colour) : platformColour);
  }
}

TEST_F(FormTest, AboutTabText) {
  const QString indent(8, u' ');
  const QStringList lines = form->mmo3->toPlainText().split(u'\n');
  ASSERT_EQ(lines.size(), 7);
  EXPECT_EQ(lines[0], "");
  EXPECT_TRUE(lines[1].startsWith(
      indent + u"EPC的全称是Electronic Product Code，中文称为产品电子代码。"_qs));
  EXPECT_FALSE(lines[1].at(8).isSpace());
  for (int i = 2; i <= 5; ++i) EXPECT_EQ(lines[i], "");
  EXPECT_EQ(lines[6], indent);
  EXPECT_FALSE(form->mmo3->isReadOnly());

  EXPECT_EQ(form->lbl19->text(),
            indent + u"如需要批量产生数据文件或者其他需求可联系作者。TEL / WX（"_qs +
                kAuthorContact + u"）\n"_qs);
}

// Semi-bold texts are drawn in a heavier face, not merely asked for one: the
// same text at the same size leaves clearly more ink than in regular weight.
TEST_F(FormTest, SemiBoldIsVisiblyHeavier) {
  const QString text = u"UPC-A 代码（条码）0123456789"_qs;
  const auto ink = [&](const QFont& font) {
    QImage image(800, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    painter.end();
    qint64 total = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) total += 255 - qGray(image.pixel(x, y));
    return total;
  };
  for (QWidget* w : std::initializer_list<QWidget*>{form->lbl5, form->btnToURI, form->mmo1,
                                                    form->edtQty, form->edtFactory}) {
    SCOPED_TRACE(w->objectName().toStdString());
    QFont regular = w->font();
    regular.setWeight(QFont::Normal);
    EXPECT_GT(ink(w->font()), ink(regular) * 1.15);
  }
}

// A screen reader names each visible edit field and memo by the label beside
// it (the two memos without one by what they show).
TEST_F(FormTest, FieldsAreNamedByTheirLabels) {
  const auto accessibleName = [](QWidget* w) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
    return accessible ? accessible->text(QAccessible::Name) : QString();
  };
  EXPECT_EQ(accessibleName(form->edtCompanyCode), u"UPC-A 代码（条码）"_qs);
  EXPECT_EQ(accessibleName(form->edtFactory), u"厂商识别代码："_qs);
  const std::pair<QWidget*, QLabel*> labelled[] = {
      {form->edtHead16, form->lbl2},
      {form->edtFilter2Hex, form->lbl3},
      {form->edtPartity16Hex, form->lbl4},
      {form->edtCompanyCode, form->lbl5},
      {form->edtSerial, form->lbl7},
      {form->edtQty, form->lbl10},
      {form->mmo1, form->lbl8},
      {form->edtEPC, form->lbl11},
      {form->edtHead, form->lbl12},
      {form->edtfilter, form->lbl13},
      {form->edtPart, form->lbl14},
      {form->edtFactory, form->lbl15},
      {form->edtProduct, form->lbl16},
      {form->edtitemno, form->lbl17},
      {form->edtUrnEPC, form->lbl18},
  };
  for (const auto& [field, label] : labelled)
    EXPECT_EQ(accessibleName(field), label->text()) << field->objectName().toStdString();
  EXPECT_EQ(accessibleName(form->mmo2), u"EPC（Binary）"_qs);
  EXPECT_EQ(accessibleName(form->mmo3), u"关于 EPC"_qs);
}

// Tab moves the focus through the visible fields and buttons of a tab in the
// designed order, and Shift+Tab walks it back.
TEST_F(FormTest, FocusOrders) {
  const struct {
    int tab;
    QStringList order;
  } cases[] = {
      {0,
       {"edtCompanyCode", "edtSerial", "btnToURI", "btn1", "edtQty", "edtPartity16Hex",
        "edtFilter2Hex", "mmo1", "btnClear"}},
      {1,
       {"edtEPC", "mmo2", "btn2", "edtitemno", "edtProduct", "edtFactory", "edtPart", "edtfilter",
        "edtHead", "edtUrnEPC"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tab);
    form->tbc1->setCurrentIndex(c.tab);
    auto* page =
        qobject_cast<ScaledLayout*>(form->tbc1->currentWidget()->findChild<ScaledLayout*>());
    ASSERT_NE(page, nullptr);
    auto controlNamed = [&](const QString& name) {
      return page->content()->findChild<QWidget*>(name);
    };

    focus(controlNamed(c.order.first()));
    QStringList forward{focusedControl()->objectName()};
    for (int i = 1; i < c.order.size(); ++i) {
      key(Qt::Key_Tab);
      forward << focusedControl()->objectName();
    }
    EXPECT_EQ(forward, c.order);

    QStringList backward{focusedControl()->objectName()};
    for (int i = 1; i < c.order.size(); ++i) {
      key(Qt::Key_Backtab, Qt::ShiftModifier);
      backward.prepend(focusedControl()->objectName());
    }
    EXPECT_EQ(backward, c.order);
  }
}

// A button takes the focus on the press, so a field being left has lost the
// focus before the button reports its click on the release.
TEST_F(FormTest, ButtonsTakeFocusOnPress) {
  const struct {
    int tab;
    QWidget* field;
    QPushButton* button;
  } cases[] = {{0, form->edtSerial, form->btnToURI},
               {0, form->edtQty, form->btn1},
               {0, form->edtCompanyCode, form->btnClear},
               {1, form->edtEPC, form->btn2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button->objectName().toStdString());
    form->tbc1->setCurrentIndex(c.tab);
    focus(c.field);
    QSignalSpy clicked(c.button, &QPushButton::clicked);
    pressAt(windowPointOf(c.button));
    EXPECT_EQ(focusedControl(), c.button);
    EXPECT_FALSE(c.field->hasFocus());
    EXPECT_EQ(clicked.count(), 0);
    releaseAt(windowPointOf(c.button));
    EXPECT_EQ(clicked.count(), 1);

    // A focused button is clicked by Enter and by Space as well, but not by
    // Space with a modifier.
    key(Qt::Key_Return);
    key(Qt::Key_Enter, Qt::KeypadModifier);
    key(Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 4);
    for (const Qt::KeyboardModifier modifier :
         {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
      key(Qt::Key_Space, modifier);
      EXPECT_EQ(clicked.count(), 4) << modifier;
    }
  }
}

TEST_F(FormTest, TabHeadersTakeFocusOnPress) {
  focus(form->edtSerial);
  QTabBar* bar = form->tbc1->tabBar();
  clickAt(bar->mapTo(form.get(), bar->tabRect(1).center()));
  EXPECT_EQ(form->tbc1->currentIndex(), 1);
  EXPECT_EQ(focusedControl(), bar);
}

// Swiping on a touchpad arrives as wheel events; neither they nor the mouse
// wheel move to another tab.
TEST_F(FormTest, SwipingOverTabsChangesNothing) {
  QTabBar* bar = form->tbc1->tabBar();
  form->tbc1->setCurrentIndex(1);
  const QPointF at = bar->tabRect(1).center();
  const struct {
    QPoint pixels, angle;
  } wheels[] = {
      {{}, {0, -120}}, {{}, {0, 120}}, {{}, {-120, 0}}, {{-40, 0}, {-120, 0}}, {{0, 30}, {0, 120}}};
  for (const auto& wheel : wheels) {
    QWheelEvent event(at, bar->mapToGlobal(at), wheel.pixels, wheel.angle, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &event);
    EXPECT_EQ(form->tbc1->currentIndex(), 1);
  }
}

// Labels let clicks through to what lies beneath them: lbl5 overlaps the left
// edge of edtCompanyCode, and even stacked on top it does not catch the click.
TEST_F(FormTest, ClicksPassThroughLabels) {
  focus(form->edtSerial);
  ASSERT_TRUE(form->lbl5->geometry().intersects(form->edtCompanyCode->geometry()));
  form->lbl5->raise();
  const QPoint overlap = form->edtCompanyCode->mapFrom(form->Layout1, QPoint(192, 120));
  clickAt(windowPointOf(form->edtCompanyCode, overlap));
  EXPECT_EQ(focusedControl(), form->edtCompanyCode);
}

// Read-only fields and memos can be focused, selected and copied, but typing
// changes nothing.
TEST_F(FormTest, ReadOnlyFieldsCanBeCopied) {
  form->tbc1->setCurrentIndex(1);
  form->edtUrnEPC->setText("19570.99769.288000001");
  form->mmo2->setPlainText("001100000011010000000001");
  const struct {
    QWidget* control;
    QString text;
  } cases[] = {{form->edtUrnEPC, "19570.99769.288000001"},
               {form->mmo2, "001100000011010000000001"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control->objectName().toStdString());
    QApplication::clipboard()->clear();
    focus(c.control);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), c.text);
    type("9");
    key(Qt::Key_Backspace);
    EXPECT_EQ(textOf(c.control), c.text);
  }
}

// Context menus of controls inside a stretched tab open as ordinary pop-ups at
// the click: not stretched, not cut off at the view's edge, and in the
// platform's font and colours rather than the control's.
TEST_F(FormTest, ContextMenusOpenAsOrdinaryPopups) {
  resizeClient({948, 1184});
  form->mmo1->setPlainText("30340131C8616E40112A8801");
  for (QWidget* control :
       {static_cast<QWidget*>(form->edtSerial), static_cast<QWidget*>(form->mmo1)}) {
    SCOPED_TRACE(control->objectName().toStdString());
    const QPoint at = windowPointOf(control, {10, 10});  // on the (800 x 600) offscreen screen
    clickAt(at, Qt::RightButton);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->graphicsProxyWidget(), nullptr);
    EXPECT_TRUE(menu->geometry().adjusted(-2, -2, 2, 2).contains(form->mapToGlobal(at)));
    EXPECT_EQ(QFontInfo(menu->font()).pixelSize(), QFontInfo(QApplication::font()).pixelSize());
    EXPECT_EQ(menu->palette().color(QPalette::Active, QPalette::WindowText),
              QApplication::palette(menu).color(QPalette::Active, QPalette::WindowText));
    menu->close();
  }
}

// Pasting through the window obeys the field's maximum length.
TEST_F(FormTest, PastingIntoTheWindowKeepsMaximumLength) {
  QApplication::clipboard()->setText("123456789012");
  form->edtSerial->clear();
  focus(form->edtSerial);
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form->edtSerial->text(), "123456789");
}
