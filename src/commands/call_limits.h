// How large a call the command channel takes. The largest valid call is a
// records_write carrying many records; anything past these sizes is refused
// with `invalid_input` before it is parsed or queued, so a careless or
// hostile caller cannot make the program read hundreds of megabytes while
// the vault waits.
#pragma once

#include <cstddef>

namespace pelko::commands {

// The JSON text of one call's arguments.
inline constexpr std::size_t kMaxCallArgsBytes = std::size_t{64} << 20;
// A transport's whole message ({cmd, args} or an HTTP body): the arguments
// and room for the rest.
inline constexpr std::size_t kMaxCallMessageBytes = kMaxCallArgsBytes + (std::size_t{64} << 10);

}  // namespace pelko::commands
