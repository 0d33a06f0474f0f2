// Movie files from outside put into a composition and rendered: the pictures of the first
// video track through a layer that is scaled, turned and faded (both compositing paths),
// and the sound mixed with a ramp. Rendering either gives frames of the render size and
// finite samples, or refuses with a media error.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "AV_Asset.h"
#include "AV_AudioMix.h"
#include "AV_AudioRenderer.h"
#include "AV_CompositionRenderer.h"
#include "AV_MutableComposition.h"
#include "AV_VideoComposition.h"
#include "CG_Image.h"
#include "TLX_FuzzSupport.h"

// Only media errors are caught here. One from opening the asset or inserting its range ends the
// input quietly, and any other exception escapes to the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  try {
    const std::string path = (tlx::fuzz::Scratch_t::Get() / "render.mp4").string();
    tlx::fuzz::WriteFile(path, data, size);
    const av::Asset_t asset(path);
    // One over two is half a second: a 10 s movie is cut to 0.5 s, a 0.2 s one is used whole,
    // which bounds the work for each input.
    const av::Time_t half = av::Time_t::Make(1, 2);
    av::MutableComposition_t composition;
    composition.insertTimeRange(av::TimeRange_t::Make(av::gcTimeZero, av::Minimum(asset.duration(), half)), asset,
                                av::gcTimeZero);
    const av::Time_t length = composition.duration();
    const av::TimeRange_t whole = av::TimeRange_t::Make(av::gcTimeZero, length);
    // Has its own handler so that pictures that are refused still leave the sound below to be
    // rendered.
    try {
      av::VideoComposition_t video;
      video.renderSize = cg::Size_t{64, 48};
      video.frameDuration = av::Time_t::Make(1, 10);
      for (av::MutableCompositionTrack_t* track : composition.tracksWithMediaType(av::MediaType_t::video)) {
        av::VideoCompositionLayerInstruction_t layer(track->trackID());
        // A 640 x 480 picture fills the 64 x 48 frame at both ends: its corner (640, 480) lands on
        // (64, 48) at the start and, after the half turn, on (0, 0) at the end.
        layer.setTransformRamp(cg::AffineTransform_t{0.1, 0, 0, 0.1, 0, 0}, cg::AffineTransform_t{-0.1, 0, 0, -0.1, 64, 48},
                               whole);
        layer.setOpacityRamp(1, 0.5f, whole);
        video.instructions.push_back(av::VideoCompositionInstruction_t{whole, {layer}});
      }
      av::CompositionRenderer_t renderer(composition, video);
      cg::Image_t frame;
      // The last share stays short of the end: 0.495 s of 0.5 s.
      for (double share : {0.0, 0.5, 0.99}) {
        try {
          renderer.RenderFrame(av::MultiplyByFloat64(length, share), frame);
          tlx::fuzz::Check(frame.Width() == 64 && frame.Height() == 48, "frames of the render size");
        } catch (const av::MediaError_t&) {
        }
      }
    } catch (const av::MediaError_t&) {
    }
    av::AudioMix_t mix;
    for (av::MutableCompositionTrack_t* track : composition.tracksWithMediaType(av::MediaType_t::audio)) {
      auto parameters = av::AudioMixInputParameters_t::audioMixInputParametersWithTrack(*track);
      parameters->setVolumeRampFromStartVolume(0, 1, whole);
      mix.inputParameters.push_back(parameters);
    }
    av::AudioRenderer_t sound(composition, &mix, 8000, 2);
    // Room for 800 stereo frames, 0.1 s at 8000 Hz; Read counts frames, so the check below covers
    // two floats for each one returned.
    std::vector<float> samples(2 * 800);
    const std::size_t got = sound.Read(samples.data(), 800);
    for (std::size_t i = 0; i < got * 2; ++i) tlx::fuzz::Check(std::isfinite(samples[i]), "finite samples");
  } catch (const av::MediaError_t&) {
  }
  return 0;
}
