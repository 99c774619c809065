// Which file sounds for an event name, and that every kind of remark has one on this machine.
#include "platform/SoundFiles.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the lifetime of the object.
class EnvVar {
 public:
  EnvVar(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~EnvVar() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

void Touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "x";
}

TEST(SoundFiles, ThemeThenNearNameThenOwnFile) {
  const fs::path root = fs::temp_directory_path() / ("tarmelune-sound-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path home = root / "home", sys = root / "sys", own = root / "own";
  Touch(sys / "sounds/freedesktop/stereo/bell.oga");
  Touch(home / "sounds/freedesktop/stereo/bell.oga");
  Touch(sys / "sounds/freedesktop/stereo/window-attention.oga");
  Touch(sys / "sounds/freedesktop/stereo/window-question.oga");
  Touch(own / "menu-click.wav");
  Touch(own / "bell.wav");
  EnvVar dataHome("XDG_DATA_HOME", home.string());
  EnvVar dataDirs("XDG_DATA_DIRS", "/nonexistent:" + sys.string());

  const struct {
    const char* event;
    fs::path expected;
  } cases[] = {
      {"bell", home / "sounds/freedesktop/stereo/bell.oga"},  // the player's own data first, before our file
      {"window-attention-active", sys / "sounds/freedesktop/stereo/window-attention.oga"},  // shortened name
      {"dialog-question", sys / "sounds/freedesktop/stereo/window-question.oga"},           // near name
      {"menu-click", own / "menu-click.wav"},                                               // our own sound
      {"window-maximized", {}},                                                             // nothing at all
      {"../own/menu-click", {}},  // a name never reaches outside the sound folders
  };
  for (const auto& c : cases) EXPECT_EQ(SoundFileFor(c.event, own.string()), c.expected.string()) << c.event;
  EXPECT_EQ(SoundFileFor("menu-click", ""), "");
  fs::remove_all(root);
}

TEST(SoundFiles, EveryKindOfRemarkHasASoundOnThisMachine) {
  TestTable t;
  for (unsigned kind = 1; kind <= 6; ++kind) {
    t.sound.played.clear();
    t.form->Remark("", static_cast<RemarkSound>(kind));
    ASSERT_EQ(t.sound.played.size(), 1u) << "kind " << kind;
    const std::string& event = t.sound.played.front();
    const std::string file = SoundFileFor(event, TARMELUNE_SOUND_DIR);
    EXPECT_FALSE(file.empty()) << "kind " << kind << ": no sound for " << event;
    std::error_code ec;
    EXPECT_GT(fs::file_size(file, ec), 1000u) << file;
  }
}

}  // namespace
