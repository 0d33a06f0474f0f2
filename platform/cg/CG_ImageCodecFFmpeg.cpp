// BMP, TIFF and TGA pictures through FFmpeg's still-image decoders, into the drawing
// layer's pixel format (premultiplied ARGB32). The decoder is told the pixel limit before
// it reads the header, so a few bytes claiming a huge picture allocate nothing that size.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <bit>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "CG_Image.h"
#include "CG_ImageCodec.h"

namespace cg {

namespace cg_imagecodec_ffmpeg {

[[noreturn]] void Refuse(const char* message) { throw ImageError_t(ImageError_t::Kind_t::undecodable, message); }

struct CodecContextFree_t {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFree_t {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFree_t {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ScalerFree_t {
  void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

// Straight alpha as the converter gives it becomes premultiplied, as the drawing layer
// keeps it.
void Premultiply(Image_t& image) {
  for (int y = 0; y < image.Height(); ++y) {
    uint32_t* row = image.Row(y);
    for (int x = 0; x < image.Width(); ++x) {
      const uint32_t pixel = row[x];
      const uint32_t a = pixel >> 24;
      if (a == 255) continue;
      auto scaled = [a](uint32_t channel) { return (channel * a + 127) / 255; };
      row[x] = (a << 24) | (scaled((pixel >> 16) & 0xFF) << 16) | (scaled((pixel >> 8) & 0xFF) << 8) |
               scaled(pixel & 0xFF);
    }
  }
}

// The picture of the bytes (the first, in a file of several), decoded by the decoder of
// `codecId`; `notThatKind` is the error's text when the bytes are no such image.
Image_t Decode(AVCodecID codecId, const uint8_t* bytes, size_t size, const char* notThatKind) {
  if (bytes == nullptr || size == 0 || size > static_cast<size_t>(INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE)) {
    Refuse(notThatKind);
  }
  // Damaged pictures are ordinary here: FFmpeg's messages stay off stderr, as the media
  // layer keeps them.
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
  const AVCodec* codec = avcodec_find_decoder(codecId);
  if (codec == nullptr) Refuse("No decoder for this kind of image");
  std::unique_ptr<AVCodecContext, CodecContextFree_t> context(avcodec_alloc_context3(codec));
  if (!context) Refuse("Out of memory for the image decoder");
  context->max_pixels = MaxDecodedPixels;
  context->thread_count = 1;
  if (avcodec_open2(context.get(), codec, nullptr) < 0) Refuse("The image decoder could not be opened");

  std::unique_ptr<AVPacket, PacketFree_t> packet(av_packet_alloc());
  if (!packet || av_new_packet(packet.get(), static_cast<int>(size)) < 0) Refuse("Out of memory for the image");
  std::memcpy(packet->data, bytes, size);
  std::unique_ptr<AVFrame, FrameFree_t> frame(av_frame_alloc());
  if (!frame || avcodec_send_packet(context.get(), packet.get()) < 0) Refuse(notThatKind);
  int received = avcodec_receive_frame(context.get(), frame.get());
  if (received == AVERROR(EAGAIN)) {
    avcodec_send_packet(context.get(), nullptr);
    received = avcodec_receive_frame(context.get(), frame.get());
  }
  if (received < 0) Refuse(notThatKind);

  const int width = frame->width;
  const int height = frame->height;
  if (width <= 0 || height <= 0) Refuse(notThatKind);
  if (width > Image_t::MaxDimension || height > Image_t::MaxDimension ||
      static_cast<long long>(width) * height > MaxDecodedPixels) {
    Refuse("Image is too large");
  }
  // Bytes B, G, R, A in memory are one native 0xAARRGGBB word on a little-endian machine.
  constexpr AVPixelFormat native = std::endian::native == std::endian::little ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;
  std::unique_ptr<SwsContext, ScalerFree_t> scaler(sws_getContext(width, height,
                                                                   static_cast<AVPixelFormat>(frame->format), width,
                                                                   height, native, SWS_POINT, nullptr, nullptr, nullptr));
  if (!scaler) Refuse("Unsupported pixel layout of the image");
  Image_t image(width, height);
  uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(image.Row(0)), nullptr, nullptr, nullptr};
  int strides[4] = {image.Stride(), 0, 0, 0};
  if (sws_scale(scaler.get(), frame->data, frame->linesize, 0, height, planes, strides) != height) {
    Refuse("The image could not be converted");
  }
  Premultiply(image);
  return image;
}

}  // namespace cg_imagecodec_ffmpeg

bool LooksLikeBMP(const uint8_t* bytes, size_t size) {
  return bytes != nullptr && size >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

bool LooksLikeTIFF(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr || size < 4) return false;
  return (bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 && bytes[3] == 0) ||
         (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 42);
}

bool IsTGAFile(const std::string& utf8Path, const uint8_t* bytes, size_t size) {
  if (utf8Path.size() < 4) return false;
  const std::string end = utf8Path.substr(utf8Path.size() - 4);
  const bool namesTga = end[0] == '.' && (end[1] | 0x20) == 't' && (end[2] | 0x20) == 'g' && (end[3] | 0x20) == 'a';
  return namesTga && !LooksLikePNG(bytes, size) && !LooksLikeJPEG(bytes, size) && !LooksLikeBMP(bytes, size) &&
         !LooksLikeTIFF(bytes, size);
}

Image_t DecodeBMP(const uint8_t* bytes, size_t size) {
  if (!LooksLikeBMP(bytes, size)) cg_imagecodec_ffmpeg::Refuse("Data is not a BMP image");
  return cg_imagecodec_ffmpeg::Decode(AV_CODEC_ID_BMP, bytes, size, "Data is not a BMP image");
}

Image_t DecodeTIFF(const uint8_t* bytes, size_t size) {
  if (!LooksLikeTIFF(bytes, size)) cg_imagecodec_ffmpeg::Refuse("Data is not a TIFF image");
  return cg_imagecodec_ffmpeg::Decode(AV_CODEC_ID_TIFF, bytes, size, "Data is not a TIFF image");
}

Image_t DecodeTGA(const uint8_t* bytes, size_t size) {
  return cg_imagecodec_ffmpeg::Decode(AV_CODEC_ID_TARGA, bytes, size, "Data is not a TGA image");
}

}  // namespace cg
