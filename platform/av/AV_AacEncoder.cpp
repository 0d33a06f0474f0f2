/*
 * Turns interleaved float sound into AAC packets in three stages: swresample converts it to the
 * encoder's rate, channels and planar layout, an audio FIFO gathers it, and the codec takes it in
 * frames of frame_size samples. Encode runs its input through these stages and leaves less than a
 * frame queued. Finish empties them in the same order and ends the stream, so it has to come last.
 * Packets reach the caller's sink during these two calls.
 */
#include "AV_AacEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cerrno>
#include <vector>

#include "AV_FFmpegInput.h"
#include "AV_MovieMuxer.h"

namespace av::ffmpeg {

// Owns the FFmpeg objects. The constructor holds it in a unique_ptr before it allocates them, so a
// throw half-way still frees what was made; the pointers start as null for that reason.
struct AacEncoder_t::Impl_t {
  AVCodecContext* codec = nullptr;
  SwrContext* resampler = nullptr;
  // The input format the resampler was built for; 0 until there is one.
  int inRate = 0;
  int inChannels = 0;
  // Converted samples waiting to fill a whole frame.
  AVAudioFifo* fifo = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  // Samples sent so far, which is also the next frame's timestamp because the time base is
  // 1/sample rate.
  int64_t nextPts = 0;
  // One pointer per output channel into converted, set again before each conversion since resizing
  // can move that buffer.
  std::vector<uint8_t*> planes;
  std::vector<float> converted;

  ~Impl_t() {
    swr_free(&resampler);
    if (fifo != nullptr) av_audio_fifo_free(fifo);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
  }

  void Drain(const Sink_t& sink) {
    for (;;) {
      const int got = avcodec_receive_packet(codec, packet);
      // EAGAIN means the encoder wants more input, and EOF that it has given its last packet; both
      // end the loop without an error.
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
      if (got < 0) ThrowCode(got, L"The sound could not be encoded.");
      sink(packet);
      // One packet object serves the whole loop, so whatever the sink left in it is released here.
      av_packet_unref(packet);
    }
  }

  // Sends whole packets' worth of samples from the queue; with `all`, the rest as a last,
  // shorter packet (the encoder takes one).
  void SendQueued(const Sink_t& sink, bool all) {
    const int size = codec->frame_size;
    // With a frame size of 1024 and 2500 samples queued, two frames go out and 452 samples stay;
    // with `all` they follow as a third frame.
    while (av_audio_fifo_size(fifo) >= size || (all && av_audio_fifo_size(fifo) > 0)) {
      const int take = std::min(size, av_audio_fifo_size(fifo));
      // The encoder may still hold the last frame's buffer, so each round drops its own reference
      // and gets a new buffer instead of writing over the old one.
      av_frame_unref(frame);
      frame->nb_samples = take;
      frame->format = codec->sample_fmt;
      frame->sample_rate = codec->sample_rate;
      if (av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout) < 0 || av_frame_get_buffer(frame, 0) < 0) {
        ThrowCode(AVERROR(ENOMEM), L"The sound could not be encoded.");
      }
      if (av_audio_fifo_read(fifo, reinterpret_cast<void**>(frame->extended_data), take) < take) {
        ThrowCode(AVERROR(EIO), L"The sound could not be encoded.");
      }
      frame->pts = nextPts;
      nextPts += take;
      const int sent = avcodec_send_frame(codec, frame);
      if (sent < 0) ThrowCode(sent, L"The sound could not be encoded.");
      // Taking the packets out after each frame keeps the encoder ready to accept the next one.
      Drain(sink);
    }
  }
};

AacEncoder_t::AacEncoder_t(int sampleRate, int channels, int64_t bitRate, bool globalHeader)
    : mImpl(std::make_unique<Impl_t>()) {
  Initialise();
  Impl_t& impl = *mImpl;
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (encoder == nullptr) ThrowCode(AVERROR_ENCODER_NOT_FOUND, L"No AAC encoder is available.");
  impl.codec = avcodec_alloc_context3(encoder);
  impl.frame = av_frame_alloc();
  impl.packet = av_packet_alloc();
  if (impl.codec == nullptr || impl.frame == nullptr || impl.packet == nullptr) {
    ThrowCode(AVERROR(ENOMEM), L"The sound encoder could not be made.");
  }
  impl.codec->sample_rate = sampleRate;
  impl.codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
  av_channel_layout_default(&impl.codec->ch_layout, channels);
  impl.codec->bit_rate = bitRate;
  impl.codec->time_base = AVRational{1, sampleRate};
  // Has an effect only when set before avcodec_open2, as the codec's set-up data is made there.
  if (globalHeader) impl.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int opened = avcodec_open2(impl.codec, encoder, nullptr);
  if (opened < 0) ThrowCode(opened, L"The sound encoder could not be opened.");
  // frame_size is known only once the codec is open, so the FIFO comes last. It starts with room
  // for four frames and grows when more is written.
  impl.fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, channels, std::max(impl.codec->frame_size, 1024) * 4);
  if (impl.fifo == nullptr) ThrowCode(AVERROR(ENOMEM), L"The sound encoder could not be made.");
}

