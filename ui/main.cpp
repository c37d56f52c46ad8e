// Orvanel: encodes UPC-A numbers with serials as SGTIN-96 EPCs and decodes
// them back, in one window. No arguments, nothing read at start.
#include "ui/application.h"
#include "ui/uMain.h"

int main(int argc, char** argv) {
  OrvanelApplication app(argc, argv);
  orvanel::ui::installQtTranslations(app);
  orvanel::ui::useChineseUiFont(app);

  TForm1 Form1;
  Form1.centreOnScreen();
  Form1.show();
  return app.exec();
}
