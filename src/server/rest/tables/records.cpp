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
//
// A row may name the version of the record it was made from (`temel_surum`,
// 0 for a record made anew): it is stored only while that is still the
// record's version (for 0: while there is no row of that key, tombstones
// included). Otherwise nothing of the call is written and the answer is 409
// with the code "surum_cakismasi" and the current rows of the keys that
// conflict (`kayitlar`), for the writer to merge with and send again. The
// rows stay sealed: only versions are compared. A row that names no version
// (an earlier client's) is stored as before, whatever the record's version;
// so is a payment, which is written once.
#include <map>
#include <optional>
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
  // The version the write was made from; none: stored whatever the version.
  std::optional<long long> base;
};

// `temel_surum`: absent or null, or a whole number from 0.
std::optional<long long> base_of(const nlohmann::json& j) {
  if (!j.contains("temel_surum") || j["temel_surum"].is_null()) return std::nullopt;
  const auto& v = j["temel_surum"];
  if (!v.is_number_integer() || v.get<long long>() < 0) throw_bad_request("temel_surum sıfır ya da artı bir tam sayı olmalı.");
  return v.get<long long>();
}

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
  r.base = base_of(j);
  return r;
}

std::string key_of(const Row& r) { return r.entity + '\n' + r.id; }

// One unit's rows checked under the unit's lock: what to write, and the keys
// whose rows name a version the record no longer has.
struct UnitWrite {
  std::string unit;
  const std::vector<Row>* rows = nullptr;
  std::vector<const Row*> to_write;
  std::vector<const Row*> conflicts;
};

// Checks one unit's rows, holding the unit's row locked until the
// transaction ends.
UnitWrite check_unit(RestCall& call, const std::string& unit, const std::vector<Row>& rows, bool merge) {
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

  struct Stored {
    int key_version;
    long long version;
  };
  std::map<std::string, Stored> stored_rows;
  const auto existing = call.tx.exec_params(
      "SELECT varlik, id, anahtar_surumu, surum FROM kayitlar WHERE birim = $1::uuid AND (varlik, id) IN "
      "(SELECT * FROM unnest($2::text[], $3::text[]))",
      unit, array_literal(entities), array_literal(ids));
  for (const auto& e : existing) {
    stored_rows[std::string(e[0].c_str()) + '\n' + e[1].c_str()] = {e[2].as<int>(), e[3].as<long long>()};
  }

  UnitWrite out{unit, &rows, {}, {}};
  for (const auto& r : rows) {
    const auto stored = stored_rows.find(key_of(r));
    if (stored == stored_rows.end()) {
      if (r.base.value_or(0) != 0 && r.entity != "payments") out.conflicts.push_back(&r);
      else out.to_write.push_back(&r);
      continue;
    }
    if (!merge) throw_conflict("Bu kayıt zaten var.");
    if (r.entity == "payments") {
      // Written once; only an owner's re-encryption under a newer key replaces it.
      if (role == "sahip" && r.key_version > stored->second.key_version) out.to_write.push_back(&r);
      continue;
    }
    if (r.key_version < stored->second.key_version) {
      throw_conflict("Kayıt daha yeni bir anahtarla yazılmış; eşitlemeyi yeniden dene.");
    }
    if (r.base && *r.base != stored->second.version) {
      out.conflicts.push_back(&r);
      continue;
    }
    out.to_write.push_back(&r);
  }
  return out;
}

// Writes the checked rows of one unit, each with the next version of the
// unit's counter.
void write_unit(RestCall& call, const UnitWrite& unit) {
  if (unit.to_write.empty()) return;
  const auto top = call.tx
                       .exec_params("UPDATE birimler SET surum_sayaci = surum_sayaci + $2 WHERE id = $1::uuid "
                                    "RETURNING surum_sayaci",
                                    unit.unit, static_cast<long long>(unit.to_write.size()))[0][0]
                       .as<long long>();
  long long next = top - static_cast<long long>(unit.to_write.size());
  std::vector<std::string> w_entities, w_ids, w_sealed, w_versions, w_deleted, w_surum;
  for (const Row* r : unit.to_write) {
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
      unit.unit, array_literal(w_entities), array_literal(w_ids), array_literal(w_sealed), array_literal(w_versions),
      array_literal(w_deleted), array_literal(w_surum));
}

