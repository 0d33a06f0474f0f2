// A test fixture with the library's own device services installed, the volume cache empty
// and the volume source restored afterwards. Header-only.
#pragma once

#include <gtest/gtest.h>

#include "GDX_LibraryServices.h"
#include "IOM_Volumes.h"
#include "impl/GDX_Drives.h"

namespace gdx_library_services_fixture {

class LibraryServicesTest_t : public ::testing::Test {
 protected:
  void SetUp() override {
    gdx::InstallDeviceServices(&services);
    gdx::Drives().Clear();
  }
  void TearDown() override {
    gdx::Drives().Clear();
    gdx::InstallDeviceServices(nullptr);
    iom::SetVolumeSource(dev::VolumeSourcePaths_t());
  }

  gdx::LibraryDeviceServices_t services;
};

}  // namespace gdx_library_services_fixture
