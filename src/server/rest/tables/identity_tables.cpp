// `profiller` (each account's public key) and `profil_kurtarma` (its private
// key sealed with the recovery code).
//
// Two first sign-ins of one account at the same time would each write a
// recovery package and then each try to publish a profile; without a rule
// the stored package could belong to one key and the profile to the other,
// and the recovery code shown would never open the account. So the server
// remembers which sign-in last wrote the package and accepts the profile only
// from that sign-in; the other gets 409 and, at its next sign-in, is asked
// for the recovery code. Both writes lock the account's row, so they are
// ordered.
#include <algorithm>

#include "api/api_error.h"
#include "auth/email_address.h"
#include "rest/rest_call.h"

namespace pelko::server::rest {
namespace {

constexpr std::size_t kMaxPublicKey = 512;
constexpr std::size_t kMaxRecoveryPackage = 1024;

bool base64url_text(const nlohmann::json& value, std::size_t max) {
  if (!value.is_string()) return false;
  const auto& s = value.get_ref<const std::string&>();
  return !s.empty() && s.size() <= max && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

bool same_uuid(const nlohmann::json& value, const std::string& uuid) {
  if (!value.is_string()) return false;
  std::string s = value.get<std::string>();
  std::transform(s.begin(), s.end(), s.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
  return s == uuid;
}

const nlohmann::json& single_row(std::vector<nlohmann::json>& rows) {
  if (rows.size() != 1) throw_bad_request("Bu tabloya bir istekte tek satır yazılır.");
  return rows[0];
}

void lock_account(RestCall& call) {
  call.tx.exec_params("SELECT 1 FROM auth.users WHERE id = $1::uuid FOR UPDATE", call.caller.user_id);
}

bool has_profile(RestCall& call) {
  return !call.tx.exec_params("SELECT 1 FROM profiller WHERE kullanici = $1::uuid", call.caller.user_id).empty();
}

// ---- profiller -------------------------------------------------------------

http::Response read_profiles(RestCall& call) {
  SqlParams p;
  const auto me = p.add(call.caller.user_id);
  // One's own row and the rows of everyone who shares a unit with one.
  const std::string access = "kullanici = " + me + "::uuid OR kullanici IN (SELECT m2.kullanici FROM uyelikler m1 " +
                             "JOIN uyelikler m2 ON m2.birim = m1.birim WHERE m1.kullanici = " + me +
                             "::uuid AND m2.kullanici IS NOT NULL)";
  return read_rows(call, access, p);
}

http::Response insert_profile(RestCall& call) {
  refuse_upsert(call);
  auto rows = body_rows(call.body, {"kullanici", "eposta", "acik_anahtar"});
  const auto& row = single_row(rows);
  if (!row.contains("kullanici") || !row.contains("eposta") || !row.contains("acik_anahtar")) {
    throw_bad_request("Profil satırı kullanici, eposta ve acik_anahtar ister.");
  }
  if (!same_uuid(row["kullanici"], call.caller.user_id) || !row["eposta"].is_string() ||
      normalize_email(row["eposta"].get<std::string>()) != call.caller.email) {
    throw_forbidden("Yalnız kendi profilini ekleyebilirsin.");
  }
  if (!base64url_text(row["acik_anahtar"], kMaxPublicKey)) throw_bad_request("Açık anahtar biçimi tanınmadı.");

  lock_account(call);
  if (has_profile(call)) throw_conflict("Bu hesabın profili zaten var.");
  const auto writer =
      call.tx.exec_params("SELECT yazan_oturum::text FROM profil_kurtarma WHERE kullanici = $1::uuid", call.caller.user_id);
  if (writer.empty() || writer[0][0].c_str() != call.caller.sign_in) {
    throw_conflict("Hesabın kimliği aynı anda başka bir girişte oluşturuldu; yeniden giriş yapıp kurtarma kodunu kullan.");
  }
  SqlParams p;
  const std::string sql = "INSERT INTO profiller (kullanici, eposta, acik_anahtar) VALUES (" + p.add(call.caller.user_id) +
                          "::uuid, " + p.add(call.caller.email) + ", " +
                          p.add(row["acik_anahtar"].get<std::string>()) + ") RETURNING " + select_sql(call.table, {});
  return created(call, p.exec(call.tx, json_written_sql(sql))[0][0].c_str());
}

// ---- profil_kurtarma -------------------------------------------------------

http::Response read_recovery(RestCall& call) {
  SqlParams p;
  return read_rows(call, "kullanici = " + p.add(call.caller.user_id) + "::uuid", p);
}

http::Response write_recovery(RestCall& call) {
  if (call.query.on_conflict && *call.query.on_conflict != std::vector<std::string>{"kullanici"}) {
    throw_bad_request("Çakışma anahtarı kullanici olmalı.");
  }
  auto rows = body_rows(call.body, {"kullanici", "paket"});
  const auto& row = single_row(rows);
  if (!row.contains("kullanici") || !row.contains("paket")) throw_bad_request("Kurtarma satırı kullanici ve paket ister.");
  if (!same_uuid(row["kullanici"], call.caller.user_id)) throw_forbidden("Yalnız kendi kurtarma bilgini yazabilirsin.");
  if (!sealed_text(row["paket"], kMaxRecoveryPackage)) throw_bad_request("Kurtarma paketi biçimi tanınmadı.");

  lock_account(call);
  if (has_profile(call)) throw_conflict("Bu hesabın kimliği zaten var; kurtarma kodunu kullan.");
  SqlParams p;
  std::string sql = "INSERT INTO profil_kurtarma (kullanici, paket, yazan_oturum, guncelleme) VALUES (" +
                    p.add(call.caller.user_id) + "::uuid, " + p.add(row["paket"].get<std::string>()) + ", " +
                    p.add(call.caller.sign_in) + "::uuid, " + p.add(iso_utc(call.now)) + "::timestamptz)";
  sql += call.prefer.merge_duplicates
             ? " ON CONFLICT (kullanici) DO UPDATE SET paket = EXCLUDED.paket, yazan_oturum = EXCLUDED.yazan_oturum, "
               "guncelleme = EXCLUDED.guncelleme"
             : " ON CONFLICT (kullanici) DO NOTHING";
  sql += " RETURNING " + select_sql(call.table, {});
  const auto r = p.exec(call.tx, json_written_sql(sql));
  if (r[0][1].as<long long>() == 0) throw_conflict("Bu hesabın kurtarma bilgisi zaten var.");
  return created(call, r[0][0].c_str());
}

}  // namespace

TableRules profile_rules() { return {read_profiles, insert_profile, nullptr, nullptr}; }
TableRules recovery_rules() { return {read_recovery, write_recovery, nullptr, nullptr}; }

}  // namespace pelko::server::rest
