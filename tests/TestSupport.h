// Scripted services and a ready main-window model for the tests.
#pragma once

#include "app/Tarmelune.h"
#include "dialogs/Misch.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The picture files as a test scripts them: every name can be shown except the ones listed as missing.
class FakePictureFiles : public vcl::IPictureFiles {
 public:
  std::set<std::string> missing;
  std::vector<std::string> asked;
  void Require(const std::string& fileName) override {
    asked.push_back(fileName);
    if (missing.contains(fileName)) throw vcl::EFOpenError::CannotOpen(fileName);
  }
};

// Gives the picture controls a picture service while it lives.
class UsePictureFiles {
 public:
  explicit UsePictureFiles(vcl::IPictureFiles& files) : old_(vcl::TImage::Files) { vcl::TImage::Files = &files; }
  ~UsePictureFiles() { vcl::TImage::Files = old_; }
  UsePictureFiles(const UsePictureFiles&) = delete;
  UsePictureFiles& operator=(const UsePictureFiles&) = delete;

 private:
  vcl::IPictureFiles* old_;
};

// A timer driven by a test clock in milliseconds.
class FakeTimer : public vcl::ITimerBackend {
 public:
  void Start(int intervalMs) override {
    running = true;
    interval = intervalMs;
    due = now + intervalMs;
  }
  void Stop() override { running = false; }
  // Lets time pass, firing the timer whenever its interval ends.
  void Advance(int ms, vcl::TTimer& timer) {
    const long end = now + ms;
    while (running && due <= end) {
      now = due;
      due += interval;
      timer.Tick();
    }
    now = end;
  }
  bool running = false;
  int interval = 0;
  long now = 0, due = 0;
};

class FakeWindows : public IWindows {
 public:
  // What the game-number dialog does when shown: by default it confirms the proposed number with OK.
  std::function<vcl::TModalResult(TMisch&)> misch = [](TMisch& d) {
    d.FormActivate();
    return vcl::TModalResult::mrOk;
  };
  // From now on the dialog confirms game n with OK.
  void ConfirmGame(int32_t n) {
    misch = [n](TMisch& d) {
      d.FormActivate();
      d.Spielnummer.SetValue(n);
      d.OKBtnClick();
      return vcl::TModalResult::mrOk;
    };
  }
  MischSession mischSession;
  std::deque<std::string> typedNames;
  std::vector<std::string> log;

  GameNumberReply AskGameNumber(const GameNumberRequest& request) override {
    log.push_back("Misch");
    TMisch& d = mischSession.Open(request);
    WhileOpen("Misch");
    return mischSession.Reply(misch(d));
  }
  void ShowStatistik() override {
    log.push_back("Statistik");
    WhileOpen("Statistik");
  }
  void ShowHelp() override { log.push_back("Hilfe"); }
  void ShowLizenz() override { log.push_back("Lizenz"); }
  std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& def) override {
    log.push_back("InputBox " + caption + "|" + prompt);
    WhileOpen("InputBox");
    if (typedNames.empty()) return def;
    std::string name = typedNames.front();
    typedNames.pop_front();
    return name;
  }
  void InfoBox(const std::string& text) override {
    log.push_back("InfoBox " + text);
    WhileOpen("InfoBox");
  }
  void ShowError(const std::string& text) override { log.push_back("Error " + text); }
  // The names the file dialogs answer with, in turn; none left means the player cancels.
  std::deque<std::string> fileNames;
  std::vector<FileDialogRequest> fileDialogs;
  std::optional<std::string> SaveFileName(const FileDialogRequest& request) override {
    return NextFile("SaveDialog", request);
  }
  std::optional<std::string> OpenFileName(const FileDialogRequest& request) override {
    return NextFile("OpenDialog", request);
  }
  // The answers to a failed save at the close, in turn; none left means the player ends without saving.
  std::deque<bool> retries;
  bool RetrySave(const std::string& text) override {
    log.push_back("RetrySave " + text);
    WhileOpen("RetrySave");
    if (retries.empty()) return false;
    const bool retry = retries.front();
    retries.pop_front();
    return retry;
  }
  // Runs while a modal window or box is open, with its kind: the program may be asked to end meanwhile.
  std::function<void(const std::string& kind)> whileOpen;
  void WhileOpen(const std::string& kind) {
    if (whileOpen) whileOpen(kind);
  }
  std::optional<std::string> NextFile(const std::string& kind, const FileDialogRequest& request) {
    log.push_back(kind + " " + request.Title);
    WhileOpen(kind);
    fileDialogs.push_back(request);
    if (fileNames.empty()) return std::nullopt;
    std::string name = fileNames.front();
    fileNames.pop_front();
    return name;
  }
};

class FakeClock : public IClock {
 public:
  uint32_t ms = 12345678;
  std::string stamp = "15.12.2026 14:05";
  uint32_t MillisecondsOfDayUtc() override { return ms; }
  std::string WinStamp() override { return stamp; }
};

class FakeSound : public ISound {
 public:
  std::vector<std::string> played;
  void Play(const std::string& name) override { played.push_back(name); }
};

// The main-window model after its start sequence, with every service scripted.
struct TestTable {
  FakeWindows windows;
  FakeClock clock;
  FakeSound sound;
  FakeTimer timer;      // the remark line's
  FakeTimer playTimer;  // the playing out's
  std::unique_ptr<TTarmelune> form;

  TestTable();
  Game& TheGame() { return *form->TheGame; }
  Table& T() { return form->Tab; }

  // Deals game n through the dialog, confirmed with OK.
  void Deal(int32_t n);
  // Empties the table: every card in the stock, hidden, game running.
  void ClearTable();
  // Lays one column from its top: faces given as "hK", "s10", "dA"... on the given card numbers from `firstCard`.
  void SetColumn(int32_t col, const std::vector<std::string>& faces, int32_t firstCard);
  // Presses and releases the left button at a window point (a click).
  void Click(int x, int y);
  void DoubleClick(int x, int y);
  // Centre of the sprite of a card.
  int CX(int32_t card) { return form->Cards[card]->Left + 35; }
  int CY(int32_t card) { return form->Cards[card]->Top + 10; }
};

// A legal step on the game's table as it stands, as the solver lists them, picked by a seeded generator that it
// moves on; nothing when no step is left.
std::optional<core::Step> RandomLegalStep(Game& game, uint32_t& seed);

// Does what the hint's words on show say, with the keys the hint leaves ready (the cursor stands where the step
// goes): Enter for a move or a deal, Shift+Enter for a family; for "take back" nothing, since F2 again does it.
// False when the words ask for nothing.
bool DoWhatTheHintSays(TestTable& t);

// While it lives, the working directory is an empty one of its own that sees the card set of the directory it
// came from (a dangling link when there is none), so that a file the game writes there (tarmelune.dat) reaches no other
// test.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string Path() const { return dir_.path().toStdString(); }

 private:
  std::filesystem::path old_;
  QTemporaryDir dir_;
};

// Face value 1..52 from a short name such as "h12", "sK", "dA", "c10".
uint8_t FaceValue(const std::string& name);

// Runs the event loop until done() holds, however long that takes. A wait that gives up after so many milliseconds
// fails on a busy machine; here the test's timeout in CTest is the only bound. done() may also read what changes
// outside the event loop (another thread, another process): it is asked again every few milliseconds.
template <class Done>
void WaitUntil(Done&& done) {
  while (!done()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (!done()) QThread::msleep(2);
  }
}
