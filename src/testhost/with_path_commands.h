// The test host's dispatcher: the page's two path commands answered as the
// window answers them (the Documents folder of the test's home, made when
// missing), every other command handed to the host's own dispatcher. So the
// browser tests reach the real template save and backup export.
#pragma once

#include <string>

#include "host/path_commands.h"
#include "commands/command_channel.h"

namespace pelko::testhost {

class WithPathCommands : public commands::CommandDispatcher {
 public:
  // `inner` must outlive this dispatcher.
  WithPathCommands(commands::CommandDispatcher& inner, host::DocumentsFolder documents_folder)
      : inner_(inner), documents_folder_(std::move(documents_folder)) {}

  void dispatch(const commands::Caller& caller, std::string name, std::string args_json, commands::ReplyFn reply) override;

 private:
  commands::CommandDispatcher& inner_;
  host::DocumentsFolder documents_folder_;
};

}  // namespace pelko::testhost
