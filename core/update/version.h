// Release versions and their order by semantic versioning 2.0.0: the three
// numbers first, then a pre-release ranks below its release, identifiers
// compared one by one (numbers numerically and below words), and build
// metadata never counts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"

namespace quarn::update {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre;  // the dot-separated pre-release identifiers
  std::string build;             // kept for display, ignored by the order
};

// "1.2.3", "1.2.3-rc.1", "1.2.3+build.5"; anything else fails with the
// reason ("leading zero in 01", ...).
Expected<Version> parse_version(std::string_view text);

// Negative, zero or positive as `a` ranks below, equal to or above `b`.
int compare_versions(const Version& a, const Version& b);

}  // namespace quarn::update
