// A unit shared by four people, one per role, and two outsiders: a stranger
// and the creator of a unit that has no member yet.
#pragma once

#include <string>

#include "backend_fixture.h"

namespace pelko::server::testing {

inline constexpr const char* kUnit = "0f1c2a9e-0000-4000-8000-00000000000a";
inline constexpr const char* kEmptyUnit = "0f1c2a9e-0000-4000-8000-00000000000e";

// A sealed text of the clients' form ("v1." and base64url parts).
std::string sealed(const std::string& tag);

// One record row for `kayitlar`.
nlohmann::json record_row(const std::string& unit, const std::string& entity, const std::string& id, int key_version,
                          const std::string& content = "a");

class SharedUnitFixture : public BackendFixture {
 protected:
  void SetUp() override;

 public:
  // The recovery package and then the profile, as a first sign-in writes them.
  void publish_identity(const Session& s);
  Reply upsert_records(const Session& as, const nlohmann::json& rows, const std::string& ret = "minimal");

  Session owner, editor, bookkeeper, viewer, stranger, creator;
};

}  // namespace pelko::server::testing
