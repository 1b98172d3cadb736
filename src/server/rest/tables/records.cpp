// `kayitlar`: the encrypted records of each unit.
//
// Members read every row of their units. Owners and editors ("sahip",
// "duzenleyici") write the synced entities, bookkeepers ("muhasebeci") only
// payments, viewers nothing. A write names the unit key version it was
// sealed with: below the unit's it is refused (the writer holds an old key),
// above it only an owner rotating the key may write, one version ahead.
// Payments are written once: sending one again at the same or a lower key
// version changes nothing yet succeeds, an owner's re-encryption under a
// newer key replaces it, and a payment is never deleted.
//
// `surum` comes from a counter in the unit's row, taken under that row's
// lock in the writing transaction: writers of one unit commit one after the
// other, in the order of their numbers, so a reader that pages past the
// highest `surum` it saw never skips a row that commits later.
#include <map>
#include <set>

#include "api/api_error.h"
#include "rest/rest_call.h"
#include "rest/tables/roles.h"

namespace pelko::server::rest {
namespace {

constexpr std::size_t kMaxSealedRecord = 20000;
constexpr std::size_t kMaxRecordId = 200;

const std::set<std::string>& synced_entities() {
  static const std::set<std::string> all = {
      "owners", "sources", "card_terms", "statements", "obligations", "balance_snapshots", "rates",
      "overdraft_terms", "overdraft_charges", "overdraft_periods", "fx_rates", "holidays", "payments", "labels"};
  return all;
}

// 1 to 200 bytes without control characters (none below U+0020, none in U+007F to U+009F).
bool valid_record_id(const std::string& id) {
  if (id.empty() || id.size() > kMaxRecordId) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const auto c = static_cast<unsigned char>(id[i]);
    if (c < 0x20 || c == 0x7f) return false;
    if (c == 0xc2 && i + 1 < id.size()) {
      const auto next = static_cast<unsigned char>(id[i + 1]);
      if (next >= 0x80 && next <= 0x9f) return false;
    }
  }
  return true;
}

struct Row {
  std::string entity;
  std::string id;
  std::string sealed;
  int key_version = 0;
  bool deleted = false;
};

Row row_of(RestCall& call, const nlohmann::json& j) {
  for (const char* key : {"birim", "varlik", "id", "sifreli", "anahtar_surumu"}) {
    if (!j.contains(key) || j[key].is_null()) throw_bad_request(std::string("Kayıt satırında eksik sütun: ") + key);
  }
  Row r;
  if (!j["varlik"].is_string() || !j["id"].is_string()) throw_bad_request("varlik ve id metin olmalı.");
  r.entity = j["varlik"].get<std::string>();
  r.id = j["id"].get<std::string>();
  if (!synced_entities().contains(r.entity)) throw_forbidden("Bu kayıt türü eşitlenmez: " + r.entity);
  if (!valid_record_id(r.id)) throw_bad_request("Kayıt kimliği geçersiz.");
  r.key_version = std::stoi(*json_value(*call.table.column("anahtar_surumu"), j["anahtar_surumu"]));
  if (j.contains("silindi") && !j["silindi"].is_null()) {
    r.deleted = *json_value(*call.table.column("silindi"), j["silindi"]) == "true";
  }
  if (!j["sifreli"].is_string()) throw_bad_request("sifreli metin olmalı.");
  r.sealed = j["sifreli"].get<std::string>();
  if (r.deleted ? r.sealed != "-" : !sealed_text(j["sifreli"], kMaxSealedRecord)) {
    throw_bad_request("Şifreli kayıt biçimi tanınmadı.");
  }
  return r;
}

std::string key_of(const Row& r) { return r.entity + '\n' + r.id; }

// Writes one unit's rows; gives the JSON rows of every key sent, as stored.
std::string write_unit(RestCall& call, const std::string& unit, const std::vector<Row>& rows, bool merge) {
  // The role first: a unit the caller may not write is refused without being locked.
  const auto role_row =
      call.tx.exec_params("SELECT rol FROM uyelikler WHERE birim = $1::uuid AND kullanici = $2::uuid", unit,
                          call.caller.user_id);
  const std::string role = role_row.empty() ? "" : role_row[0][0].c_str();
  if (!role_writes_records(role)) throw_forbidden();
  const auto lock = call.tx.exec_params("SELECT anahtar_surumu FROM birimler WHERE id = $1::uuid FOR UPDATE", unit);
  if (lock.empty()) throw_forbidden();
  const int unit_version = lock[0][0].as<int>();

  std::vector<std::string> entities, ids;
  for (const auto& r : rows) {
    if (!role_may_write(role, r.entity)) throw_forbidden("Muhasebeci yalnız ödeme kaydı yazabilir.");
    if (r.entity == "payments" && r.deleted) throw_forbidden("Ödemeler silinemez.");
    if (r.key_version < unit_version) throw_conflict("Profilin anahtarı yenilendi; eşitlemeyi yeniden dene.");
    if (r.key_version > unit_version) {
      if (role != "sahip") throw_forbidden("Yeni anahtar sürümüyle yalnız yönetici yazabilir.");
      if (r.key_version != unit_version + 1) throw_conflict("Anahtar sürümü profilin sürümüne uymuyor.");
    }
    entities.push_back(r.entity);
    ids.push_back(r.id);
  }

  std::map<std::string, int> stored_versions;
  const auto existing = call.tx.exec_params(
      "SELECT varlik, id, anahtar_surumu FROM kayitlar WHERE birim = $1::uuid AND (varlik, id) IN "
      "(SELECT * FROM unnest($2::text[], $3::text[]))",
      unit, array_literal(entities), array_literal(ids));
  for (const auto& e : existing) stored_versions[std::string(e[0].c_str()) + '\n' + e[1].c_str()] = e[2].as<int>();

  std::vector<const Row*> to_write;
  for (const auto& r : rows) {
    const auto stored = stored_versions.find(key_of(r));
    if (stored == stored_versions.end()) {
      to_write.push_back(&r);
      continue;
    }
    if (!merge) throw_conflict("Bu kayıt zaten var.");
    if (r.entity == "payments") {
      // Written once; only an owner's re-encryption under a newer key replaces it.
      if (role == "sahip" && r.key_version > stored->second) to_write.push_back(&r);
      continue;
    }
    if (r.key_version < stored->second) throw_conflict("Kayıt daha yeni bir anahtarla yazılmış; eşitlemeyi yeniden dene.");
    to_write.push_back(&r);
  }

  if (!to_write.empty()) {
    const auto top = call.tx
                         .exec_params("UPDATE birimler SET surum_sayaci = surum_sayaci + $2 WHERE id = $1::uuid "
                                      "RETURNING surum_sayaci",
                                      unit, static_cast<long long>(to_write.size()))[0][0]
                         .as<long long>();
    long long next = top - static_cast<long long>(to_write.size());
    std::vector<std::string> w_entities, w_ids, w_sealed, w_versions, w_deleted, w_surum;
    for (const Row* r : to_write) {
      w_entities.push_back(r->entity);
      w_ids.push_back(r->id);
      w_sealed.push_back(r->sealed);
      w_versions.push_back(std::to_string(r->key_version));
      w_deleted.push_back(r->deleted ? "true" : "false");
      w_surum.push_back(std::to_string(++next));
    }
    call.tx.exec_params(
        "INSERT INTO kayitlar (birim, varlik, id, sifreli, anahtar_surumu, silindi, surum) "
        "SELECT $1::uuid, t.v, t.i, t.s, t.k, t.d, t.n FROM unnest($2::text[], $3::text[], $4::text[], $5::int[], "
        "$6::boolean[], $7::bigint[]) AS t(v, i, s, k, d, n) "
        "ON CONFLICT (birim, varlik, id) DO UPDATE SET sifreli = EXCLUDED.sifreli, "
        "anahtar_surumu = EXCLUDED.anahtar_surumu, silindi = EXCLUDED.silindi, surum = EXCLUDED.surum",
        unit, array_literal(w_entities), array_literal(w_ids), array_literal(w_sealed), array_literal(w_versions),
        array_literal(w_deleted), array_literal(w_surum));
  }
  if (!call.prefer.representation) return "[]";
  SqlParams p;
  const auto columns = selected_columns(call.table, {});
  const std::string sql = "SELECT " + json_ready_select_sql(columns) + " FROM kayitlar WHERE birim = " + p.add(unit) +
                          "::uuid AND (varlik, id) IN (SELECT * FROM unnest(" + p.add(array_literal(entities)) +
                          "::text[], " + p.add(array_literal(ids)) + "::text[]))";
  return json_rows(p.exec(call.tx, sql), columns);
}

http::Response read_records(RestCall& call) {
  SqlParams p;
  return read_rows(call, "birim IN (SELECT birim FROM uyelikler WHERE kullanici = " + p.add(call.caller.user_id) + "::uuid)",
                   p);
}

http::Response write_records(RestCall& call) {
  if (call.query.on_conflict) {
    const std::set<std::string> named(call.query.on_conflict->begin(), call.query.on_conflict->end());
    if (named != std::set<std::string>{"birim", "varlik", "id"} || call.query.on_conflict->size() != 3) {
      throw_bad_request("Çakışma anahtarı birim,varlik,id olmalı.");
    }
  }
  const auto body = body_rows(call.body, {"birim", "varlik", "id", "sifreli", "anahtar_surumu", "silindi"});
  // Units in id order, so that two writers of the same units lock them in the same order.
  std::map<std::string, std::vector<Row>> by_unit;
  std::set<std::string> seen;
  for (const auto& j : body) {
    Row r = row_of(call, j);
    const std::string unit = *json_value(*call.table.column("birim"), j["birim"]);
    if (!seen.insert(unit + '\n' + key_of(r)).second) throw_bad_request("Aynı kayıt bir istekte iki kez gönderildi.");
    by_unit[unit].push_back(std::move(r));
  }
  std::string all = "[";
  for (const auto& [unit, rows] : by_unit) {
    const std::string part = write_unit(call, unit, rows, call.prefer.merge_duplicates);
    if (part.size() <= 2) continue;
    // Appended piece by piece: GCC 12 at -O3 misreports a prepend as an overlapping copy (-Wrestrict).
    if (all.size() > 1) all += ",";
    all.append(part, 1, part.size() - 2);
  }
  return created(call, all + "]");
}

}  // namespace

TableRules record_rules() { return {read_records, write_records, nullptr, nullptr}; }

}  // namespace pelko::server::rest
