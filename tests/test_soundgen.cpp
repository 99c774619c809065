// The game's own sounds: well-formed short WAV files that a sound system can play, each with its character.
#include "tools/soundgen/SoundSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Builds the number from the highest byte down, so the byte at `at` ends up lowest: the bytes 10
// 00 00 00 (hex) give 16. The cast to uint8_t keeps a byte of 0x80 or more from being widened as a
// negative number. The caller must know that `at + bytes` lies within the string.
uint32_t Le(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + size_t(i)]);
  return v;
}

// Sign changes per sample in a stretch: rises with the pitch.
double Crossings(const std::vector<int16_t>& s, size_t from, size_t to) {
  // Zero counts as positive here, so a wave that only touches zero from above adds no crossing.
  int n = 0;
  for (size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
  return double(n) / double(to - from);
}

TEST(SoundSet, EachSoundIsAShortAudibleMonoPcmWav) {
  const fs::path dir = fs::temp_directory_path() / ("tarmelune-soundgen-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  std::string error;
  // The folder was just removed, so the writer has to create both levels of the path itself.
  ASSERT_TRUE(soundset::WriteSoundSet((dir / "sounds").string(), &error)) << error;

  const std::vector<soundset::Sound> sounds = soundset::AllSounds();
  std::vector<std::string> names;
  for (const auto& s : sounds) names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string>{"menu-click", "window-maximized", "window-minimized"}));

  for (const soundset::Sound& s : sounds) {
    SCOPED_TRACE(s.name);
    std::ifstream in(dir / "sounds" / (s.name + ".wav"), std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The checks below read at fixed offsets up to the end of the 44-byte header, so a shorter
    // file has to stop the test here.
    ASSERT_GE(b.size(), 44u);
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    EXPECT_EQ(Le(b, 4, 4), b.size() - 8);
    EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le(b, 16, 4), 16u);
    EXPECT_EQ(Le(b, 20, 2), 1u);  // PCM
    EXPECT_EQ(Le(b, 22, 2), 1u);  // mono
    EXPECT_EQ(Le(b, 24, 4), uint32_t(soundset::kSampleRate));
    EXPECT_EQ(Le(b, 28, 4), uint32_t(soundset::kSampleRate) * 2);
    EXPECT_EQ(Le(b, 32, 2), 2u);
    EXPECT_EQ(Le(b, 34, 2), 16u);
    EXPECT_EQ(b.substr(36, 4), "data");
    EXPECT_EQ(Le(b, 40, 4), s.samples.size() * 2);
    EXPECT_EQ(b.size(), 44 + s.samples.size() * 2);
    // Sample 7 starts at byte 44 + 14 = 58. Le returns an unsigned value, and the cast to int16_t
    // brings back the sign.
    EXPECT_EQ(int16_t(Le(b, 44 + 2 * 7, 2)), s.samples[7]);  // little-endian, signed

    // A short event sound: heard, not clipped, and ending in silence rather than a crack.
    const double seconds = double(s.samples.size()) / soundset::kSampleRate;
    EXPECT_GE(seconds, 0.02);
    EXPECT_LE(seconds, 0.3);
    int peak = 0;
    for (const int16_t v : s.samples) peak = std::max(peak, std::abs(int(v)));
    // The bounds for the peak are 4095 (32767 / 8) and full scale; a sample at 32767 would count
    // as clipped.
    EXPECT_GT(peak, 32767 / 8);
    EXPECT_LT(peak, 32767);
    EXPECT_LT(std::abs(int(s.samples.front())), 512);
    EXPECT_LT(std::abs(int(s.samples.back())), 512);
  }

  // Opening rises, closing falls.
  for (const auto& [name, rising] : {std::pair{"window-maximized", true}, std::pair{"window-minimized", false}}) {
    const auto& s = *std::find_if(sounds.begin(), sounds.end(), [&](const auto& x) { return x.name == name; });
    const size_t third = s.samples.size() / 3;
    // Crossings divides by the length of the stretch, so the last third may hold the one or two
    // samples left over by the division and still compare fairly with the first.
    EXPECT_EQ(Crossings(s.samples, 2 * third, s.samples.size()) > Crossings(s.samples, 0, third), rising) << name;
  }
  fs::remove_all(dir);
}

TEST(SoundSet, AnUnwritableFolderIsReported) {
  std::string error;
  // Folders cannot be created under /proc even by root, so this fails whichever user runs the
  // tests.
  EXPECT_FALSE(soundset::WriteSoundSet("/proc/tarmelune-sounds", &error));
  EXPECT_NE(error.find("/proc/tarmelune-sounds"), std::string::npos) << error;
}

}  // namespace
