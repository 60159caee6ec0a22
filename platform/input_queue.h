// The keyboard buffer and the mouse driver between the program's reads, as
// a backend fills them from its events. Part of the event core every
// backend shares (platform/event_core.h).
#pragma once

#include <cstddef>
#include <deque>

#include "platform/platform.h"
#include "platform/virtual_mouse.h"

namespace platform {

class InputQueue {
 public:
  // As a BIOS keyboard buffer, full keys beyond this are dropped.
  static constexpr std::size_t kMaxKeys = 256;

  void AddKey(KeyStroke key) {
    if (keys_.size() < kMaxKeys) keys_.push_back(key);
  }
  void AddMouse(const MouseReport& report) { mouse_.Report(report); }

  bool HasKey() const { return !keys_.empty(); }
  bool Pending() const { return !keys_.empty() || mouse_.Pending(); }

  // The first key waiting (there must be one). A DOS mouse driver keeps
  // moving while the program waits for a key: what the mouse did meanwhile
  // changes its state and is not replayed later as movements and clicks
  // nobody meant for the next screen.
  KeyStroke TakeKey() {
    KeyStroke key = keys_.front();
    keys_.pop_front();
    while (mouse_.Pending()) mouse_.Read();
    return key;
  }

  VirtualMouse& Mouse() { return mouse_; }
  const VirtualMouse& Mouse() const { return mouse_; }

 private:
  std::deque<KeyStroke> keys_;
  VirtualMouse mouse_;
};

}  // namespace platform
