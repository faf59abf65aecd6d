#pragma once
// How a failed check reads: its texts taken from the table the caller passes.
#include <QString>

#include "common/check_failure.h"
#include "text/texts.h"

namespace kv {

// The row prefix and the row number (from 1) when the failure has a prefix, the message with
// its values put in one after another, then the number that follows it, all joined without
// separators.
QString wordFailure(const TextTable& texts, const CheckFailure& failure);

}  // namespace kv
