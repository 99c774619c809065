// The platform's modal boxes on Qt: the input box, the information and error boxes and the common file dialogs.
#pragma once

#include "platform/Services.h"

#include <optional>
#include <string>

class QWidget;

// What the player typed, or the default text when cancelled.
std::string QtInputBox(QWidget* parent, const std::string& caption, const std::string& prompt, const std::string& def);
void QtInfoBox(QWidget* parent, const std::string& text);
void QtErrorBox(QWidget* parent, const std::string& text);
// The chosen file's name, or nothing when the player cancelled.
std::optional<std::string> QtFileDialog(QWidget* parent, const FileDialogRequest& request, bool save);
