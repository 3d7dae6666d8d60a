// HostContext: what the host's jobs need from the program that plays the
// host: the add-in it drives, its repository, the run's file layer, and a
// place to say what happens. halyard-host's session is one.
#pragma once

#include <string>
#include <vector>

#include "automation/Object.h"
#include "platform/Platform.h"

namespace halyard {
class HostCalls;
}

namespace halyard::hostside {

class FileLayer;

class HostContext {
 public:
  virtual ~HostContext() = default;
  // The add-in, in this process or reached through COM.
  virtual HostCalls& Addin() = 0;
  virtual automation::ObjectPtr RepositoryObject() = 0;
  // Files is the run's file layer; every change of the run goes through it.
  virtual FileLayer& Files() = 0;
  virtual platform::AnsiCodePage& Ansi() = 0;
  // SaveRepository saves the repository back to its file; raises
  // std::runtime_error with the reason.
  virtual void SaveRepository() = 0;
  // Say prints a line unless quiet.
  virtual void Say(const std::string& line) = 0;
  // FilesChanged tells the running Visual Studio instances that the run has
  // changed `files`, so that their code models read them again as they now
  // read through Files(), as Visual Studio does once a file changes on disk.
  virtual void FilesChanged(const std::vector<std::string>& files) = 0;
};

}  // namespace halyard::hostside
