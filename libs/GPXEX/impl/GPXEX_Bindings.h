// The generated bindings of the GPX 1.1 schema and of the extension schemas. They include
// the parser library's and the binding runtime's headers: for the GPX layer's own sources
// and tests only, never for a header that other libraries include.
#pragma once

#include "GPX11/GPXv11.hxx"
#include "ACCX1/AccelerationExtensionv1.hxx"
#include "CTX/CreationTimeExtensionv1.hxx"
#include "GPXGC10/cache10.hxx"
#include "GPXTRKX/TrackStatsExtension.hxx"
#include "GPXX2/GpxExtensionsv2.hxx"
#include "GPXX3/GpxExtensionsv3.hxx"
#include "OCX1/opencaching10.hxx"
#include "PRSX1/PressureExtensionv1.hxx"
#include "PWRX1/PowerExtensionv1.hxx"
#include "TMDX1/TripMetaDataExtensionsv1.hxx"
#include "TMOX1/TrackMovieOffsetExtensionv1.hxx"
#include "TRKX1/TrackPointExtensionv1.hxx"
#include "TRPX1/TripExtensionsv1.hxx"
#include "VIDX1/VideoExtensionv1.hxx"
#include "VPTMX1/ViaPointTransportationModeExtensionsv1.hxx"
#include "WPTX1/WaypointExtensionv1.hxx"
