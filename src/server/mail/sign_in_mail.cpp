/*
 * Builds the Turkish texts of sign-in: the mail with the code and link put in as given, and the
 * plain text shown when the link is opened.
 */
#include "mail/sign_in_mail.h"

namespace pelko::server {

Mail sign_in_mail(const std::string& to, const std::string& code, const std::string& link) {
  Mail m;
  m.to = to;
  m.subject = "Pelko giriş kodun";
  // The 10 minutes are fixed text, so a change to the code's lifetime must be made here too.
  m.body =
      "Merhaba,\n\n"
      "Pelko'ya giriş kodun: " + code + "\n\n"
      "Kod 10 dakika geçerlidir ve yalnız bir kez kullanılabilir.\n\n"
      "Kodu yazmak yerine aşağıdaki bağlantıyı kopyalayıp Pelko'daki kod alanına da yapıştırabilirsin:\n" +
      link + "\n\n"
      "Bu girişi sen istemediysen bu e-postayı dikkate alma; hesabına kimse giremez.\n";
  return m;
}

std::string sign_in_link_page() {
  return "Bu bağlantıyı tarayıcıda açmana gerek yok.\n\n"
         "Bağlantıyı kopyala ve Pelko'da giriş kodunu yazdığın alana yapıştır.\n";
}

}  // namespace pelko::server
