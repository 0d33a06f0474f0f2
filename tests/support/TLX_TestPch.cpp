// The translation unit that precompiles GoogleTest and GoogleMock for the test programs
// (tlx_test_pch in cmake/Talvex.cmake). The header comes in through the build's forced
// include; nothing is defined here.
