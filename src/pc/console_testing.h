#pragma once
// For tests: the plans the mouse polls took.
#include <vector>

#include "host/pass_pacing.h"

// Starts recording the plan each poll takes (dropping an earlier record), or
// stops; the record stays readable.
void console_record_pass_plans(bool on);
const std::vector<PassPlan>& console_pass_plan_record();
