// The warning records of the vault store: failures that do not stop an
// operation. They go to the log (base/log.h) under kStoreLogTarget and never
// reach the page.
#pragma once

#include <string_view>

namespace pelko::vault {

// The target of the vault store's records.
inline constexpr std::string_view kStoreLogTarget = "tesmaron_desktop_lib::vault::store";

// keys.json could not be rewritten without the previous database key after
// the database is under the current one; the next open tries again.
inline constexpr std::string_view kWarnPrevKeyNotDropped =
    "onceki veritabani anahtari sarmali silinemedi; sonraki acilista silinecek";

// keys.json could not be rewritten with the database's salt; the next open
// tries again.
inline constexpr std::string_view kWarnDbSaltNotKept = "veritabani tuzu anahtar dosyasina yazilamadi";

// After an open with the recovery key, this Linux user account could not
// wrap the master key anew; the previous device wrap stays in keys.json.
inline constexpr std::string_view kWarnDeviceWrapKept =
    "cihaz anahtari sarmali yenilenemedi; onceki sarmal korundu";

// Followed by their number: backups of one kind dated ahead of the system
// clock, which rotation neither counts nor removes.
inline constexpr std::string_view kWarnFutureBackupsKept = "ileri tarihli yedekler dondurmeye katilmadi: ";

// Followed by the code's name: the backup after a recovery-key renewal.
inline constexpr std::string_view kWarnRenewalBackupFailed = "yenileme sonrasi yedek alinamadi: ";

// The key set a renewal would go back to (keys.json.onceki) does not read:
// it is left where it is and keys.json used as it stands.
inline constexpr std::string_view kWarnRenewalUndoUnreadable = "yenileme geri donus anahtar dosyasi okunamadi";

}  // namespace pelko::vault
