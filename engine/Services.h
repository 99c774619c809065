// The windows and boxes the game opens; the clock and the sounds come from the platform.
#pragma once

#include "platform/Services.h"
#include "platform/Vcl.h"

#include <cstdint>
#include <optional>
#include <string>

class TMisch;

// A common open or save file dialog. Filter is written "Description|*.ext" and shown the Qt way; DefaultExt is
// appended (with its dot) to a chosen name that has no extension.
struct FileDialogSpec {
  std::string Title;
  std::string Filter;
  std::string DefaultExt;
  std::string FileName;  // proposed name
  bool MustExist = false;
};

class IWindows {
 public:
  virtual ~IWindows() = default;
  virtual vcl::TModalResult ShowMisch(TMisch& dialog) = 0;
  virtual void ShowStatistik() = 0;
  virtual void ShowHelp() = 0;
  virtual void ShowLizenz() = 0;
  // The input box: what the player typed, or the default text when cancelled.
  virtual std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& def) = 0;
  virtual void InfoBox(const std::string& text) = 0;
  virtual void ShowError(const std::string& text) = 0;
  // The chosen file's name, or nothing when the player cancelled.
  virtual std::optional<std::string> SaveFileName(const FileDialogSpec& spec) = 0;
  virtual std::optional<std::string> OpenFileName(const FileDialogSpec& spec) = 0;
};
