// The movies of the media tests, each made once per test program on first use, in a
// temporary folder that goes with the program.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

#include "AV_MovieFixtures.h"
#include "TLX_TestFolder.h"

namespace av_test_movies {

using av_movie_fixtures::MovieSpec_t;

inline constexpr char kCreationTime[] = "2021-06-05T10:20:30Z";
inline constexpr double kCreationSeconds = 1622888430;  // the same instant since 1970

// name -> how it is made
inline const std::map<std::string, MovieSpec_t>& Specs() {
  static const std::map<std::string, MovieSpec_t> specs = [] {
    std::map<std::string, MovieSpec_t> s;
    MovieSpec_t m;
    m = {};
    m.width = 1280, m.height = 960, m.rate = "48", m.audio = true, m.creationTime = kCreationTime, m.title = "Ride";
    s["1280x960@48.mp4"] = m;
    m = {};
    m.width = 848, m.height = 480, m.rate = "120";
    s["848x480@120.mp4"] = m;
    m.colorRange = "pc";  // samples of 0 to 255
    s["848x480@120 full range.mp4"] = m;
    m = {};
    m.rate = "30000/1001", m.audio = true, m.bFrames = true;
    s["320x240@29.97.mp4"] = m;
    m = {};
    m.rate = "60000/1001", m.seconds = "1.5";
    s["320x240@59.94.mp4"] = m;
    m = {};
    m.rate = "30", m.rotate = 180, m.creationTime = kCreationTime;
    s["turned180.mp4"] = m;
    m = {};
    m.rate = "30", m.rotate = 90;
    s["turned90.mp4"] = m;
    m = {};
    m.rate = "30";
    s["upright.mp4"] = m;  // the same pictures as the turned ones, stored as shown
    m = {};
    m.rate = "30", m.fastStart = true;
    s["faststart.mp4"] = m;
    m = {};
    m.video = false, m.audio = true;
    s["sound.m4a"] = m;
    // Three clips for cross-fades: small, 3 s each, each with its own picture and tone.
    m = {};
    m.width = 320, m.height = 240, m.seconds = "3", m.audio = true, m.crf = 18;
    s["fade1.mp4"] = m;
    m.videoFilter = "hflip", m.frequency = 660;
    s["fade2.mp4"] = m;
    m.videoFilter = "vflip", m.frequency = 880;
    s["fade3.mp4"] = m;
    // Two clips encoded like camera footage, 1080p: B-frames stored ahead of the pictures
    // shown before them, CABAC, a key frame every 30 frames.
    m = {};
    m.width = 1920, m.height = 1080, m.seconds = "2", m.keyInterval = 30, m.crf = 23;
    m.cameraCodec = "libx264", m.cameraPreset = "veryfast", m.maxBFrames = 3;
    s["camera1.mp4"] = m;
    m.videoFilter = "vflip";
    s["camera2.mp4"] = m;
    m = {};
    m.seconds = "3", m.keyInterval = 30, m.cameraCodec = "libx264", m.cameraPreset = "medium", m.maxBFrames = 3;
    s["camera-small.mp4"] = m;
    return s;
  }();
  return specs;
}

// The path of the named movie, made on first use.
inline std::string Movie(const std::string& name) {
  return av_movie_fixtures::MovieMadeOnce("av_movies", Specs(), name);
}

}  // namespace av_test_movies
