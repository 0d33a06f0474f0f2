// The owning pointers and owners of the older libraries in one include.
#pragma once

#include "GLO_AutoPtr.h"
#include "GLO_NonCopyable.h"
#include "GLO_PointerVector.h"
#include "GLO_SmartPtr.h"
