// The game-number dialog on screen: a thin Qt window over the dialog model.
#pragma once

#include "dialogs/Misch.h"
#include "platform/Vcl.h"

class QWidget;

vcl::TModalResult ShowMischModal(TMisch& model, QWidget* parent);
