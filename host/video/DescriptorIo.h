#pragma once
// FFmpeg's writes and reads of a video file through a descriptor this program has open, never through
// the file's name: what the muxer writes lands in the file the descriptor leads to, whatever its
// name leads to meanwhile, and the second pass of an mp4 (+faststart) reads that same file back.
extern "C" {
#include <libavformat/avformat.h>
}

namespace virdanix::host::video {

// Makes `container` write to `descriptor` (which stays the caller's, and must outlive the container's
// output) and answer the muxer's wish to read its own output with the same file; any other file
// the muxer would open by name is refused. Returns 0, or a negative AVERROR code.
int WriteThroughDescriptor(AVFormatContext& container, int descriptor);

// Writes out what the container's output still holds and frees it; returns 0, or the first write
// error seen (a negative AVERROR code). Nothing when there is no output.
int CloseDescriptorOutput(AVFormatContext& container);

}  // namespace virdanix::host::video
