/*
 * Wraps FFmpeg's muxer and two encoders into one output. The constructor makes the container
 * first, because each encoder reads its flags. It then opens the picture and sound encoders, adds
 * a stream for each, allocates the reused picture and sound frames and writes the header through
 * the given descriptor. Pictures are drawn into Picture() and encoded by AddPicture, one time-base
 * step each, while AddSound gathers sound into the encoder's frame size. Every FFmpeg result goes
 * through Check, which throws with the shown name. Finish flushes the sound remainder and both
 * encoders before the trailer, and Release frees whatever exists.
 */
#include "host/video/VideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "host/video/DescriptorIo.h"
#include "host/video/SoundTrack.h"
#include "platform/Utf8Names.h"

namespace virdanix::host::video {
namespace {

// One frame a retrace: 800 x 449 dots of the 25.175 MHz clock, 359200 / 25175000 s in lowest terms.
constexpr AVRational kFrameTime{1796, 125875};
// The inverse of kFrameTime: the encoder's nominal picture rate.
constexpr AVRational kFrameRate{125875, 1796};

std::string Describe(int result) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(result, text, sizeof text);
  return text;
}

struct Dictionary {
  AVDictionary* entries = nullptr;
  ~Dictionary() { av_dict_free(&entries); }
  // av_dict_set copies both strings; options that the codec or muxer does not use stay in the
  // dictionary and are freed with it.
  void Set(const std::string& key, const std::string& value) { av_dict_set(&entries, key.c_str(), value.c_str(), 0); }
};

// The first sample format of the encoder's that the sound can be written in.
AVSampleFormat SoundFormatOf(const AVCodec& codec) {
  // An encoder that lists no sample formats gives AV_SAMPLE_FMT_NONE, which OpenEncoder rejects.
  for (const AVSampleFormat* format = codec.sample_fmts; format != nullptr && *format != AV_SAMPLE_FMT_NONE; ++format) {
    if (*format == AV_SAMPLE_FMT_FLTP || *format == AV_SAMPLE_FMT_FLT || *format == AV_SAMPLE_FMT_S16) return *format;
  }
  return AV_SAMPLE_FMT_NONE;
}

}  // namespace

VideoEncoder::VideoEncoder(int descriptor, const std::filesystem::path& shownName, const VideoFormat& format,
                           int width, int height)
    : shownName_(shownName) {
  // The libraries' reports of their settings and statistics are not for the user; their errors are.
  av_log_set_level(AV_LOG_ERROR);
  // What was made before a failure is freed here: the destructor runs only for a whole encoder.
  try {
    packet_ = av_packet_alloc();
    picture_ = av_frame_alloc();
    sound_ = av_frame_alloc();
    if (packet_ == nullptr || picture_ == nullptr || sound_ == nullptr) throw std::bad_alloc();
    // The name is the container's only for its own records: FFmpeg opens nothing by it.
    const std::u8string name = shownName.u8string();
    Check(avformat_alloc_output_context2(&container_, nullptr, format.container.c_str(),
                                         reinterpret_cast<const char*>(name.c_str())),
          "cannot make the container of");
    // Both encoders are opened before AddStream, so their parameters, including any global header
    // made on opening, are copied into the streams.
    pictureEncoder_ = OpenEncoder(format.picture, true, width, height);
    soundEncoder_ = OpenEncoder(format.sound, false, width, height);
    pictureStream_ = AddStream(pictureEncoder_);
    soundStream_ = AddStream(soundEncoder_);
    // Opus's decoders drop its pre-skip, the encoder's first samples, and give what is left the time
    // of the packet it came in: with the encoder's own times, the show's first sample would come that
    // much before its first picture. Other codecs keep their padding, or the container cuts it.
    if (soundEncoder_->codec_id == AV_CODEC_ID_OPUS) soundLead_ = soundEncoder_->initial_padding;

    picture_->format = pictureEncoder_->pix_fmt;
    picture_->width = width;
    picture_->height = height;
    Check(av_frame_get_buffer(picture_, 0), "out of memory for");
    sound_->format = soundEncoder_->sample_fmt;
    // Encoders with a frame_size of 0 take frames of any length; 1024 is then the batch that
    // AddSound collects.
    sound_->nb_samples = soundEncoder_->frame_size > 0 ? soundEncoder_->frame_size : 1024;
    sound_->sample_rate = kSoundRate;
    Check(av_channel_layout_copy(&sound_->ch_layout, &soundEncoder_->ch_layout), "out of memory for");
    Check(av_frame_get_buffer(sound_, 0), "out of memory for");

    // The header goes out only after both streams exist; the muxer may change each stream's time
    // base here, which the rescaling in Encode allows for.
    Check(WriteThroughDescriptor(*container_, descriptor), "cannot write");
    Dictionary options;
    // A file that a browser can start playing before it has all of it.
    if (format.container == "mp4") options.Set("movflags", "+faststart");
    Check(avformat_write_header(container_, &options.entries), "cannot write");
  } catch (...) {
    Release();
    throw;
  }
}

