// A throwaway certificate authority and a server certificate for 127.0.0.1,
// made fresh for each test run and written as PEM files.
#pragma once

#include <filesystem>

namespace pelko::updater::testing {

struct TestTls {
  std::filesystem::path ca_cert;      // what the client trusts
  std::filesystem::path server_cert;  // issued by the CA for 127.0.0.1 and localhost
  std::filesystem::path server_key;
};

TestTls make_test_tls(const std::filesystem::path& folder);

}  // namespace pelko::updater::testing
