// A self-signed certificate for tests of servers that speak TLS.
#pragma once

#include <filesystem>

namespace pelko::testing {

// A self-signed P-256 certificate for 127.0.0.1, valid for an hour, written
// as PEM files.
void write_test_certificate(const std::filesystem::path& cert_file, const std::filesystem::path& key_file);

}  // namespace pelko::testing
