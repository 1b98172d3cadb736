// `uyelikler`: who belongs to a unit, in which role, with the unit key
// wrapped for them.
//
// A unit's first membership is its creator's own, as "sahip", while the unit
// has none. After that only an owner ("sahip") invites (an address without a
// user; the user id is filled in when that address signs in), changes roles,
// wraps keys and removes members, and no change may leave the unit without a
// signed-up owner. A key is only written on a row that has a user, at a
// version no higher than the unit's next one (a removal writes the new keys
// around the unit's own version change). `davet_eden` and `olusturma` are
// set by the server.
#include <set>

#include "api/api_error.h"
#include "auth/email_address.h"
#include "rest/rest_call.h"
#include "rest/tables/roles.h"

namespace pelko::server::rest {
namespace {

constexpr std::size_t kMaxWrappedKey = 1024;

bool valid_role(const nlohmann::json& v) {
  return v.is_string() && is_role(v.get_ref<const std::string&>());
}

bool present(const nlohmann::json& row, const char* key) { return row.contains(key) && !row[key].is_null(); }

int unit_key_version(RestCall& call, const std::string& unit) {
  const auto r = call.tx.exec_params("SELECT anahtar_surumu FROM birimler WHERE id = $1::uuid", unit);
  return r.empty() ? 0 : r[0][0].as<int>();
}

void check_key_fields(RestCall& call, const nlohmann::json& row, const std::string& unit) {
  if (present(row, "sarili_anahtar") && !sealed_text(row["sarili_anahtar"], kMaxWrappedKey)) {
    throw_bad_request("Sarılı anahtar biçimi tanınmadı.");
  }
  if (present(row, "anahtar_surumu")) {
    const auto v = json_value(*call.table.column("anahtar_surumu"), row["anahtar_surumu"]);
    const int version = std::stoi(*v);
    if (version < 1 || version > unit_key_version(call, unit) + 1) {
      throw_conflict("Anahtar sürümü profilin sürümüne uymuyor.");
    }
  }
}

void require_an_owner(RestCall& call, const std::string& unit) {
  const auto r = call.tx.exec_params(
      "SELECT 1 FROM uyelikler WHERE birim = $1::uuid AND rol = 'sahip' AND kullanici IS NOT NULL LIMIT 1", unit);
  if (r.empty()) throw_conflict("Profilin en az bir yöneticisi kalmalı.");
}

// The rows the caller may see: their own, and every row of their units.
std::string visible_memberships(SqlParams& p, const std::string& user_id) {
  const auto me = p.add(user_id);
  return "(kullanici = " + me + "::uuid OR birim IN (SELECT birim FROM uyelikler WHERE kullanici = " + me + "::uuid))";
}

http::Response read_memberships(RestCall& call) {
  SqlParams p;
  return read_rows(call, visible_memberships(p, call.caller.user_id), p);
}

http::Response insert_memberships(RestCall& call) {
  refuse_upsert(call);
  const auto rows =
      body_rows(call.body, {"birim", "eposta", "kullanici", "rol", "sarili_anahtar", "anahtar_surumu", "davet_eden"});
  std::string written = "[";
  for (const auto& row : rows) {
    if (!present(row, "birim") || !present(row, "eposta") || !present(row, "rol")) {
      throw_bad_request("Üyelik satırı birim, eposta ve rol ister.");
    }
    const std::string unit = *json_value(*call.table.column("birim"), row["birim"]);
    if (!valid_role(row["rol"])) throw_bad_request("Rol tanınmadı.");
    if (!row["eposta"].is_string()) throw_bad_request(texts::kInvalidEmail);
    const std::string email = normalize_email(row["eposta"].get<std::string>());
    if (!valid_email(email)) throw ApiError(400, "eposta_gecersiz", texts::kInvalidEmail);
    std::optional<std::string> user;
    if (present(row, "kullanici")) user = json_value(*call.table.column("kullanici"), row["kullanici"]);

    // The unit's row lock orders two first memberships of one unit.
    const auto unit_row =
        call.tx.exec_params("SELECT olusturan::text FROM birimler WHERE id = $1::uuid FOR UPDATE", unit);
    if (unit_row.empty()) throw_forbidden();
    const bool unit_empty =
        call.tx.exec_params("SELECT 1 FROM uyelikler WHERE birim = $1::uuid LIMIT 1", unit).empty();
    const bool first_own = unit_empty && unit_row[0][0].c_str() == call.caller.user_id && user &&
                           pqxx::to_string(*user) == call.caller.user_id;
    if (first_own) {
      if (row["rol"] != "sahip" || email != call.caller.email) {
        throw_forbidden("Birimin ilk üyeliği kendi adresinle yönetici olarak eklenir.");
      }
      check_key_fields(call, row, unit);
    } else {
      if (!is_owner(call, unit)) throw_forbidden("Bu profile yalnız yönetici üye ekleyebilir.");
      if (user) throw_forbidden("Davet satırına kullanıcı yazılamaz; adres giriş yapınca eklenir.");
      if (present(row, "sarili_anahtar") || present(row, "anahtar_surumu")) {
        throw_bad_request("Davet satırında anahtar olamaz.");
      }
    }
    SqlParams p;
    const std::string sql =
        "INSERT INTO uyelikler (birim, eposta, kullanici, rol, sarili_anahtar, anahtar_surumu, davet_eden, olusturma) "
        "VALUES (" +
        p.add(unit) + "::uuid, " + p.add(email) + ", " + p.add(first_own ? user : std::nullopt) + "::uuid, " +
        p.add(row["rol"].get<std::string>()) + ", " +
        p.add(first_own && present(row, "sarili_anahtar") ? std::optional(row["sarili_anahtar"].get<std::string>())
                                                          : std::nullopt) +
        ", " +
        p.add(first_own && present(row, "anahtar_surumu") ? json_value(*call.table.column("anahtar_surumu"),
                                                                       row["anahtar_surumu"])
                                                          : std::nullopt) +
        "::int, " + p.add(call.caller.user_id) + "::uuid, " + p.add(iso_utc(call.now)) +
        "::timestamptz) ON CONFLICT (birim, eposta) DO NOTHING RETURNING " + select_sql(call.table, {});
    const auto r = p.exec(call.tx, json_written_sql(sql));
    if (r[0][1].as<long long>() == 0) throw_conflict("Bu adres bu profilde zaten var.");
    const std::string one = r[0][0].c_str();  // "[{…}]"
    // Appended piece by piece: GCC 12 at -O3 misreports a prepend as an overlapping copy (-Wrestrict).
    if (written.size() > 1) written += ",";
    written.append(one, 1, one.size() - 2);
  }
  return created(call, written + "]");
}

struct Target {
  std::string unit;
  std::string email;
  bool has_user;
};

// The rows a PATCH or DELETE aims at, locked, after checking the caller owns
// every unit among them. Rows the caller cannot see count as not there: a
// filter that matches only other people's memberships is answered like one
// that matches nothing, and locks nothing.
std::vector<Target> owned_targets(RestCall& call) {
  require_filters(call);
  SqlParams p;
  const std::string visible = visible_memberships(p, call.caller.user_id);
  const auto r = p.exec(call.tx, "SELECT birim::text, eposta, kullanici IS NOT NULL FROM uyelikler WHERE " + visible +
                                     " AND " + where_sql(call.table, call.query.filters, p) +
                                     " ORDER BY birim, eposta FOR UPDATE");
  std::vector<Target> out;
  std::set<std::string> checked;
  for (const auto& row : r) {
    Target t{row[0].c_str(), row[1].c_str(), row[2].as<bool>()};
    if (checked.insert(t.unit).second && !is_owner(call, t.unit)) {
      throw_forbidden("Üyeleri yalnız yönetici değiştirebilir.");
    }
    out.push_back(std::move(t));
  }
  return out;
}

std::set<std::string> units_of(const std::vector<Target>& targets) {
  std::set<std::string> units;
  for (const auto& t : targets) units.insert(t.unit);
  return units;
}

http::Response update_memberships(RestCall& call) {
  const auto rows = body_rows(call.body, {"rol", "sarili_anahtar", "anahtar_surumu"});
  if (rows.size() != 1 || rows[0].empty()) throw_bad_request("Değişecek sütun yok.");
  const auto& change = rows[0];
  if (change.contains("rol") && !valid_role(change["rol"])) throw_bad_request("Rol tanınmadı.");
  const bool writes_key = present(change, "sarili_anahtar") || present(change, "anahtar_surumu");

  const auto targets = owned_targets(call);
  for (const auto& t : targets) {
    if (writes_key && !t.has_user) throw_forbidden("Henüz katılmamış bir davete anahtar yazılamaz.");
    check_key_fields(call, change, t.unit);
  }
  for (const auto& t : targets) {
    SqlParams p;
    std::string sets;
    for (const char* column : {"rol", "sarili_anahtar", "anahtar_surumu"}) {
      if (!change.contains(column)) continue;
      const Column& c = *call.table.column(column);
      sets += (sets.empty() ? "" : ", ") + std::string(column) + " = " + p.add(json_value(c, change[column])) + cast_of(c.type);
    }
    p.exec(call.tx, "UPDATE uyelikler SET " + sets + " WHERE birim = " + p.add(t.unit) + "::uuid AND eposta = " +
                        p.add(t.email));
  }
  for (const auto& unit : units_of(targets)) require_an_owner(call, unit);
  return no_content();
}

http::Response delete_memberships(RestCall& call) {
  const auto targets = owned_targets(call);
  for (const auto& t : targets) {
    call.tx.exec_params("DELETE FROM uyelikler WHERE birim = $1::uuid AND eposta = $2", t.unit, t.email);
  }
  for (const auto& unit : units_of(targets)) require_an_owner(call, unit);
  return no_content();
}

}  // namespace

TableRules membership_rules() { return {read_memberships, insert_memberships, update_memberships, delete_memberships}; }

}  // namespace pelko::server::rest
