#include "account/account_deletion.h"

#include "rest/sql.h"

namespace pelko::server {

http::Response delete_account(pqxx::work& tx, const Caller& caller, TimePoint) {
  const std::string& me = caller.user_id;
  tx.exec_params("SELECT 1 FROM auth.users WHERE id = $1::uuid FOR UPDATE", me);
  // The units the caller created or belongs to, locked in id order as record writers lock them.
  std::vector<std::string> units;
  for (const auto& row : tx.exec_params("SELECT id::text FROM birimler WHERE olusturan = $1::uuid OR id IN "
                                        "(SELECT birim FROM uyelikler WHERE kullanici = $1::uuid OR eposta = $2) "
                                        "ORDER BY id FOR UPDATE",
                                        me, caller.email)) {
    units.emplace_back(row[0].c_str());
  }
  // Units the caller owns with others: they must not be left without an owner,
  // or nobody could invite, change roles or rotate the key any more.
  std::vector<std::string> owned;
  for (const auto& row : tx.exec_params("SELECT birim::text FROM uyelikler WHERE kullanici = $1::uuid AND rol = 'sahip'", me)) {
    owned.emplace_back(row[0].c_str());
  }
  tx.exec_params("DELETE FROM uyelikler WHERE kullanici = $1::uuid OR eposta = $2", me, caller.email);
  // Where no joined owner is left, the member who joined first (the oldest
  // joined membership) becomes the owner; invitations not yet taken up count
  // for nothing.
  tx.exec_params(
      "UPDATE uyelikler m SET rol = 'sahip' FROM ("
      "  SELECT DISTINCT ON (birim) birim, eposta FROM uyelikler"
      "  WHERE birim = ANY($1::uuid[]) AND kullanici IS NOT NULL ORDER BY birim, olusturma, eposta) eldest "
      "WHERE m.birim = eldest.birim AND m.eposta = eldest.eposta AND NOT EXISTS ("
      "  SELECT 1 FROM uyelikler o WHERE o.birim = m.birim AND o.rol = 'sahip' AND o.kullanici IS NOT NULL)",
      rest::array_literal(owned));
  // Records and leftover invitations of the removed units go with them (foreign keys).
  tx.exec_params(
      "DELETE FROM birimler b WHERE b.id = ANY($1::uuid[]) "
      "AND NOT EXISTS (SELECT 1 FROM uyelikler m WHERE m.birim = b.id AND m.kullanici IS NOT NULL)",
      rest::array_literal(units));
  tx.exec_params("DELETE FROM profiller WHERE kullanici = $1::uuid", me);
  tx.exec_params("DELETE FROM profil_kurtarma WHERE kullanici = $1::uuid", me);
  tx.exec_params("DELETE FROM eslestirmeler WHERE olusturan = $1::uuid", me);
  tx.exec_params("DELETE FROM auth.codes WHERE email = $1", caller.email);
  tx.exec_params("DELETE FROM auth.sign_ins WHERE user_id = $1::uuid", me);  // their tokens go with them
  tx.exec_params("DELETE FROM auth.users WHERE id = $1::uuid", me);
  http::Response r;
  r.status = 204;
  return r;
}

}  // namespace pelko::server
