#include "host/video/DescriptorIo.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/Files.h"

namespace virdanix::host::video {
namespace {

// Big enough that a video is written in few system calls, as FFmpeg's own file output does.
constexpr int kBufferBytes = 256 * 1024;

// A way through the descriptor with a position of its own: the write and the faststart's read pass
// go through one descriptor at once, each from where it stands.
struct Way {
  int descriptor;
  int64_t position;
};

int Read(void* opaque, uint8_t* bytes, int count) {
  Way& way = *static_cast<Way*>(opaque);
  if (platform::Seek(way.descriptor, way.position, SEEK_SET) < 0) return AVERROR(errno);
  const ssize_t got = platform::ReadSome(way.descriptor, bytes, static_cast<size_t>(count));
  if (got < 0) return AVERROR(errno);
  if (got == 0) return AVERROR_EOF;
  way.position += got;
  return static_cast<int>(got);
}

int WriteAll(int descriptor, const uint8_t* bytes, int count) {
  for (int done = 0; done < count;) {
    const ssize_t put = platform::WriteSome(descriptor, bytes + done, static_cast<size_t>(count - done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return AVERROR(put < 0 ? errno : EIO);
    done += static_cast<int>(put);
  }
  return count;
}

int Write(void* opaque, uint8_t* bytes, int count) {
  Way& way = *static_cast<Way*>(opaque);
  if (platform::Seek(way.descriptor, way.position, SEEK_SET) < 0) return AVERROR(errno);
  const int result = WriteAll(way.descriptor, bytes, count);
  if (result > 0) way.position += result;
  return result;
}

// A FIFO or pipe takes its bytes in order only: its way goes straight on, as FFmpeg's own file output
// does for a FIFO.
int WriteInOrder(void* opaque, uint8_t* bytes, int count) {
  return WriteAll(static_cast<const Way*>(opaque)->descriptor, bytes, count);
}

int64_t Seek(void* opaque, int64_t offset, int whence) {
  Way& way = *static_cast<Way*>(opaque);
  const int64_t end = platform::Seek(way.descriptor, 0, SEEK_END);
  if (end < 0) return AVERROR(errno);
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return end;
    case SEEK_SET: way.position = offset; break;
    case SEEK_CUR: way.position += offset; break;
    case SEEK_END: way.position = end + offset; break;
    default: return AVERROR(EINVAL);
  }
  return way.position;
}

AVIOContext* OpenWay(int descriptor, bool write) {
  const bool inOrder = write && platform::Seek(descriptor, 0, SEEK_CUR) < 0 && errno == ESPIPE;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
  auto* way = new Way{descriptor, 0};
  AVIOContext* io = buffer == nullptr ? nullptr
                                      : avio_alloc_context(buffer, kBufferBytes, write ? 1 : 0, way, write ? nullptr : Read,
                                                           write ? (inOrder ? WriteInOrder : Write) : nullptr,
                                                           inOrder ? nullptr : Seek);
  if (io == nullptr) {
    av_free(buffer);
    delete way;
  }
  return io;
}

void FreeWay(AVIOContext*& io) {
  if (io == nullptr) return;
  delete static_cast<Way*>(io->opaque);
  av_freep(&io->buffer);
  avio_context_free(&io);
}

// The muxer's second pass opens its own output by name to read it back: it gets the descriptor.
int OpenOwnOutput(AVFormatContext* container, AVIOContext** io, const char* url, int flags, AVDictionary**) {
  if (flags != AVIO_FLAG_READ || container->url == nullptr || std::strcmp(url, container->url) != 0) {
    return AVERROR(EPERM);
  }
  *io = OpenWay(*static_cast<const int*>(container->opaque), false);
  return *io == nullptr ? AVERROR(ENOMEM) : 0;
}

int CloseOwnOutput(AVFormatContext*, AVIOContext* io) {
  FreeWay(io);
  return 0;
}

}  // namespace

int WriteThroughDescriptor(AVFormatContext& container, int descriptor) {
  container.pb = OpenWay(descriptor, true);
  if (container.pb == nullptr) return AVERROR(ENOMEM);
  container.opaque = &static_cast<Way*>(container.pb->opaque)->descriptor;
  container.io_open = OpenOwnOutput;
  container.io_close2 = CloseOwnOutput;
  return 0;
}

int CloseDescriptorOutput(AVFormatContext& container) {
  if (container.pb == nullptr) return 0;
  avio_flush(container.pb);
  const int result = container.pb->error;
  FreeWay(container.pb);
  return result;
}

}  // namespace virdanix::host::video
