// Writes the game's own event sounds into a folder: soundgen DIR.
#include "tools/soundgen/SoundSet.h"

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: soundgen DIR\n");
    return 2;
  }
  std::string error;
  if (!soundset::WriteSoundSet(argv[1], &error)) {
    std::fprintf(stderr, "soundgen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
