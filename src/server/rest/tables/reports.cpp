// `hata_raporlari`: error reports from the application, accepted with the
// publishable key alone (or a user's token) and never readable, changeable or
// deletable through the API. Field limits count characters, as the page
// cuts its texts; the sender's address counts against an hourly limit but
// is not stored with the report.
#include "api/api_error.h"
#include "rest/rest_call.h"

namespace pelko::server::rest {
namespace {

struct FieldLimit {
  const char* name;
  std::size_t characters;
};

constexpr FieldLimit kFields[] = {{"platform", 20}, {"surum", 20}, {"tur", 120}, {"mesaj", 500}, {"yigin", 4000}, {"yer", 120}};

// Code points of a valid UTF-8 text (the JSON reader has checked it).
std::size_t characters(const std::string& s) {
  std::size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xc0) != 0x80 ? 1 : 0;
  return n;
}

http::Response insert_reports(RestCall& call) {
  refuse_upsert(call);
  std::vector<std::string> names;
  for (const auto& f : kFields) names.emplace_back(f.name);
  const auto rows = body_rows(call.body, names);
  for (const auto& row : rows) {
    for (const auto& f : kFields) {
      if (!row.contains(f.name) || row[f.name].is_null()) continue;
      if (!row[f.name].is_string()) throw_bad_request(std::string("Rapor alanı metin olmalı: ") + f.name);
      if (characters(row[f.name].get<std::string>()) > f.characters) {
        throw_bad_request(std::string("Rapor alanı çok uzun: ") + f.name);
      }
    }
  }
  const RateRule rule{"rapor-istemci", std::chrono::hours(1), call.settings.limits.reports_per_client_per_hour};
  if (const auto v = call.limiter.allow(call.tx, rule, call.client, call.now, static_cast<int>(rows.size())); !v.allowed) {
    throw too_often(v.wait);
  }
  SqlParams p;
  std::string values;
  for (const auto& row : rows) {
    values += values.empty() ? "(" : ", (";
    values += p.add(iso_utc(call.now)) + "::timestamptz";
    for (const auto& f : kFields) {
      const bool given = row.contains(f.name) && !row[f.name].is_null();
      values += ", " + p.add(given ? std::optional(row[f.name].get<std::string>()) : std::nullopt);
    }
    values += ")";
  }
  if (!rows.empty()) {
    p.exec(call.tx, "INSERT INTO hata_raporlari (olusturma, platform, surum, tur, mesaj, yigin, yer) VALUES " + values);
  }
  http::Response r;
  r.status = 201;
  return r;
}

}  // namespace

TableRules report_rules() { return {nullptr, insert_reports, nullptr, nullptr}; }

}  // namespace pelko::server::rest
