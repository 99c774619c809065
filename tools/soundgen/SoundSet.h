// The game's own short event sounds, for the events the desktop's sound theme has no sound for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundset {

constexpr int kSampleRate = 44100;

struct Sound {
  std::string name;              // the sound event name it stands in for; the file is name + ".wav"
  std::vector<int16_t> samples;  // mono, 16-bit, kSampleRate
};

// A short click for a deal from the stock, a rising sweep for a window that opens, a falling one for a
// window that closes.
std::vector<Sound> AllSounds();

// Writes samples as an uncompressed mono 16-bit PCM WAV file. On failure returns false and says why in error.
bool WriteWav(const std::vector<int16_t>& samples, int sampleRate, const std::string& path, std::string* error);

// Writes every sound into dir (created when missing). On failure returns false and says why in error.
bool WriteSoundSet(const std::string& dir, std::string* error);

}  // namespace soundset
