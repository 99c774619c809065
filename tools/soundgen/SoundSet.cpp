// Synthesises the game's own event sounds and writes them as WAV files.
#include "tools/soundgen/SoundSet.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace soundset {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

int16_t ToSample(double v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0)); }

// Raised-cosine fade in and out, so the sound starts and stops without a crack.
double Envelope(int i, int count, int fadeIn, int fadeOut) {
  if (i < fadeIn) return 0.5 - 0.5 * std::cos(std::numbers::pi * i / fadeIn);
  if (i >= count - fadeOut) return 0.5 - 0.5 * std::cos(std::numbers::pi * (count - 1 - i) / fadeOut);
  return 1.0;
}

// A dry wooden tick: two damped partials, about 40 ms.
std::vector<int16_t> Click() {
  const int count = kSampleRate * 40 / 1000;
  std::vector<int16_t> out(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const double t = double(i) / kSampleRate;
    const double v = 0.45 * std::sin(kTwoPi * 1900 * t) * std::exp(-t / 0.006) +
                     0.2 * std::sin(kTwoPi * 3700 * t) * std::exp(-t / 0.003);
    out[static_cast<size_t>(i)] = ToSample(v * Envelope(i, count, 20, 200));
  }
  return out;
}

// A soft sine that glides from one pitch to another on a logarithmic scale in about 180 ms.
std::vector<int16_t> Sweep(double fromHz, double toHz) {
  const int count = kSampleRate * 180 / 1000;
  std::vector<int16_t> out(static_cast<size_t>(count));
  double phase = 0;
  for (int i = 0; i < count; ++i) {
    const double f = fromHz * std::pow(toHz / fromHz, double(i) / (count - 1));
    const double v = 0.35 * (std::sin(phase) + 0.25 * std::sin(2 * phase)) / 1.25;
    out[static_cast<size_t>(i)] = ToSample(v * Envelope(i, count, kSampleRate / 100, kSampleRate / 20));
    phase += kTwoPi * f / kSampleRate;
  }
  return out;
}

void PutLe(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

}  // namespace

std::vector<Sound> AllSounds() {
  return {
      {"menu-click", Click()},
      {"window-maximized", Sweep(440, 1320)},
      {"window-minimized", Sweep(1320, 440)},
  };
}

bool WriteWav(const std::vector<int16_t>& samples, int sampleRate, const std::string& path, std::string* error) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  PutLe(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);                                     // size of the format chunk
  PutLe(out, 1, 2);                                      // PCM
  PutLe(out, 1, 2);                                      // mono
  PutLe(out, static_cast<uint32_t>(sampleRate), 4);      // frames per second
  PutLe(out, static_cast<uint32_t>(sampleRate) * 2, 4);  // bytes per second
  PutLe(out, 2, 2);                                      // bytes per frame
  PutLe(out, 16, 2);                                     // bits per sample
  out += "data";
  PutLe(out, dataBytes, 4);
  for (const int16_t s : samples) PutLe(out, static_cast<uint16_t>(s), 2);

  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    SetError(error, path + ": cannot open for writing");
    return false;
  }
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  file.close();
  if (!file) {
    SetError(error, path + ": write failed");
    return false;
  }
  return true;
}

bool WriteSoundSet(const std::string& dir, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    SetError(error, dir + ": cannot create folder: " + ec.message());
    return false;
  }
  for (const Sound& s : AllSounds())
    if (!WriteWav(s.samples, kSampleRate, (std::filesystem::path(dir) / (s.name + ".wav")).string(), error))
      return false;
  return true;
}

}  // namespace soundset
