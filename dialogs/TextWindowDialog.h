// Qt window that shows a TTextWindow (help, licence).
#pragma once

#include "dialogs/TextWindow.h"

class QWidget;

// Shows the text in a resizable modal dialog and returns when it is closed.
void ShowTextWindowModal(const TTextWindow& window, QWidget* parent);
