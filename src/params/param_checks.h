#pragma once
// The checks the parameter window runs on OK. Each tested text is read with kv::readInt; a text
// that is not a number (an empty one included) counts as -1 and so fails every range. Fields
// whose condition does not hold are not tested at all.
#include <optional>
#include <vector>

#include "common/check_failure.h"
#include "params/param_set.h"

namespace kv {

// One range test: the value of `key` must lie in [min, max]; otherwise text `textIndex`.
struct ParamRangeCheck {
  int step;  // 1..7, the order of the checks
  int key;
  qint64 min, max;
  int textIndex;
};

// The first failure in check order, or nothing when every check passes. `message` is the
// complete text as the window shows it (the checks add no number).
std::optional<CheckFailure> checkParameters(const ParamSet& p);
// Every failure, in check order.
std::vector<CheckFailure> allParameterFailures(const ParamSet& p);

// The range tests that apply to `p` (those whose condition holds), in check order.
std::vector<ParamRangeCheck> applicableParameterChecks(const ParamSet& p);

}  // namespace kv
