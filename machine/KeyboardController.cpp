#include "machine/KeyboardController.h"

namespace virdanix::machine {

void KeyboardController::Out8(uint16_t port, uint8_t value) {
  if (port == 0x61) portB_ = value;  // port 60h commands to the keyboard are not modelled
}

void KeyboardController::PushByte(uint8_t byte) {
  const std::lock_guard<std::mutex> guard(queueLock_);
  queue_.push_back(byte);
}

std::optional<uint8_t> KeyboardController::OfferNext() {
  const std::lock_guard<std::mutex> guard(queueLock_);
  if (queue_.empty()) return std::nullopt;
  current_ = queue_.front();
  queue_.pop_front();
  return current_;
}

size_t KeyboardController::Waiting() const {
  const std::lock_guard<std::mutex> guard(queueLock_);
  return queue_.size();
}

}  // namespace virdanix::machine