VideoEncoder::~VideoEncoder() { Release(); }

// The FFmpeg free functions accept null pointers and set them to null, so Release can run on a
// partly built encoder; the descriptor is closed only when the container exists.
void VideoEncoder::Release() {
  avcodec_free_context(&pictureEncoder_);
  avcodec_free_context(&soundEncoder_);
  av_frame_free(&picture_);
  av_frame_free(&sound_);
  av_packet_free(&packet_);
  if (container_ != nullptr) CloseDescriptorOutput(*container_);
  avformat_free_context(container_);
  container_ = nullptr;
}

void VideoEncoder::Check(int result, const char* what) const {
  // The message reads "<what> <shown name>: <FFmpeg's error text>".
  if (result < 0) throw std::runtime_error(std::string(what) + " " + platform::Utf8Text(shownName_) + ": " + Describe(result));
}

AVCodecContext* VideoEncoder::OpenEncoder(const EncoderChoice& choice, bool picture, int width, int height) {
  const AVCodec* codec = avcodec_find_encoder_by_name(choice.encoder.c_str());
  if (codec == nullptr) {
    throw std::runtime_error("this system's FFmpeg has no " + choice.codec + " encoder (" + choice.encoder +
                             "), which a " + platform::Utf8Text(shownName_.extension()) + " video needs");
  }
  AVCodecContext* encoder = avcodec_alloc_context3(codec);
  if (encoder == nullptr) throw std::bad_alloc();
  if (picture) {
    encoder->width = width;
    encoder->height = height;
    encoder->time_base = kFrameTime;
    encoder->framerate = kFrameRate;
    encoder->sample_aspect_ratio = {1, 1};
    // A lossless file keeps the scaled RGB as it is; the others are what players expect.
    const bool rgb = choice.encoder == "ffv1";
    encoder->pix_fmt = rgb ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_YUV420P;
    if (!rgb) {
      encoder->color_range = AVCOL_RANGE_MPEG;
      encoder->colorspace = AVCOL_SPC_BT709;
      encoder->color_primaries = AVCOL_PRI_BT709;
      encoder->color_trc = AVCOL_TRC_BT709;
    }
  } else {
    encoder->sample_rate = kSoundRate;
    // Sound times count samples, so a frame's pts is the index of its first sample.
    encoder->time_base = {1, kSoundRate};
    encoder->sample_fmt = SoundFormatOf(*codec);
    av_channel_layout_default(&encoder->ch_layout, 2);
    if (encoder->sample_fmt == AV_SAMPLE_FMT_NONE) {
      avcodec_free_context(&encoder);
      throw std::runtime_error("the " + choice.codec + " encoder takes no sample format this program writes");
    }
  }
  encoder->bit_rate = choice.bitRate;
  // 0 lets the encoder choose its own thread count.
  encoder->thread_count = 0;
  // Containers that keep codec headers apart (AVFMT_GLOBALHEADER) need the encoder to put them in
  // extradata rather than in the stream.
  if ((container_->oformat->flags & AVFMT_GLOBALHEADER) != 0) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  Dictionary settings;
  for (const auto& [key, value] : choice.settings) settings.Set(key, value);
  const int result = avcodec_open2(encoder, codec, &settings.entries);
  if (result < 0) {
    // The context is freed here because the caller never receives it.
    avcodec_free_context(&encoder);
    throw std::runtime_error("cannot start the " + choice.codec + " encoder: " + Describe(result));
  }
  return encoder;
}

AVStream* VideoEncoder::AddStream(AVCodecContext* encoder) {
  AVStream* stream = avformat_new_stream(container_, nullptr);
  if (stream == nullptr) throw std::bad_alloc();
  Check(avcodec_parameters_from_context(stream->codecpar, encoder), "cannot describe the streams of");
  stream->time_base = encoder->time_base;
  if (encoder->codec_type == AVMEDIA_TYPE_VIDEO) {
    stream->sample_aspect_ratio = encoder->sample_aspect_ratio;
    stream->avg_frame_rate = encoder->framerate;
    stream->r_frame_rate = encoder->framerate;
  }
  return stream;
}

