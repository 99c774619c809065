// The floor of the toolkit for the start benchmark: a bare Qt main window with one menu, shown maximized the way
// the game shows its window and closed the way the game is, by "&Ende" in a menu of that name.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Bare");
  window.menuBar()->addMenu("&Ende")->addAction("&Ende", &app, &QApplication::quit);
  window.showMaximized();
  return app.exec();
}
