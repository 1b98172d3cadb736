// Associated-data labels of the vault's sealed values. Each kind of sealed
// value has its own label, so a value sealed for one role never opens in
// another. ASCII, used without a terminator.
#pragma once

#include <string_view>

namespace pelko::vault {

inline constexpr std::string_view kLabelAmkRecovery = "tm/amk-rk/v1";     // AMK under the KEK
inline constexpr std::string_view kLabelDbk = "tm/dbk/v1";                // DBK under the AMK
inline constexpr std::string_view kLabelDbkPrev = "tm/dbk-prev/v1";       // previous DBK under the AMK
inline constexpr std::string_view kLabelRecoveryText = "tm/rk-text/v1";   // recovery-key text under the AMK

// The HKDF info of the backup key.
inline constexpr std::string_view kBackupKeyInfo = "tm/backup-key/v1";

}  // namespace pelko::vault
