// Qt window that shows the statistics model.
#pragma once

#include "dialogs/Statistik.h"

class QWidget;

// Shows the statistics window modally; the model is refilled from `s` every time the window is shown.
void ShowStatistikModal(TStatistik& model, const Statistics& s, QWidget* parent);
