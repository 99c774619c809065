// The program's real main window on Qt's offscreen platform, with every service scripted, for the window tests.
#pragma once

#include "app/MainWindow.h"
#include "tests/TestSupport.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

struct ProgramFixture : ::testing::Test {
  FakeWindows windows;
  FakeClock clock;
  FakeSound sound;
  std::unique_ptr<Program> program;
  TTarmelune* form = nullptr;
  MainWindow* window = nullptr;

  // Runs the program's start and shows its window, resized first when a size is given.
  void StartProgram(QSize size = {}) {
    program = std::make_unique<Program>(windows, clock, sound);
    form = program->form.get();
    window = program->window.get();
    if (size.isValid()) window->resize(size);
    window->show();
    WaitUntil([this] { return window->windowHandle() && window->windowHandle()->isExposed(); });
  }

  QWidget* Viewport() { return window->View()->viewport(); }
  // The menu's action of an item, found by its caption, as a click in the menu or its shortcut triggers it.
  QAction* Action(const QString& text) {
    for (QAction* top : window->menuBar()->actions())
      for (QAction* a : top->menu()->actions())
        if (a->text() == text) return a;
    return nullptr;
  }
  QImage Shot() { return Viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};
