// Named system sounds through libcanberra: played in the background, silent when no sound system is there.
#pragma once

#include "platform/Services.h"

#include <string>

struct ca_context;

class CanberraSound : public ISound {
 public:
  // ownDir holds the game's own sounds for the event names the sound theme lacks (may be empty).
  explicit CanberraSound(std::string ownDir = {});
  ~CanberraSound() override;
  void Play(const std::string& eventName) override;

 private:
  bool Open();

  std::string ownDir_;
  ca_context* ctx_ = nullptr;
  bool broken_ = false;
};
