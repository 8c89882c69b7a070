// The converter tests' fixture.
#pragma once

#include "tests/support/converter_test.h"
