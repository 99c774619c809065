// The platform's modal boxes on Qt: the input box, the information, error and retry boxes and the file dialogs.
#pragma once

#include "platform/Services.h"

#include <optional>
#include <string>

class QWidget;

// What the player typed, or the default text when cancelled.
std::string QtInputBox(QWidget* parent, const std::string& caption, const std::string& prompt, const std::string& def);
void QtInfoBox(QWidget* parent, const std::string& text);
void QtErrorBox(QWidget* parent, const std::string& text);
// A warning with two buttons: true when the first (retry) is pressed, false for the second or when the box is
// closed otherwise.
bool QtRetryBox(QWidget* parent, const std::string& text, const std::string& retry, const std::string& giveUp);
// The chosen file's name, or nothing when the player cancelled.
std::optional<std::string> QtFileDialog(QWidget* parent, const FileDialogRequest& request, bool save);
