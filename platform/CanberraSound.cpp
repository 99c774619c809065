// Named system sounds through libcanberra. A new sound cuts off the one still playing; an event name without a
// sound in the theme plays nothing, and no fallback beep is made.
#include "platform/CanberraSound.h"

#include <canberra.h>

namespace {

constexpr uint32_t kSoundId = 1;

// The plain freedesktop theme lacks some event names that fuller themes carry; it has a near one for these.
const char* Alternative(const std::string& name) {
  if (name == "dialog-question") return "window-question";
  if (name == "desktop-login") return "service-login";
  return nullptr;
}

}  // namespace

CanberraSound::CanberraSound() = default;

CanberraSound::~CanberraSound() {
  if (ctx_) ca_context_destroy(ctx_);
}

void CanberraSound::Play(const std::string& eventName) {
  if (broken_) return;
  if (!ctx_) {
    if (ca_context_create(&ctx_) != CA_SUCCESS) {
      ctx_ = nullptr;
      broken_ = true;
      return;
    }
    ca_context_change_props(ctx_, CA_PROP_APPLICATION_NAME, "Tarmelune", nullptr);
    if (ca_context_open(ctx_) != CA_SUCCESS) {
      // No sound system on this machine: stay silent from now on.
      ca_context_destroy(ctx_);
      ctx_ = nullptr;
      broken_ = true;
      return;
    }
  }
  ca_context_cancel(ctx_, kSoundId);
  int rc = ca_context_play(ctx_, kSoundId, CA_PROP_EVENT_ID, eventName.c_str(), nullptr);
  if (rc == CA_ERROR_NOTFOUND) {
    if (const char* other = Alternative(eventName))
      rc = ca_context_play(ctx_, kSoundId, CA_PROP_EVENT_ID, other, nullptr);
  }
  // Without a working sound device every call fails the same way; stop asking.
  if (rc == CA_ERROR_NODRIVER || rc == CA_ERROR_NOTAVAILABLE) broken_ = true;
}
