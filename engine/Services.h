// The windows and boxes the game opens; the clock, the sounds and the file dialogs' terms come from the platform.
#pragma once

#include "platform/Services.h"
#include "platform/Vcl.h"

#include <cstdint>
#include <optional>
#include <string>

// What the game-number dialog works on. It proposes a number, offers to replay the game it names, and seeds the
// generator itself whenever its number field takes the focus or a button is pressed, so even a cancelled dialog
// leaves the generator where the field put it.
struct GameNumberRequest {
  int32_t Proposed = 0;
  const int32_t* GameNumber = nullptr;
  uint32_t* RandomSeed = nullptr;
};

class IWindows {
 public:
  virtual ~IWindows() = default;
  // The game-number dialog; `chosen` is the number in its field when it closed.
  virtual vcl::TModalResult AskGameNumber(const GameNumberRequest& request, int32_t& chosen) = 0;
  virtual void ShowStatistik() = 0;
  virtual void ShowHelp() = 0;
  virtual void ShowLizenz() = 0;
  // The input box: what the player typed, or the default text when cancelled.
  virtual std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& def) = 0;
  virtual void InfoBox(const std::string& text) = 0;
  virtual void ShowError(const std::string& text) = 0;
  // The chosen file's name, or nothing when the player cancelled.
  virtual std::optional<std::string> SaveFileName(const FileDialogRequest& request) = 0;
  virtual std::optional<std::string> OpenFileName(const FileDialogRequest& request) = 0;
  // A save at the close failed: true when the player wants it tried again, false to end without saving.
  virtual bool RetrySave(const std::string& text) = 0;
};
