// The window closes for whatever reason and the game is saved once: closed on screen, and the real program
// ended by a signal.
#include "app/MainWindow.h"
#include "platform/SingleInstance.h"
#include "store/SaveFile.h"
#include "tests/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int32_t LossesIn(const std::string& file) {
  SaveContent c;
  ReadSaveFile(file, c);
  return c.Losses;
}

TEST(Closing, TheWindowSavesOnceHoweverOftenItIsClosed) {
  ScratchDir dir;
  FakeWindows windows;
  FakeClock clock;
  FakeSound sound;
  Program program(windows, clock, sound);
  program.window->show();
  program.form->TheGame->Mische();
  program.form->Ende1->Click();  // "&Ende" closes the window
  program.window->close();
  // A running game, the option unticked: counted as lost once, and only the statistics are kept.
  EXPECT_EQ(program.form->TheGame->Stats.Losses, 1);
  const std::string file = ReadBytes("tarmelune.dat");
  EXPECT_EQ(file.size(), 136u);
  EXPECT_EQ(LossesIn(file), 1);
}

// Whether process pid has a handler of its own for the signal yet.
bool Catches(qint64 pid, int signal) {
  QFile status(QString("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("SigCgt:")) return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1u;
  return false;
}

// Starts the program on the offscreen platform with its data directory below the scratch directory.
void Launch(QProcess& program, const ScratchDir& dir) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_DATA_HOME", QString::fromStdString((std::filesystem::path(dir.Path()) / "xdg").string()));
  program.setProcessEnvironment(env);
  program.start(TARMELUNE_PROGRAM, {});
}

// Waits for the program to catch the signal, which it does early in its start; false when it ends first.
bool Catching(QProcess& program, int signal) {
  while (!Catches(program.processId(), signal))
    if (program.waitForFinished(10)) return false;
  return true;
}

// Waits until the program's main thread sleeps in poll(2), as an event loop does while it waits for events; false
// when it ends first. The program runs no event loop before its window's, and a box shown at the start runs its own
// before that one waits, so once this holds such a box is up, and a first run holds its lock.
bool WaitingForEvents(QProcess& program) {
  const QString wchan = QString("/proc/%1/wchan").arg(program.processId());
  for (;;) {
    QFile f(wchan);
    if (f.open(QIODevice::ReadOnly) && f.readAll().contains("poll")) return true;
    if (program.waitForFinished(10)) return false;
  }
}

TEST(Closing, TheProgramEndedBySignalSavesAsWhenItsWindowIsClosed) {
  const struct {
    int signal;
    bool ticked;
  } cases[] = {{SIGTERM, false}, {SIGHUP, false}, {SIGINT, false}, {SIGTERM, true}};
  for (const auto& c : cases) {
    ScratchDir dir;
    std::string saved;
    {
      TestTable t;
      t.Deal(1234);
      if (c.ticked) t.form->beimBeendenspeichern1->Click();
      ASSERT_TRUE(t.TheGame().SaveGame("tarmelune.dat", true));
      saved = ReadBytes("tarmelune.dat");
    }
    // The program keeps its file in its data directory, whatever directory it is started in.
    const std::filesystem::path data = std::filesystem::path(dir.Path()) / "xdg" / "tarmelune";
    std::filesystem::create_directories(data);
    std::filesystem::rename("tarmelune.dat", data / "tarmelune.dat");
    QProcess program;
    program.setWorkingDirectory(QString::fromStdString(dir.Path()));
    Launch(program, dir);
    ASSERT_TRUE(program.waitForStarted(-1));
    // A signal that arrives once the program handles it waits for the event loop, which runs after the start load.
    ASSERT_TRUE(Catching(program, c.signal)) << c.signal;
    ::kill(static_cast<pid_t>(program.processId()), c.signal);
    ASSERT_TRUE(program.waitForFinished(-1)) << c.signal;
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.signal;
    EXPECT_EQ(program.exitCode(), 0) << c.signal;
    const std::string file = ReadBytes((data / "tarmelune.dat").string());
    if (c.ticked) {
      EXPECT_EQ(file, saved);  // the same game, stored again for the next start
    } else {
      EXPECT_EQ(file.size(), 136u) << c.signal;
      EXPECT_EQ(LossesIn(file), 1) << c.signal;
    }
  }
}

// A signal while the box about a damaged file is open at start ends the program through the same path as the
// close: the save is tried once, and that it failed goes to the standard error output.
TEST(Closing, ASignalWhileABoxIsOpenEndsThroughTheClosePathAndReportsAFailedSave) {
  ScratchDir dir;
  const std::filesystem::path data = std::filesystem::path(dir.Path()) / "xdg" / "tarmelune";
  // Where the file should be lies a directory: it cannot be read, and no file can be put in its place.
  std::filesystem::create_directories(data / "tarmelune.dat");
  QProcess program;
  Launch(program, dir);
  ASSERT_TRUE(program.waitForStarted(-1));
  ASSERT_TRUE(Catching(program, SIGTERM));
  ASSERT_TRUE(WaitingForEvents(program));  // the box is up
  ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
  ASSERT_TRUE(program.waitForFinished(-1));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  const QString err = QString::fromUtf8(program.readAllStandardError());
  EXPECT_EQ(
      err.count("tarmelune: Das Spiel konnte nicht gespeichert werden: Unter diesem Namen liegt ein Verzeichnis."), 1)
      << err.toStdString();
}

// One run per data directory holds the lock; a later one finds it held and its knock reaches the first. Once the
// first has ended, the lock is free again. Nothing in the directory can take the lock away, and a knock goes
// through whether the user has a runtime directory or not.
TEST(Closing, OneRunPerDirectoryAndAKnockReachesIt) {
  ScratchDir dir;
  std::filesystem::create_directories("lauf");
  ::chmod("lauf", 0700);
  const std::string runtime = dir.Path() + "/lauf";
  const struct {
    const char* what;
    std::function<void()> make;
    const char* runtimeDir;
  } cases[] = {
      {"nothing in the way", [] {}, nullptr},
      {"a runtime directory", [] {}, runtime.c_str()},
      {"a link where an older lock file lay", [] { std::filesystem::create_symlink("nirgends", ".tarmelune.lock"); },
       nullptr},
      {"a lock file without permissions",
       [] {
         std::ofstream(".tarmelune.lock");
         ::chmod(".tarmelune.lock", 0);
       },
       nullptr},
  };
  const char* const own = std::getenv("XDG_RUNTIME_DIR");
  const std::string ownRuntime = own ? own : "";
  for (const auto& c : cases) {
    std::filesystem::remove(".tarmelune.lock");
    if (c.runtimeDir)
      ::setenv("XDG_RUNTIME_DIR", c.runtimeDir, 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
    c.make();
    int knocks = 0;
    {
      SingleInstance first(".");
      ASSERT_TRUE(first.First()) << c.what;
      first.OnKnock([&knocks] { ++knocks; });
      std::filesystem::create_directory("anderswo");
      SingleInstance elsewhere("anderswo");
      EXPECT_TRUE(elsewhere.First()) << "another directory is another game";
      SingleInstance second(".");
      EXPECT_FALSE(second.First()) << c.what;
      EXPECT_TRUE(second.Knock()) << c.what;
      WaitUntil([&knocks] { return knocks > 0; });
      EXPECT_EQ(knocks, 1) << c.what;
    }
    {
      SingleInstance later(".");
      EXPECT_TRUE(later.First()) << c.what;
    }
    EXPECT_TRUE(std::filesystem::is_empty("lauf")) << c.what << ": the socket goes with the run";
  }
  if (own)
    ::setenv("XDG_RUNTIME_DIR", ownRuntime.c_str(), 1);
  else
    ::unsetenv("XDG_RUNTIME_DIR");
}

// A first run that never answers (stopped, or a stranger holding the name) leaves every later knock waiting a
// second at most; a knock asked to end stops waiting at once.
TEST(Closing, AKnockThatIsNotAnsweredGivesUp) {
  ScratchDir dir;
  SingleInstance first(".");  // its event loop never runs: nothing takes the knocks from the queue
  ASSERT_TRUE(first.First());
  SingleInstance second(".");
  int reached = 0;
  for (int i = 0; i < 12; ++i) reached += second.Knock() ? 1 : 0;
  EXPECT_LT(reached, 12) << "the queue never filled";
  int cancel[2];
  ASSERT_EQ(::pipe(cancel), 0);
  ASSERT_EQ(::write(cancel[1], "x", 1), 1);
  EXPECT_FALSE(second.Knock(cancel[0]));
  ::close(cancel[0]);
  ::close(cancel[1]);
}

// Only the player's own processes call the window forward: another user's knock is not heard.
TEST(Closing, AnotherUsersKnockIsNotHeard) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to knock as another user";
  ScratchDir dir;
  int knocks = 0;
  SingleInstance first(".");
  ASSERT_TRUE(first.First());
  first.OnKnock([&knocks] { ++knocks; });
  SingleInstance second(".");
  const pid_t stranger = ::fork();
  ASSERT_GE(stranger, 0);
  if (stranger == 0) {
    const bool became = ::setgid(65534) == 0 && ::setuid(65534) == 0;
    second.Knock();
    ::_exit(became ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(stranger, &status, 0), stranger);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The stranger's knock waits in the queue; the event loop takes it.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(knocks, 0) << "a stranger called the window forward";
  ASSERT_TRUE(second.Knock());
  WaitUntil([&knocks] { return knocks > 0; });
  EXPECT_EQ(knocks, 1);
}

// A second start while the first run does not answer ends when asked to, its box included, and does not hang in
// its knock afterwards.
TEST(Closing, ASecondStartEndsOnASignalWhileTheFirstDoesNotAnswer) {
  ScratchDir dir;
  const std::filesystem::path data = std::filesystem::path(dir.Path()) / "xdg" / "tarmelune";
  std::filesystem::create_directories(data);
  SingleInstance first(data.string());  // a first run whose event loop never runs
  ASSERT_TRUE(first.First());
  SingleInstance filler(data.string());
  while (filler.Knock()) {
  }
  QProcess second;
  Launch(second, dir);
  ASSERT_TRUE(second.waitForStarted(-1));
  ASSERT_TRUE(Catching(second, SIGTERM));
  ::kill(static_cast<pid_t>(second.processId()), SIGTERM);
  ASSERT_TRUE(second.waitForFinished(-1));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_FALSE(std::filesystem::exists(data / "tarmelune.dat")) << "the second start wrote the game file";
}

// Started a second time on the same data directory, the program leaves the game file to the running one: ended
// by a signal while it says so, it writes nothing, and the first run's booking is the one that reaches the file.
TEST(Closing, ASecondStartLeavesTheGameFileToTheFirst) {
  ScratchDir dir;
  const std::filesystem::path data = std::filesystem::path(dir.Path()) / "xdg" / "tarmelune";
  std::filesystem::create_directories(data);
  {
    TestTable t;
    t.Deal(1234);
    ASSERT_TRUE(t.TheGame().SaveGame((data / "tarmelune.dat").string(), true));
  }
  const std::string saved = ReadBytes((data / "tarmelune.dat").string());
  QProcess first, second;
  Launch(first, dir);
  ASSERT_TRUE(first.waitForStarted(-1));
  ASSERT_TRUE(Catching(first, SIGTERM));
  ASSERT_TRUE(WaitingForEvents(first));  // it holds the lock
  Launch(second, dir);
  ASSERT_TRUE(second.waitForStarted(-1));
  ASSERT_TRUE(Catching(second, SIGTERM));
  ASSERT_TRUE(WaitingForEvents(second));  // its box is up
  ::kill(static_cast<pid_t>(second.processId()), SIGTERM);
  ASSERT_TRUE(second.waitForFinished(-1));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(ReadBytes((data / "tarmelune.dat").string()), saved) << "the second run wrote the file";
  ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
  ASSERT_TRUE(first.waitForFinished(-1));
  const std::string file = ReadBytes((data / "tarmelune.dat").string());
  EXPECT_EQ(file.size(), 136u);
  EXPECT_EQ(LossesIn(file), 1);
}

}  // namespace
