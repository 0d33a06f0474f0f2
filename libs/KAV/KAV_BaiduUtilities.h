// Positions for the China map provider: the local GCJ-02 ("Mars") and BD-09 transforms of
// GPS positions with the test of the area where the offset applies, and the request
// addresses of the provider's coordinate conversion web service.
#pragma once

#include <string>

namespace kav {

// True when the position lies outside the offset area. A value equal to a bound is inside.
bool IsOutChina(double const& lat, double const& lon);

// The latitude and longitude offset terms before scaling, of x = longitude - 105 and
// y = latitude - 35 in degrees.
double TransformGPS2MarsLat(double const& x, double const& y);
double TransformGPS2MarsLon(double const& x, double const& y);

// GPS position to GCJ-02; a position outside the offset area comes back unchanged.
void TransformGPS2Mars(double const& lat, double const& lon, double& marsLat, double& marsLon);
// GCJ-02 position to BD-09, wherever the position lies.
void TransformMars2Baidu(double const& marsLat, double const& marsLon, double& baiduLat, double& baiduLon);
// GPS position to BD-09; a position outside the offset area comes back unchanged.
void TransformGPS2Baidu(double const& lat, double const& lon, double& baiduLat, double& baiduLon);

// The conversion service's request address up to and including "&coords="; the caller
// appends "lon,lat" pairs separated by ";". The base address and the access key are the
// settings "BaiduGeoConverterBaseUrl" and "BaiduGeoConverterAccessKey", read on first use.
std::wstring GetBaiduGeoConverterUrl(int from, int to);
// The older single-position and batch request addresses, up to and including "&x=".
std::wstring GetBaiduV1GeoConverterUrl(int from, int to);
std::wstring GetBaiduV1GeoConverterBatchUrl(int from, int to);

}  // namespace kav
