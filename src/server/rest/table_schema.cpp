/*
 * Keeps the fixed schema of the REST tables and finds a table, then a column in it, by exact name.
 * Table handlers dereference some lookups unchecked, such as column("birim"), so a column they
 * name must stay listed here.
 */
#include "rest/table_schema.h"

#include <array>

namespace pelko::server::rest {
namespace {

using T = ColumnType;

// Built on the first call and kept until the program exits, so pointers into it can be held
// without copying.
const std::array<TableSchema, 7>& tables() {
  static const std::array<TableSchema, 7> all = {{
      {"profiller", {{"kullanici", T::uuid}, {"eposta", T::text}, {"acik_anahtar", T::text}}, {}},
      {"profil_kurtarma", {{"kullanici", T::uuid}, {"paket", T::text}}, {"kullanici"}},
      {"birimler", {{"id", T::uuid}, {"olusturan", T::uuid}, {"anahtar_surumu", T::integer}}, {}},
      {"uyelikler",
       {{"birim", T::uuid},
        {"eposta", T::text},
        {"kullanici", T::uuid},
        {"rol", T::text},
        {"sarili_anahtar", T::text},
        {"anahtar_surumu", T::integer},
        {"davet_eden", T::uuid},
        {"olusturma", T::timestamp}},
       {}},
      {"kayitlar",
       {{"birim", T::uuid},
        {"varlik", T::text},
        {"id", T::text},
        {"sifreli", T::text},
        {"anahtar_surumu", T::integer},
        {"silindi", T::boolean},
        {"surum", T::bigint}},
       {"birim", "varlik", "id"}},
      {"eslestirmeler", {{"id", T::uuid}, {"paket", T::text}}, {}},
      {"hata_raporlari",
       {{"platform", T::text}, {"surum", T::text}, {"tur", T::text}, {"mesaj", T::text}, {"yigin", T::text}, {"yer", T::text}},
       {}},
  }};
  return all;
}

}  // namespace

// The type depends on the table: "id" is text in kayitlar, uuid in birimler, and null in
// profiller. The pointer lives only as long as this schema.
const Column* TableSchema::column(std::string_view wanted) const {
  for (const auto& c : columns) {
    if (wanted == c.name) return &c;
  }
  return nullptr;
}

const TableSchema* find_table(std::string_view name) {
  for (const auto& t : tables()) {
    if (name == t.name) return &t;
  }
  return nullptr;
}

}  // namespace pelko::server::rest
