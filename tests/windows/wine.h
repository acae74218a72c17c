// Which system the Windows suites run on. Wine models most of Windows but
// not all of it; a case that needs what Wine lacks says so and is skipped,
// visibly, only there.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace quarn::testing {

// True under Wine (its ntdll exports wine_get_version).
bool under_wine();

}  // namespace quarn::testing

// Skips the rest of the case under Wine, with the reason in the test log.
#define SKIP_UNDER_WINE(reason)                                               \
  do {                                                                        \
    if (::quarn::testing::under_wine()) GTEST_SKIP() << "Wine: " << (reason); \
  } while (0)
