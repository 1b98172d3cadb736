// The updater's failure texts. Each completes "Güncelleme denetlenemedi: " or
// "Güncelleme kurulamadı: ", so each starts in lower case and ends with a full stop.
#pragma once

#include <string_view>

namespace pelko::updater::texts {

// Settings of this build
inline constexpr std::string_view from_package_manager =
    "bu kurulum sistemin paket yöneticisiyle yapıldı; güncellemeler de onunla gelir.";
inline constexpr std::string_view no_public_key =
    "bu derlemede güncelleme anahtarı tanımlı değil, güncellemeler kurulamaz.";
// The key is parsed at each check and again at each download, and the parser's own message is what
// the page gets.
inline constexpr std::string_view bad_public_key = "bu derlemedeki güncelleme anahtarı okunamadı.";

// Network
inline constexpr std::string_view https_only = "yalnızca HTTPS adreslerinden güncelleme alınır.";
inline constexpr std::string_view cannot_connect =
    "güncelleme sunucusuna bağlanılamadı; internet bağlantınızı denetleyin.";
inline constexpr std::string_view certificate =
    "güncelleme sunucusunun güvenlik sertifikası doğrulanamadı.";
inline constexpr std::string_view timed_out = "güncelleme sunucusu zamanında yanıt vermedi.";
// A fragment, unlike the texts that stand alone: code 404 completes it to "… (HTTP 404).".
inline constexpr std::string_view http_status = "güncelleme sunucusu bir hata bildirdi (HTTP ";  // + code + ")."
inline constexpr std::string_view transfer_broken = "bağlantı yarıda kesildi.";
inline constexpr std::string_view transfer_failed = "güncelleme sunucusuyla iletişim tamamlanamadı.";
inline constexpr std::string_view bad_address = "güncelleme adresi geçersiz.";
// Handed to the transfer along with max_description_bytes, 1 MiB by default.
inline constexpr std::string_view description_too_large = "sürüm bilgisi beklenenden büyük.";
// The counterpart for the package, where the default limit is 512 MiB.
inline constexpr std::string_view package_too_large = "güncelleme paketi izin verilen boyutu aşıyor.";
// Also the reply when shutdown begins after the download has finished but before the program file
// is replaced.
inline constexpr std::string_view stopped = "uygulama kapanırken güncelleme durduruldu.";

// Release description
inline constexpr std::string_view bad_description = "sürüm bilgisi okunamadı.";
// For a version that is present as text but does not parse; a missing one gives bad_description.
inline constexpr std::string_view bad_version = "sürüm bilgisindeki sürüm numarası geçersiz.";
// Chosen only for a newer version whose "platforms" object lacks this build's key. An entry that
// exists but is malformed gives bad_description.
inline constexpr std::string_view no_linux_package = "yeni sürümün bu bilgisayar için paketi yayımlanmamış.";

// Signature
inline constexpr std::string_view bad_signature_text = "güncelleme paketinin imzası okunamadı.";
inline constexpr std::string_view unknown_signer = "güncelleme paketi tanınmayan bir anahtarla imzalanmış.";
inline constexpr std::string_view signature_mismatch =
    "güncelleme paketinin imzası doğrulanamadı; paket bozuk ya da değiştirilmiş olabilir.";

// Installing
inline constexpr std::string_view not_writable =
    "program dosyası bu kullanıcı tarafından değiştirilemiyor (";  // + path + "). " + not_writable_hint
// Follows the path and "). ", so it starts a new sentence with a capital letter.
inline constexpr std::string_view not_writable_hint =
    "Uygulamayı bir paket yöneticisiyle kurduysanız güncellemeyi de onunla yapın.";
// The path is resolved once at construction, but this failure is kept and reported only when a
// download is asked for.
inline constexpr std::string_view program_not_found = "çalışan program dosyası bulunamadı.";
// For errors other than EACCES, EPERM and EROFS, which lead to not_writable; a full disk ends
// here.
inline constexpr std::string_view write_failed =
    "yeni sürüm diske yazılamadı; program dosyası değiştirilmedi.";

// Handles and calls
inline constexpr std::string_view stale_handle =
    "bu güncelleme bilgisi artık geçerli değil; yeniden denetleyin.";
// Tied to one handle: a second handle for the same release has its own busy mark.
inline constexpr std::string_view already_running = "bu güncelleme zaten indiriliyor.";
// Covers a background thread that cannot start, an exception thrown in its work, a running version
// that does not parse, and a failed sodium_init.
inline constexpr std::string_view unexpected = "beklenmeyen bir hata oluştu.";

}  // namespace pelko::updater::texts