AVPixelFormat VideoEncoder::PixelFormat() const { return pictureEncoder_->pix_fmt; }

AVFrame& VideoEncoder::Picture() {
  // If the encoder still holds a reference to the last picture's buffers, av_frame_make_writable
  // gives the frame new ones holding a copy of the data, so the previous picture stays in it for
  // drawing that changes only some rows.
  Check(av_frame_make_writable(picture_), "out of memory for");
  return *picture_;
}

void VideoEncoder::AddPicture() {
  // pts counts pictures in kFrameTime units, so picture n is shown at n * 1796 / 125875 s.
  picture_->pts = static_cast<int64_t>(pictures_);
  Encode(pictureEncoder_, pictureStream_, picture_);
  ++pictures_;
}

void VideoEncoder::AddSound(const float* samples, size_t frames) {
  pendingSound_.insert(pendingSound_.end(), samples, samples + 2 * frames);
  const auto frameSize = static_cast<size_t>(sound_->nb_samples);
  size_t done = 0;
  // With 1024-sample frames and 2500 frames pending, two frames are encoded and 452 stay for the
  // next call.
  while (pendingSound_.size() / 2 - done >= frameSize) {
    EncodeSound(done, frameSize);
    done += frameSize;
  }
  pendingSound_.erase(pendingSound_.begin(), pendingSound_.begin() + static_cast<std::ptrdiff_t>(2 * done));
}

void VideoEncoder::EncodeSound(size_t first, size_t frames) {
  Check(av_frame_make_writable(sound_), "out of memory for");
  // Only the remainder passed by Finish can be shorter than a full frame.
  sound_->nb_samples = static_cast<int>(frames);
  const float* in = pendingSound_.data() + 2 * first;
  switch (sound_->format) {
    case AV_SAMPLE_FMT_FLTP: {
      // Planar float: the left and right channels are split into data[0] and data[1].
      auto* left = reinterpret_cast<float*>(sound_->data[0]);
      auto* right = reinterpret_cast<float*>(sound_->data[1]);
      for (size_t i = 0; i < frames; ++i) {
        left[i] = in[2 * i];
        right[i] = in[2 * i + 1];
      }
      break;
    }
    case AV_SAMPLE_FMT_FLT:
      std::copy_n(in, 2 * frames, reinterpret_cast<float*>(sound_->data[0]));
      break;
    default: {  // AV_SAMPLE_FMT_S16
      auto* out = reinterpret_cast<int16_t*>(sound_->data[0]);
      for (size_t i = 0; i < 2 * frames; ++i) {
        // Clamping to [-1, 1] keeps the product within int16_t; 0.5 becomes 16384 after rounding.
        out[i] = static_cast<int16_t>(std::lround(std::clamp(in[i], -1.0f, 1.0f) * 32767.0f));
      }
      break;
    }
  }
  sound_->pts = soundSamples_ + soundLead_;
  soundSamples_ += static_cast<int64_t>(frames);
  Encode(soundEncoder_, soundStream_, sound_);
}

void VideoEncoder::Encode(AVCodecContext* encoder, AVStream* stream, const AVFrame* frame) {
  Check(avcodec_send_frame(encoder, frame), "cannot encode");
  for (;;) {
    const int result = avcodec_receive_packet(encoder, packet_);
    // EAGAIN means the encoder wants more input; EOF means a flush (null frame) is complete.
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
    Check(result, "cannot encode");
    // Packets come in the encoder's time base and go out in the stream's, which the muxer may have
    // changed.
    av_packet_rescale_ts(packet_, encoder->time_base, stream->time_base);
    packet_->stream_index = stream->index;
    // av_interleaved_write_frame takes the packet's data and leaves packet_ empty for the next
    // receive.
    Check(av_interleaved_write_frame(container_, packet_), "cannot write");
  }
}

void VideoEncoder::Finish() {
  // The remainder must go in before the sound encoder is flushed, since it takes no more frames
  // after a null one.
  if (!pendingSound_.empty()) EncodeSound(0, pendingSound_.size() / 2);
  pendingSound_.clear();
  Encode(pictureEncoder_, pictureStream_, nullptr);
  Encode(soundEncoder_, soundStream_, nullptr);
  // The trailer must be written before the descriptor output is closed.
  Check(av_write_trailer(container_), "cannot complete");
  Check(CloseDescriptorOutput(*container_), "cannot write");
}

}  // namespace virdanix::host::video