// The rows of `rows`' keys in `unit` as stored, as a JSON array text.
std::string stored_rows_json(RestCall& call, const std::string& unit, const std::vector<const Row*>& rows) {
  std::vector<std::string> entities, ids;
  for (const Row* r : rows) {
    entities.push_back(r->entity);
    ids.push_back(r->id);
  }
  SqlParams p;
  const auto columns = selected_columns(call.table, {});
  const std::string sql = "SELECT " + json_ready_select_sql(columns) + " FROM kayitlar WHERE birim = " + p.add(unit) +
                          "::uuid AND (varlik, id) IN (SELECT * FROM unnest(" + p.add(array_literal(entities)) +
                          "::text[], " + p.add(array_literal(ids)) + "::text[])) ORDER BY surum";
  return json_rows(p.exec(call.tx, sql), columns);
}

// The elements of JSON array texts joined into one array text.
std::string joined_arrays(const std::vector<std::string>& parts) {
  std::string all = "[";
  for (const auto& part : parts) {
    if (part.size() <= 2) continue;
    // Appended piece by piece: GCC 12 at -O3 misreports a prepend as an overlapping copy (-Wrestrict).
    if (all.size() > 1) all += ",";
    all.append(part, 1, part.size() - 2);
  }
  return all + "]";
}

// 409 "surum_cakismasi": nothing written; the current rows of the keys that
// conflict, where there is one.
http::Response version_conflict(RestCall& call, const std::vector<UnitWrite>& units) {
  std::vector<std::string> parts;
  for (const auto& unit : units) {
    if (!unit.conflicts.empty()) parts.push_back(stored_rows_json(call, unit.unit, unit.conflicts));
  }
  nlohmann::json body = {{"code", "surum_cakismasi"},
                         {"message", "Kayıt bu arada başka bir cihazda değişti; yeniden eşitle."},
                         {"kayitlar", nlohmann::json::parse(joined_arrays(parts))}};
  return rows_response(409, body.dump());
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
  const auto body =
      body_rows(call.body, {"birim", "varlik", "id", "sifreli", "anahtar_surumu", "silindi", "temel_surum"});
  // Units in id order, so that two writers of the same units lock them in the same order.
  std::map<std::string, std::vector<Row>> by_unit;
  std::set<std::string> seen;
  for (const auto& j : body) {
    Row r = row_of(call, j);
    const std::string unit = *json_value(*call.table.column("birim"), j["birim"]);
    if (!seen.insert(unit + '\n' + key_of(r)).second) throw_bad_request("Aynı kayıt bir istekte iki kez gönderildi.");
    by_unit[unit].push_back(std::move(r));
  }
  // Every unit checked before anything is written: a call that conflicts
  // anywhere writes nothing.
  std::vector<UnitWrite> units;
  bool conflicts = false;
  for (const auto& [unit, rows] : by_unit) {
    units.push_back(check_unit(call, unit, rows, call.prefer.merge_duplicates));
    conflicts = conflicts || !units.back().conflicts.empty();
  }
  if (conflicts) return version_conflict(call, units);
  for (const auto& unit : units) write_unit(call, unit);
  if (!call.prefer.representation) return created(call, "[]");
  std::vector<std::string> parts;
  for (const auto& unit : units) {
    std::vector<const Row*> sent;
    for (const auto& r : *unit.rows) sent.push_back(&r);
    parts.push_back(stored_rows_json(call, unit.unit, sent));
  }
  return created(call, joined_arrays(parts));
}

}  // namespace

TableRules record_rules() { return {read_records, write_records, nullptr, nullptr}; }

}  // namespace pelko::server::rest
