#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "host/scaling/Scaling.h"
#include "host/video/SmoothPicture.h"

namespace virdanix::host::video {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 400;

struct Frame {
  Frame(int width, int height, AVPixelFormat format) : frame(av_frame_alloc()) {
    frame->width = width;
    frame->height = height;
    frame->format = format;
    EXPECT_EQ(av_frame_get_buffer(frame, 0), 0);
  }
  ~Frame() { av_frame_free(&frame); }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> bytes;
    const int planes = frame->format == AV_PIX_FMT_YUV420P ? 3 : 1;
    for (int p = 0; p < planes; ++p) {
      const int rows = p == 0 ? frame->height : (frame->height + 1) / 2;
      const int width = frame->format == AV_PIX_FMT_YUV420P ? (p == 0 ? frame->width : (frame->width + 1) / 2)
                                                             : 4 * frame->width;
      for (int y = 0; y < rows; ++y) {
        const uint8_t* row = frame->data[p] + static_cast<ptrdiff_t>(y) * frame->linesize[p];
        bytes.insert(bytes.end(), row, row + width);
      }
    }
    return bytes;
  }
  AVFrame* frame;
};

SmoothPicture Make(int width, int height, AVPixelFormat format) {
  const scaling::ScalePlan plan = scaling::PlanScaling(kWidth, kHeight, width, height, 16384);
  return SmoothPicture(kWidth, kHeight, plan.factorX, plan.factorY, width, height, format);
}

// A picture kept up to date from one screen to the next is the picture drawn afresh from the last:
// stars that move, a colour that changes, a row that changes at its ends only.
TEST(SmoothPicture, DrawingOnlyWhatChangedGivesThePictureDrawnAfresh) {
  std::mt19937 random(7);
  std::vector<uint8_t> indices(kWidth * kHeight);
  for (auto& index : indices) index = static_cast<uint8_t>(random() % 4);
  std::array<uint32_t, 256> colours{};
  for (auto& colour : colours) colour = random() & 0xFFFFFF;
  const struct {
    int width, height;
    AVPixelFormat format;
  } cases[] = {{1280, 960, AV_PIX_FMT_YUV420P}, {1024, 768, AV_PIX_FMT_YUV420P}, {642, 482, AV_PIX_FMT_YUV420P},
               {960, 720, AV_PIX_FMT_BGR0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    SmoothPicture kept = Make(c.width, c.height, c.format);
    const Frame frame(c.width, c.height, c.format);
    std::vector<uint8_t> screen = indices;
    std::array<uint32_t, 256> palette = colours;
    for (int step = 0; step < 6; ++step) {
      if (step % 3 == 1) palette[2] = random() & 0xFFFFFF;
      for (int star = 0; star < 20; ++star) screen[random() % screen.size()] = static_cast<uint8_t>(4 + step);
      screen[kWidth * 200] = screen[kWidth * 201 - 1] = static_cast<uint8_t>(step);
      kept.Draw(screen, palette, *frame.frame);
      SmoothPicture fresh = Make(c.width, c.height, c.format);
      const Frame afresh(c.width, c.height, c.format);
      fresh.Draw(screen, palette, *afresh.frame);
      ASSERT_EQ(frame.Bytes(), afresh.Bytes()) << "step " << step;
    }
  }
}

// BT.709 in the limited range: black 16, white 235, no colour 128; pure colours at the standard's values.
TEST(SmoothPicture, FlatColoursGetBt709LimitedRangeValues) {
  const struct {
    uint32_t colour;
    uint8_t y, u, v;
  } cases[] = {{0x000000, 16, 128, 128}, {0xFFFFFF, 235, 128, 128}, {0xFF0000, 63, 102, 240},
               {0x00FF00, 173, 42, 26},  {0x0000FF, 32, 240, 118}};
  for (const auto& c : cases) {
    std::array<uint32_t, 256> colours{};
    colours[0] = c.colour;
    SmoothPicture picture = Make(640, 480, AV_PIX_FMT_YUV420P);
    const Frame frame(640, 480, AV_PIX_FMT_YUV420P);
    picture.Draw(std::vector<uint8_t>(kWidth * kHeight, 0), colours, *frame.frame);
    EXPECT_EQ(frame.frame->data[0][100], c.y) << std::hex << c.colour;
    EXPECT_EQ(frame.frame->data[1][100], c.u) << std::hex << c.colour;
    EXPECT_EQ(frame.frame->data[2][100], c.v) << std::hex << c.colour;
  }
}

}  // namespace
}  // namespace virdanix::host::video
