/*
 * Maps error codes to their names and page messages, and operating-system failures to error codes.
 * Two parallel tables are indexed by the numeric value of the code, and the lookups feed the JSON
 * object sent to the page. In the other direction, an errno value is first wrapped as a
 * std::error_code, so that both kinds of system failure are classified by the same test.
 */
#include "base/vault_error.h"

#include <array>
#include <cerrno>

namespace pelko {
namespace {

// Entry order must match the enum values in both tables: disk_full is 26 and selects entry 26. A
// new code needs a new enum value, a higher kVaultErrorCount and an entry in each table. An entry
// too many does not compile, but a missing one does and leaves an empty text at the end.
constexpr std::array<std::string_view, kVaultErrorCount> kNames = {
    "not_initialized",
    "already_exists",
    "locked",
    "keys_corrupt",
    "keys_missing",
    "db_plaintext",
    "no_sqlcipher",
    "db_key_wrong",
    "db_missing",
    "db_too_new",
    "db",
    "device_key_failed",
    "unsupported_platform",
    "recovery_key_invalid",
    "recovery_key_wrong",
    "backup_corrupt",
    "backup_version",
    "backup_needs_recovery_key",
    "io",
    "payments_delete_forbidden",
    "invalid_input",
    "crypto",
    "payments_modify_forbidden",
    "in_use",
    "recovery_key_hidden",
    "path_not_allowed",
    "disk_full",
    "db_damaged",
    "vault_too_large",
    "backup_check_failed",
    "db_read_only",
    "no_access",
};

// Where the original wording names the operating system's user session, the
// Linux build names the Linux user account (device_key_failed).
constexpr std::array<std::string_view, kVaultErrorCount> kMessages = {
    "Veri dosyası henüz kurulmamış.",
    "Bu bilgisayarda zaten bir Pelko veri dosyası var.",
    "Veri kilitli. Uygulamayı yeniden açın.",
    "Anahtar dosyası okunamadı. Verinize dokunulmadı; bir yedek dosyası ve kurtarma anahtarıyla geri yükleyebilirsiniz.",
    "Anahtar dosyası bulunamadı. Verinize dokunulmadı; bir yedek dosyası ve kurtarma anahtarıyla geri yükleyebilirsiniz.",
    "Veri dosyası şifreli değil; güvenlik için açılmadı. Destekle iletişime geçin.",
    "Şifreleme bileşeni eksik; güvenlik için veri açılmadı. Uygulamayı yeniden kurun.",
    "Veri dosyası bu anahtarla açılmadı.",
    "Veri dosyası bulunamadı. Bir yedek dosyası ve kurtarma anahtarıyla geri yükleyebilirsiniz.",
    "Veri dosyası daha yeni bir Pelko sürümüyle kaydedilmiş. Uygulamayı güncelleyin.",
    "Veri dosyası okunurken ya da yazılırken hata oluştu.",
    "Bu Linux kullanıcı hesabı anahtarı açamadı. Kurtarma anahtarıyla açabilirsiniz.",
    "Bu işletim sisteminde güvenli anahtar deposu henüz desteklenmiyor.",
    "Kurtarma anahtarı 24 karakter olmalı ve yalnız harf ve rakam içermeli.",
    "Kurtarma anahtarı bu veriyi açmıyor.",
    "Yedek dosyası bozuk ya da bir Pelko yedeği değil.",
    "Bu yedek daha yeni bir Pelko sürümüyle alınmış. Uygulamayı güncelleyin.",
    "Bu yedek başka bir hesaba ait; açmak için kurtarma anahtarı gerekir.",
    "Dosya okunamadı ya da yazılamadı.",
    "Ödeme kayıtları silinemez; düzeltme için ters kayıt girin.",
    "Kayıt biçimi geçersiz.",
    "Şifreleme işlemi tamamlanamadı.",
    "Kaydedilmiş bir ödeme değiştirilemez; düzeltme için ters kayıt girin.",
    "Pelko başka bir pencerede açık. O pencereyi kullanın ya da kapatıp yeniden deneyin.",
    "Kurtarma anahtarı güvenlik için bir daha gösterilmez. Kaybettiyseniz Ayarlar'dan yenileyin.",
    "Bu konum kullanılamaz. Bilgisayarınızdaki bir klasörü ve .tmb uzantılı bir dosyayı seçin.",
    "Disk dolu. İşlem yapılmadı, verinize dokunulmadı; diskte yer açıp yeniden deneyin.",
    "Veri dosyası hasar görmüş. Bir yedek dosyası ve kurtarma anahtarıyla geri yükleyebilirsiniz.",
    "Veri, bir yedeğin alabileceği en büyük boyuta ulaştı. Yeni kayıt eklemeden önce gerekmeyen kayıtları silin.",
    "Yedek yazıldıktan sonra geri okunamadı; bu yüzden kaydedilmedi. Destekle iletişime geçin.",
    "Veri dosyası salt okunur; değişiklikler kaydedilemez. Dosyanın yazma iznini açıp yeniden deneyin.",
    "Pelko veri klasörüne ya da içindeki dosyalara erişemiyor. İzinleri düzeltip yeniden deneyin.",
};

std::size_t index_of(VaultError e) { return static_cast<std::size_t>(e); }

}  // namespace

// The view refers to a string literal and so stays valid for the whole run. An enum value outside
// the table, possible only through a cast, makes at() throw std::out_of_range rather than read
// past the end.
std::string_view error_code_name(VaultError e) { return kNames.at(index_of(e)); }

std::string_view error_message(VaultError e) { return kMessages.at(index_of(e)); }

// An ordered_json object keeps insertion order, so the order of the two assignments is the order
// in the output. For VaultError::db_key_wrong, "code" is "db_key_wrong" and "message" is entry 7
// of the message table.
nlohmann::ordered_json serialize_error(VaultError e) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["code"] = std::string(error_code_name(e));
  j["message"] = std::string(error_message(e));
  return j;
}

VaultError io_error_to_vault_error(const std::error_code& ec) {
  // Comparing with std::errc goes through the error category, so a system code and a generic code
  // for a full disk both match. An exceeded quota has no std::errc constant and is matched by its
  // raw number. Everything else becomes io, even a code that means success, so call this only
  // after a failure.
  return ec == std::errc::no_space_on_device || ec.value() == EDQUOT ? VaultError::disk_full : VaultError::io;
}

VaultError errno_to_vault_error(int error_number) {
  // The generic category is the one whose values are errno numbers, which lets both tests above
  // work: ENOSPC and EDQUOT give disk_full, EACCES gives io.
  return io_error_to_vault_error(std::error_code(error_number, std::generic_category()));
}

}  // namespace pelko
