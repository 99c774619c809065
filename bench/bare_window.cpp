// The floor of the toolkit for the start benchmark: a bare Qt main window with one menu, shown maximized the way
// the game shows its window.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Bare");
  window.menuBar()->addMenu("&Spiel")->addAction("&Ende", &app, &QApplication::quit);
  window.showMaximized();
  return app.exec();
}
