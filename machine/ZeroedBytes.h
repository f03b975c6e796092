#pragma once
// A fixed block of bytes that starts zeroed. calloc takes a block this large straight from the kernel,
// already zero, so a page costs nothing until it is first touched: the megabytes of a machine that a
// run never uses are neither faulted in nor cleared.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace virdanix::machine {

class ZeroedBytes {
 public:
  explicit ZeroedBytes(size_t size) : bytes_(static_cast<uint8_t*>(std::calloc(size, 1))) {
    if (bytes_ == nullptr) throw std::bad_alloc();
  }

  uint8_t& operator[](size_t index) { return bytes_[index]; }
  const uint8_t& operator[](size_t index) const { return bytes_[index]; }
  uint8_t* data() { return bytes_.get(); }
  const uint8_t* data() const { return bytes_.get(); }

 private:
  struct Free {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
  };
  std::unique_ptr<uint8_t[], Free> bytes_;
};

}  // namespace virdanix::machine
