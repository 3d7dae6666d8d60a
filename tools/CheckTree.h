// CheckTree: `check --tree`, the drift shown as the compare control shows
// a comparison: a tree of namespaces, types and members, each row with the
// model's text on the left, a direction mark in the middle and the code's
// text on the right, drawn through Quillet's row model and the GetInfo
// conversation the control has with its host.
#pragma once

#include <ostream>
#include <string>

#include "hostside/DriftCheck.h"

namespace halyard::host {

// PrintCheckTree writes the tree of `analysis`'s differences.
void PrintCheckTree(std::ostream& out, const hostside::Analysis& analysis);
// WriteCheckTreeRows writes the same rows for a host that fills a compare
// control, one a line, tab-separated: depth, name, left text, left badge,
// mark, right badge, right text (-1: no image).
void WriteCheckTreeRows(std::ostream& out, const hostside::Analysis& analysis);

}  // namespace halyard::host
