// HostMerge: the commands that run the host's side of a merge, of generate
// and of check (hostside/ does the work).
#pragma once

#include <iosfwd>

#include "hostside/HostWork.h"
#include "hostside/Merge.h"
#include "hostside/ModelDocument.h"
#include "tools/Commands.h"

namespace halyard::host {

using hostside::CodeIdOf;
using hostside::HostWork;
using hostside::RunMerge;

int Merge(const CommandLine& line, std::ostream& out, std::istream& in);
int Generate(const CommandLine& line, std::ostream& out, std::istream& in);
int Check(const CommandLine& line, std::ostream& out, std::istream& in);
int Demo(const CommandLine& line, std::ostream& out, std::istream& in);

}  // namespace halyard::host