// Defined here, where Impl_t is complete, because the unique_ptr has to delete it.
AacEncoder_t::~AacEncoder_t() = default;

const AVCodecContext* AacEncoder_t::Codec() const { return mImpl->codec; }

void AacEncoder_t::Encode(const float* samples, std::size_t frames, int rate, int channels, const Sink_t& sink) {
  Impl_t& impl = *mImpl;
  if (frames == 0) return;
  // A resampler serves one input format, so the first call and any change of rate or channel count
  // build another.
  if (impl.resampler == nullptr || rate != impl.inRate || channels != impl.inChannels) {
    swr_free(&impl.resampler);
    AVChannelLayout in{};
    av_channel_layout_default(&in, channels);
    const int made = swr_alloc_set_opts2(&impl.resampler, &impl.codec->ch_layout, AV_SAMPLE_FMT_FLTP,
                                         impl.codec->sample_rate, &in, AV_SAMPLE_FMT_FLT, rate, 0, nullptr);
    // Released before the result is checked, so that a throw does not leak it.
    av_channel_layout_uninit(&in);
    if (made < 0 || impl.resampler == nullptr) ThrowCode(made < 0 ? made : AVERROR(ENOMEM), L"The sound could not be converted.");
    const int started = swr_init(impl.resampler);
    if (started < 0) ThrowCode(started, L"The sound could not be converted.");
    // Noted only after swr_init has worked, so a retry with the same format after a failure builds
    // the resampler again.
    impl.inRate = rate;
    impl.inChannels = channels;
  }
  const int outChannels = impl.codec->ch_layout.nb_channels;
  // An upper bound per channel, which also counts samples the resampler has kept from earlier
  // calls.
  const int room = swr_get_out_samples(impl.resampler, static_cast<int>(frames));
  if (room < 0) ThrowCode(room, L"The sound could not be converted.");
  impl.converted.resize(static_cast<std::size_t>(room) * outChannels);
  impl.planes.resize(static_cast<std::size_t>(outChannels));
  // The channels lie one after another: with room for 1100 samples and two channels, the second
  // starts at float 1100 of 2200.
  for (int c = 0; c < outChannels; ++c) impl.planes[c] = reinterpret_cast<uint8_t*>(impl.converted.data() + static_cast<std::size_t>(c) * room);
  const auto* input = reinterpret_cast<const uint8_t*>(samples);
  const int made = swr_convert(impl.resampler, impl.planes.data(), room, &input, static_cast<int>(frames));
  if (made < 0) ThrowCode(made, L"The sound could not be converted.");
  if (made > 0 && av_audio_fifo_write(impl.fifo, reinterpret_cast<void**>(impl.planes.data()), made) < made) {
    ThrowCode(AVERROR(ENOMEM), L"The sound could not be encoded.");
  }
  impl.SendQueued(sink, false);
}

void AacEncoder_t::Finish(const Sink_t& sink) {
  Impl_t& impl = *mImpl;
  // What the resampler still holds.
  if (impl.resampler != nullptr) {
    const int outChannels = impl.codec->ch_layout.nb_channels;
    const int room = std::max(0, swr_get_out_samples(impl.resampler, 0));
    if (room > 0) {
      impl.converted.resize(static_cast<std::size_t>(room) * outChannels);
      for (int c = 0; c < outChannels; ++c) impl.planes[c] = reinterpret_cast<uint8_t*>(impl.converted.data() + static_cast<std::size_t>(c) * room);
      // Null input asks the resampler for the samples it has held back.
      const int made = swr_convert(impl.resampler, impl.planes.data(), room, nullptr, 0);
      if (made > 0) av_audio_fifo_write(impl.fifo, reinterpret_cast<void**>(impl.planes.data()), made);
    }
  }
  // The short frame has to go before the null frame below, after which the encoder takes no more
  // input.
  impl.SendQueued(sink, true);
  const int sent = avcodec_send_frame(impl.codec, nullptr);
  // EOF here means the encoder had already been told to end, which is no failure.
  if (sent < 0 && sent != AVERROR_EOF) ThrowCode(sent, L"The sound could not be encoded.");
  impl.Drain(sink);
}

}  // namespace av::ffmpeg
