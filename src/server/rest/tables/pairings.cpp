// `eslestirmeler`: the short-lived rows through which two devices of one
// account hand over the account's key pair. A row is reached only by its id
// and only by the account that created it (both devices are signed in to
// it); its package may be written once, while it is empty; it lives 10
// minutes (the code is shown for 3).
#include "api/api_error.h"
#include "rest/rest_call.h"

namespace pelko::server::rest {
namespace {

constexpr std::size_t kMaxPairingPackage = 4096;
constexpr const char* kLifetime = "interval '10 minutes'";

// The one filter allowed: id=eq.<uuid>.
std::string pairing_id(RestCall& call) {
  const auto& f = call.query.filters;
  if (f.size() != 1 || f[0].column != "id" || f[0].op != Op::eq) {
    throw_bad_request("Eşleştirme satırına yalnız kimliğiyle (id=eq.) erişilir.");
  }
  return checked_value(*call.table.column("id"), f[0].values[0]);
}

http::Response read_pairing(RestCall& call) {
  pairing_id(call);
  SqlParams p;
  return read_rows(call,
                   "olusturan = " + p.add(call.caller.user_id) + "::uuid AND olusturma > " + p.add(iso_utc(call.now)) +
                       "::timestamptz - " + kLifetime,
                   p);
}

http::Response insert_pairing(RestCall& call) {
  refuse_upsert(call);
  const auto rows = body_rows(call.body, {"id", "paket"});
  if (rows.size() != 1 || !rows[0].contains("id")) throw_bad_request("Eşleştirme satırı tek satır ve id ister.");
  const auto& row = rows[0];
  const auto id = json_value(*call.table.column("id"), row["id"]);
  if (!id) throw_bad_request("Eşleştirme satırı id ister.");
  std::optional<std::string> package;
  if (row.contains("paket") && !row["paket"].is_null()) {
    if (!sealed_text(row["paket"], kMaxPairingPackage)) throw_bad_request("Eşleştirme paketi biçimi tanınmadı.");
    package = row["paket"].get<std::string>();
  }
  SqlParams p;
  const std::string sql = "INSERT INTO eslestirmeler (id, paket, olusturan, olusturma) VALUES (" + p.add(*id) + "::uuid, " +
                          p.add(package) + ", " + p.add(call.caller.user_id) + "::uuid, " + p.add(iso_utc(call.now)) +
                          "::timestamptz) ON CONFLICT (id) DO NOTHING RETURNING id, paket";
  const auto r = p.exec(call.tx, json_written_sql(sql));
  if (r[0][1].as<long long>() == 0) throw_conflict("Bu eşleştirme kimliği kullanılıyor.");
  return created(call, r[0][0].c_str());
}

struct Locked {
  bool live;
  bool empty;
};

// The caller's own row, locked; another account's row counts as not there.
std::optional<Locked> lock_pairing(RestCall& call, const std::string& id) {
  const auto r = call.tx.exec_params(
      "SELECT olusturma > $3::timestamptz - " + std::string(kLifetime) +
          ", paket IS NULL FROM eslestirmeler WHERE id = $1::uuid AND olusturan = $2::uuid FOR UPDATE",
      id, call.caller.user_id, iso_utc(call.now));
  if (r.empty()) return std::nullopt;
  return Locked{r[0][0].as<bool>(), r[0][1].as<bool>()};
}

http::Response update_pairing(RestCall& call) {
  const std::string id = pairing_id(call);
  const auto rows = body_rows(call.body, {"paket"});
  if (rows.size() != 1 || !rows[0].contains("paket") || !sealed_text(rows[0]["paket"], kMaxPairingPackage)) {
    throw_bad_request("Yalnız paket yazılabilir, biçimi v1. ile başlar.");
  }
  const auto row = lock_pairing(call, id);
  // A row past its lifetime is gone for its owner too: writing into it must
  // not look like a delivered package.
  if (!row || !row->live) throw ApiError(404, "bulunamadi", "Karekodun süresi doldu; yenisini oluştur.");
  if (!row->empty) throw_conflict("Bu eşleştirmenin paketi zaten yazılmış.");
  call.tx.exec_params("UPDATE eslestirmeler SET paket = $2 WHERE id = $1::uuid", id, rows[0]["paket"].get<std::string>());
  return no_content();
}

http::Response delete_pairing(RestCall& call) {
  const std::string id = pairing_id(call);
  const auto row = lock_pairing(call, id);
  if (!row) return no_content();
  call.tx.exec_params("DELETE FROM eslestirmeler WHERE id = $1::uuid", id);
  return no_content();
}

}  // namespace

TableRules pairing_rules() { return {read_pairing, insert_pairing, update_pairing, delete_pairing}; }

}  // namespace pelko::server::rest
