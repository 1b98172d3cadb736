// `birimler`: one row per shared profile (unit). Any signed-in user may
// create one for themself and learn whether an id is taken; the other columns
// are for its members and its creator. Only an owner ("sahip") moves the key
// version on, one step at a time, when a member is removed.
#include "api/api_error.h"
#include "rest/rest_call.h"

namespace pelko::server::rest {
namespace {

// select=id with filters on id only: whether those ids are taken.
bool asks_only_whether_taken(const Query& q) {
  if (q.select != std::vector<std::string>{"id"} || q.filters.empty()) return false;
  return std::all_of(q.filters.begin(), q.filters.end(),
                     [](const Filter& f) { return f.column == "id" && (f.op == Op::eq || f.op == Op::in); });
}

// The units whose columns the caller may see: those they created or belong to.
std::string visible_units(SqlParams& p, const std::string& user_id) {
  const auto me = p.add(user_id);
  return "(olusturan = " + me + "::uuid OR id IN (SELECT birim FROM uyelikler WHERE kullanici = " + me + "::uuid))";
}

http::Response read_units(RestCall& call) {
  SqlParams p;
  if (asks_only_whether_taken(call.query)) return read_rows(call, "true", p);
  return read_rows(call, visible_units(p, call.caller.user_id), p);
}

http::Response insert_units(RestCall& call) {
  refuse_upsert(call);
  const auto rows = body_rows(call.body, {"id", "olusturan", "anahtar_surumu"});
  SqlParams p;
  std::string values;
  for (const auto& row : rows) {
    if (!row.contains("id")) throw_bad_request("Birim satırı id ister.");
    const auto id = json_value(*call.table.column("id"), row["id"]);
    if (!id) throw_bad_request("Birim satırı id ister.");
    if (row.contains("olusturan")) {
      const auto creator = json_value(*call.table.column("olusturan"), row["olusturan"]);
      if (!creator || pqxx::to_string(*creator) != call.caller.user_id) {
        throw_forbidden("Birimi yalnız kendi adına oluşturabilirsin.");
      }
    }
    if (row.contains("anahtar_surumu") && row["anahtar_surumu"] != 1) {
      throw_bad_request("Yeni birimin anahtar sürümü 1 olur.");
    }
    values += values.empty() ? "" : ", ";
    // Appended piece by piece: GCC 12 at -O3 misreports a prepend as an overlapping copy (-Wrestrict).
    values.append("(").append(p.add(*id)).append("::uuid, ").append(p.add(call.caller.user_id));
    values.append("::uuid, 1, ").append(p.add(iso_utc(call.now))).append("::timestamptz)");
  }
  const std::string sql = "INSERT INTO birimler (id, olusturan, anahtar_surumu, olusturma) VALUES " + values +
                          " ON CONFLICT (id) DO NOTHING RETURNING " + select_sql(call.table, {});
  const auto r = p.exec(call.tx, json_written_sql(sql));
  if (r[0][1].as<std::size_t>() != rows.size()) throw_conflict("Bu kimlikte bir profil zaten var.");
  return created(call, r[0][0].c_str());
}

http::Response update_units(RestCall& call) {
  require_filters(call);
  const auto rows = body_rows(call.body, {"anahtar_surumu"});
  if (rows.size() != 1 || !rows[0].contains("anahtar_surumu")) throw_bad_request("Yalnız anahtar_surumu değiştirilebilir.");
  const auto version = json_value(*call.table.column("anahtar_surumu"), rows[0]["anahtar_surumu"]);
  if (!version) throw_bad_request("Anahtar sürümü boş olamaz.");
  const int wanted = std::stoi(*version);

  // Units the caller cannot see count as not there, and are not locked.
  SqlParams p;
  const std::string visible = visible_units(p, call.caller.user_id);
  const auto targets = p.exec(call.tx, "SELECT id::text, anahtar_surumu FROM birimler WHERE " + visible + " AND " +
                                           where_sql(call.table, call.query.filters, p) + " ORDER BY id FOR UPDATE");
  std::vector<std::string> ids;
  for (const auto& t : targets) {
    if (!is_owner(call, t[0].c_str())) throw_forbidden("Anahtar sürümünü yalnız yönetici değiştirebilir.");
    if (wanted != t[1].as<int>() + 1) throw_conflict("Anahtar sürümü yalnız bir adım artırılabilir.");
    ids.emplace_back(t[0].c_str());
  }
  if (!ids.empty()) {
    call.tx.exec_params("UPDATE birimler SET anahtar_surumu = $1 WHERE id = ANY($2::uuid[])", wanted,
                        array_literal(ids));
  }
  return no_content();
}

}  // namespace

TableRules unit_rules() { return {read_units, insert_units, update_units, nullptr}; }

}  // namespace pelko::server::rest
