// The windows and boxes the game opens; the clock and the sounds come from the platform.
#pragma once

#include "platform/Services.h"
#include "platform/Vcl.h"

#include <cstdint>
#include <string>

class TMisch;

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
};
