// The windows and boxes the game opens; the clock, the sounds and the file dialogs' terms come from the platform.
#pragma once

#include "platform/Services.h"
#include "platform/Vcl.h"

#include <cstdint>
#include <optional>
#include <string>

// What the game-number dialog works on. It proposes a number and offers to replay the game it names.
struct GameNumberRequest {
  int32_t Proposed = 0;
  const int32_t* GameNumber = nullptr;  // the game's number, which the retry button names
  uint32_t Seed = 0;                    // the generator as it stands when the dialog opens
};

// How the dialog closed. It seeds the generator whenever its number field takes the focus or a button is pressed,
// so even a cancelled dialog hands back the seed its field put there.
struct GameNumberReply {
  vcl::TModalResult Result = vcl::TModalResult::mrCancel;
  int32_t Chosen = 0;  // the number in its field
  uint32_t Seed = 0;
};

// The system sound that goes with a remark.
enum class RemarkSound : unsigned {
  None = 0,     // silent
  Refusal = 1,  // a move or press refused
  Family = 2,   // a family went to the foundation
  Deal = 3,     // a deal from the stock
  Won = 4,      // the game is won
  WindowOpens = 5,
  WindowCloses = 6,
};

class IWindows {
 public:
  virtual ~IWindows() = default;
  virtual GameNumberReply AskGameNumber(const GameNumberRequest& request) = 0;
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
