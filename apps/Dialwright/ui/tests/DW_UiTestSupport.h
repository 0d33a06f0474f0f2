// The application object, the drawing factory and the test files of the designer's
// widget tests.
#pragma once

#include "../../tests/DW_TestSupport.h"
#include "TLX_Application.h"

