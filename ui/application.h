// The application object and the error box. A handler the toolkit calls runs
// through runHandler(): an error it raises ends it where it was raised (what it
// had written stays written), is shown in a modal box titled "Error" with the
// critical icon and one OK button, and the window carries on. No exception
// ever unwinds through the toolkit's own frames.
#pragma once

#include <QApplication>
#include <QLocale>

#include <functional>
#include <memory>

class QMessageBox;
class QTranslator;

class OrvanelApplication : public QApplication {
  Q_OBJECT

 public:
  // Shows an error message to the user; the default opens the modal box.
  using ErrorPresenter = std::function<void(const QString& message)>;

  OrvanelApplication(int& argc, char** argv);

  // Replaces how errors are shown (tests record them instead); an empty
  // presenter restores the modal box. Returns the previous presenter.
  static ErrorPresenter setErrorPresenter(ErrorPresenter presenter);

  // Shows `message` through the current presenter.
  static void showError(const QString& message);
};

namespace orvanel::ui {

// Runs one handler; an error it raises is shown instead of leaving it.
void runHandler(const std::function<void()>& handler) noexcept;

// The text the error box shows: the message with a full stop appended when its
// last character comes after "." in code order. A message longer than a few
// hundred characters, or with a run of characters between spaces that `fits`
// says the box cannot show on a line, is shown shortened in the middle, with
// its length.
QString errorBoxText(const QString& message, const std::function<bool(const QString&)>& fits = {});

// The error box for `message`, ready to exec().
std::unique_ptr<QMessageBox> makeErrorBox(const QString& message, QWidget* parent = nullptr);

// Loads Qt's own texts (context menus, dialog buttons) for `locale` and
// installs them; returns the installed translator (owned by `app`), or null
// when Qt has no translation for that language.
QTranslator* installQtTranslations(QCoreApplication& app,
                                   const QLocale& locale = QLocale::system());

// Makes a Chinese font the interface font, so the Chinese texts have their
// glyphs and semi-bold texts a heavier face: "Noto Sans CJK SC" where it is
// installed, else "WenQuanYi Micro Hei"; returns whether one was found.
bool useChineseUiFont(QApplication& app);

}  // namespace orvanel::ui
