/*
 * Defines the virtual destructors of both quit interfaces out of line.
 */
#include "CW_ApplicationTermination.h"

ApplicationTerminationDelegate::~ApplicationTerminationDelegate() = default;
AppDelegateTermination::~AppDelegateTermination() = default;
